// Guide windows against the real X server and window manager: one window per identifier, the
// title bar and edit control, pinning (xprop as the window manager's record), frames kept across
// resizes (xdotool as the user) and the Quick Setup baseline.
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_registry.h"
#include "platform/testing/session_tools.h"

#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_chrome.h"
#include "guide_windows/views/guide_window_controller.h"
#include "guide_windows/views/screenshot_preview_edit_control.h"
#include "platform/foundation/window_frame_string.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "fixtures/guide_window_rig.h"
#include "ui/windows/views/quillora_immersive_window_chrome.h"
#include "ui/windows/views/quillora_window_pin_control.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

QString windowProperty(QWidget* window, const QString& property) {
  return SessionTools::output(QStringLiteral("/usr/bin/xprop"), {QStringLiteral("-id"), QString::number(window->winId()), property});
}

QString windowState(QWidget* window) { return windowProperty(window, QStringLiteral("_NET_WM_STATE")); }

// On every workspace: openbox keeps the all-desktops index (it has no viewports, so it does not
// record the sticky state the window asks for).
bool onEveryWorkspace(QWidget* window) {
  return windowProperty(window, QStringLiteral("_NET_WM_DESKTOP")).contains(QStringLiteral("4294967295"));
}

int topLevelsNamed(const QString& name) {
  const QString tree = SessionTools::output(QStringLiteral("/usr/bin/xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
  return int(tree.count(QLatin1Char('"') + name + QLatin1Char('"')));
}

LogManager::LogEvent sessionRecord(const QString& id, LogManager::EventType type) {
  LogManager::LogEvent event;
  event.id = id;
  event.type = type;
  event.fileName = id + (type == LogManager::EventType::screenshot ? QStringLiteral(".png") : QStringLiteral(".mp4"));
  event.saveLocation = QStringLiteral("/tmp");
  return event;
}

GuideWindowPayload previewOf(const QString& id, LogManager::EventType type = LogManager::EventType::screenshot) {
  return {GuideWindowPayload::Case::capturePreview, sessionRecord(id, type)};
}

bool exposed(GuideWindowController* controller) {
  return controller && QTest::qWaitForWindowExposed(controller->window());
}

}  // namespace

class GuideWindowControllerSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void aScreenshotPreviewOffersEditingUntilAnotherRecordArrives() {
    GuideWindowRig rig;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::capturePreview, previewOf("A"));
    QVERIFY(exposed(controller));
    QTest::qWait(200);
    QCOMPARE(rig.visibilityAnnouncements, 1);
    QCOMPARE(topLevelsNamed(QStringLiteral("Screenshot preview")), 1);
    QCOMPARE(rig.recordingManager.guideWindowControllers(), QList<QObject*>{controller});

    GuideWindowChrome* chrome = controller->chrome();
    QCOMPARE(chrome->immersiveChrome()->titleBar()->titleText()->accessibleName(), QStringLiteral("Screenshot preview"));
    ScreenshotPreviewEditControl* edit = chrome->editControl();
    QuilloraWindowPinControl* pin = chrome->immersiveChrome()->titleBar()->pinControl();
    QVERIFY(edit->isVisible());
    QVERIFY(edit->mapTo(chrome, QPoint()).x() < pin->mapTo(chrome, QPoint()).x());
    QCOMPARE(edit->toolTip(), QStringLiteral("Edit screenshot"));

    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(controller->session().isScreenshotEditing());
    QCOMPARE(edit->toolTip(), QStringLiteral("Exit screenshot editor"));
    QVERIFY(edit->isProminent());

    // Brought forward without a payload: the same record, still editing, the same window.
    QWidget* window = controller->window();
    QCOMPARE(GuideWindowController::show(GuideWindowID::capturePreview), controller);
    QCOMPARE(controller->window(), window);
    QCOMPARE(*controller->session().payload(), previewOf("A"));
    QVERIFY(controller->session().isScreenshotEditing());

    GuideWindowController::show(GuideWindowID::capturePreview, previewOf("B"));
    QVERIFY(!controller->session().isScreenshotEditing());

    GuideWindowController::show(GuideWindowID::capturePreview, previewOf("C", LogManager::EventType::recording));
    QCOMPARE(window->windowTitle(), QStringLiteral("Recording preview"));
    QVERIFY(!edit->isVisible());

    const FeatureGuideFocus focus{QStringLiteral("intro"), std::nullopt};
    GuideWindowController::show(GuideWindowID::capturePreview, std::nullopt, focus);
    GuideWindowController::show(GuideWindowID::capturePreview, std::nullopt, focus);
    QCOMPARE(controller->session().featureGuideFocusGeneration(), quint64(2));
    QCOMPARE(GuideWindowController::openControllers().size(), 1);
    QCOMPARE(rig.visibilityAnnouncements, 6);

    controller->setPinned(true);
    QCOMPARE(rig.visibilityAnnouncements, 7);
    controller->close();
    QCOMPARE(rig.visibilityAnnouncements, 8);
    QVERIFY(GuideWindowController::openControllers().isEmpty());
    QVERIFY(rig.recordingManager.guideWindowControllers().isEmpty());
    QTRY_COMPARE(topLevelsNamed(QStringLiteral("Recording preview")), 0);
  }

  void thePinButtonKeepsTheWindowAboveOnEveryWorkspace() {
    GuideWindowRig rig;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::engineComparison);
    QVERIFY(exposed(controller));
    QWidget* window = controller->window();
    const WId id = window->winId();
    QuilloraWindowPinControl* pin = controller->chrome()->immersiveChrome()->titleBar()->pinControl();
    QTest::mouseClick(pin, Qt::LeftButton);
    QVERIFY(controller->session().isWindowPinned());
    QTRY_VERIFY(windowState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    QVERIFY(onEveryWorkspace(window));
    QCOMPARE(window->winId(), id);
    QVERIFY(pin->isPinned());

    QTest::mouseClick(pin, Qt::LeftButton);
    QVERIFY(!controller->session().isWindowPinned());
    QTRY_VERIFY(!windowState(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    QVERIFY(onEveryWorkspace(window));
    QCOMPARE(window->winId(), id);
  }

  void quickSetupKeepsItsResizedFrameAndOneBaselinePerSession() {
    GuideWindowRig rig;
    rig.settings.setRecordingEngine(QStringLiteral("sc"));
    rig.settings.setDisplayMode(QStringLiteral("single"));
    rig.defaults->set(QStringLiteral("QuickSetupBaseline_appCore_multi"), QStringLiteral("{}"));
    LogCapture log;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::quickSetup);
    QVERIFY(exposed(controller));
    GuideWindowController::show(GuideWindowID::quickSetup);
    const QString captured =
        QStringLiteral("📸 RecordingQuickSetupBaselineStore: Captured session snapshot for mobilityCore_single");
    QCOMPARE(log.count(captured), 1);

    // The user resizes it: the frame is stored at once and reaches the disk without a close.
    QWidget* window = controller->window();
    const QString key = QStringLiteral("QuilloraGuideWindowFrame.quickSetup");
    SessionTools::output(QStringLiteral("/usr/bin/xdotool"),
               {QStringLiteral("windowsize"), QString::number(window->winId()), QStringLiteral("700"), QStringLiteral("600")});
    QTRY_COMPARE(window->size(), QSize(700, 600));
    QTRY_VERIFY(rig.defaults->stringValue(key).has_value());
    QCOMPARE(WindowFrameString::decode(*rig.defaults->stringValue(key))->size(), QSizeF(700, 600));
    QTRY_VERIFY([&] {
      UserDefaults onDisk(rig.defaults->domain(), QFileInfo(rig.defaults->filePath()).absolutePath());
      return onDisk.stringValue(key) == rig.defaults->stringValue(key);
    }());

    window->move(window->pos() + QPoint(40, 30));
    QTest::qWait(300);
    const QRect closedAt = window->geometry();
    controller->close();
    QCOMPARE(WindowFrameString::decode(*rig.defaults->stringValue(key))->toRect(), closedAt);
    QVERIFY(!rig.defaults->hasStoredValue(QStringLiteral("QuickSetupBaseline_appCore_multi")));

    // Opened again: where it was, and a new baseline session.
    GuideWindowRig::closeAll();
    controller = GuideWindowController::show(GuideWindowID::quickSetup);
    QVERIFY(exposed(controller));
    QCOMPARE(controller->window()->size(), closedAt.size());
    QCOMPARE(log.count(captured), 2);
  }

  void unusableStoredFramesOpenCentredAtTheDefaultSize_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("below the minimum") << "{{100, 100}, {500, 600}}";
    QTest::newRow("far off every screen") << "{{100000, 100000}, {640, 560}}";
  }
  void unusableStoredFramesOpenCentredAtTheDefaultSize() {
    QFETCH(QString, stored);
    GuideWindowRig rig;
    rig.defaults->set(QStringLiteral("QuilloraGuideWindowFrame.appCoreGamesGuide"), stored);
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::appCoreGamesGuide);
    QVERIFY(exposed(controller));
    const QRect geometry = controller->window()->geometry();
    QCOMPARE(geometry.size(), QSize(640, 560));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((geometry.center() - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2").arg(geometry.center().x()).arg(geometry.center().y())));
  }

  // At twice the interface scale a 1920 × 1080 display is 960 × 540 wide: the preview, 760 × 620
  // at first, opens inside the screen's available area, its title bar on the screen. The scale is
  // the process's, so a child of this test opens the window.
  void aWindowOpensInsideItsScreenAtTwiceTheScale() {
    QUILLORA_RUN_AT_SCALE("test_guide_window_controller_session", QStringLiteral("2"));
    GuideWindowRig rig;
    GuideWindowController* controller = GuideWindowController::show(GuideWindowID::capturePreview, previewOf("A"));
    QVERIFY(exposed(controller));
    QWidget* window = controller->window();
    const QRect area = window->screen()->availableGeometry();
    const auto headerTop = [controller] {
      return controller->chrome()->immersiveChrome()->mapToGlobal(QPoint(0, 0)).y();
    };
    QTRY_VERIFY2(area.contains(window->frameGeometry()) && headerTop() >= area.top(),
                 qPrintable(QStringLiteral("window %1,%2 %3×%4, header at y %5, screen %6,%7 %8×%9")
                                .arg(window->frameGeometry().x())
                                .arg(window->frameGeometry().y())
                                .arg(window->frameGeometry().width())
                                .arg(window->frameGeometry().height())
                                .arg(headerTop())
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height())));
  }

  void visibleWindowsAreListedByTitleAndMinimisedOnesLeaveTheList() {
    GuideWindowRig rig;
    for (GuideWindowID id : {GuideWindowID::quickSetup, GuideWindowID::webCaptureBrowserTheme, GuideWindowID::magnifierControls})
      QVERIFY(exposed(GuideWindowController::show(id)));
    const QList<GuideWindowID> listed{GuideWindowID::webCaptureBrowserTheme, GuideWindowID::magnifierControls,
                                      GuideWindowID::quickSetup};
    QCOMPARE(GuideWindowController::visibleGuideIDs(), listed);
    QWidget* theme = GuideWindowController::windowFor(GuideWindowID::webCaptureBrowserTheme);
    theme->showMinimized();
    QTRY_VERIFY(theme->isMinimized());
    QCOMPARE(GuideWindowController::visibleGuideIDs(),
             (QList<GuideWindowID>{GuideWindowID::magnifierControls, GuideWindowID::quickSetup}));
    // Still open; a show restores it.
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::webCaptureBrowserTheme));
    GuideWindowController::dismiss(GuideWindowID::webCaptureBrowserTheme);  // not on screen: nothing
    QVERIFY(GuideWindowController::openControllers().contains(GuideWindowID::webCaptureBrowserTheme));
    GuideWindowController::show(GuideWindowID::webCaptureBrowserTheme);
    QTRY_VERIFY(!theme->isMinimized());
    QCOMPARE(GuideWindowController::visibleGuideIDs(), listed);

    GuideWindowController::dismiss(GuideWindowID::quickSetup);
    QVERIFY(!GuideWindowController::openControllers().contains(GuideWindowID::quickSetup));
    const int announced = rig.visibilityAnnouncements;
    GuideWindowController::dismiss(GuideWindowID::quickSetup);  // closed: nothing
    QCOMPARE(rig.visibilityAnnouncements, announced);
  }

  void magnifierControlsTheToolkitRefusesLeaveNoWindowBehind() {
    GuideWindowRig rig;
    rig.magnifierHostAvailable = false;
    QCOMPARE(GuideWindowController::show(GuideWindowID::magnifierControls), nullptr);
    QVERIFY(GuideWindowController::openControllers().isEmpty());
    QCOMPARE(rig.visibilityAnnouncements, 0);
    QVERIFY(rig.recordingManager.guideWindowControllers().isEmpty());

    rig.magnifierHostAvailable = true;
    GuideWindowController* first = GuideWindowController::show(GuideWindowID::magnifierControls);
    QVERIFY(exposed(first));
    QCOMPARE(GuideWindowController::show(GuideWindowID::magnifierControls), first);
    QCOMPARE(GuideWindowController::openControllers().size(), 1);
    QCOMPARE(topLevelsNamed(QStringLiteral("Magnifier Controls")), 1);
  }

  void payloadWindowsShowTheirFallbackAsPlainText() {
    GuideWindowRig rig;
    GuideWindowController* rename = GuideWindowController::show(
        GuideWindowID::captureRename,
        GuideWindowPayload{GuideWindowPayload::Case::captureDelete, sessionRecord("A", LogManager::EventType::screenshot)});
    QVERIFY(exposed(rename));
    auto* fallback = qobject_cast<QLabel*>(rename->chrome()->content());
    QVERIFY(fallback);
    QCOMPARE(fallback->text(), QStringLiteral("Capture Rename"));
    QCOMPARE(fallback->textFormat(), Qt::PlainText);
    QCOMPARE(rename->window()->windowTitle(), QStringLiteral("Rename Capture"));

    GuideWindowController* diagnostics = GuideWindowController::show(
        GuideWindowID::diagnosticsExport, GuideWindowPayload::diagnostics(QStringLiteral("<b>x</b>"), QStringLiteral("t")));
    QVERIFY(exposed(diagnostics));
    QCOMPARE(diagnostics->window()->windowTitle(), QStringLiteral("<b>x</b>"));
    QCOMPARE(diagnostics->chrome()->immersiveChrome()->titleBar()->titleText()->accessibleName(), QStringLiteral("<b>x</b>"));
  }
};

QUILLORA_TEST_MAIN(GuideWindowControllerSessionTest)
#include "test_guide_window_controller_session.moc"
