// The Focus Display picker's thumbnails on a Wayland desktop (mutter, PipeWire and the portal
// front end, with the session's test backend in place of the desktop's dialogs): cut from one
// still the desktop gives per opening, taken before the picker shows.
#include "platform/testing/test_registry.h"
#include "capture_targets/picker_desktop_still.h"
#include "capture/screenshot/screenshot_manager.h"
#include "capture_targets/tests/picker_thumbnails_fixture.h"
#include "platform/capture/desktop_monitor_names.h"
#include "platform/capture/screen_descriptions.h"
#include "capture_targets/views/display_recording_picker_card_view.h"
#include "capture_targets/views/display_recording_picker_view.h"
#include "capture_targets/views/focus_display_device_frame_view.h"
#include "capture_targets/views/window_manager_picker_panel.h"
#include "capture_targets/window_manager_overlay_controller.h"
#include "capture_targets/window_manager_overlay_model.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_windows.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/wayland_session.h"

#include <QSet>

#include <QJsonObject>

namespace {

int screenshotRequests() {
  int n = 0;
  for (const QJsonValue& call : TestPortalBackend::calls())
    if (call.toObject().value(QStringLiteral("method")).toString() == QLatin1String("Screenshot")) ++n;
  return n;
}

}  // namespace

class PickerThumbnailsWaylandSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_WAYLAND_SESSION(); }

  void init() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("all"), QStringLiteral("approve")));
    QVERIFY(TestPortalBackend::clearCalls());
    m_pictures = picturesFolderNow();
  }

  // The desktop's file for each still is gone; nothing else in Pictures changed.
  void cleanup() { QCOMPARE(picturesFolderNow(), m_pictures); }

  // A native window XWayland cannot see is in its display's thumbnail, the picker is not (what is
  // beneath it shows), and the whole opening, Refresh included, asks the desktop once.
  void thumbnailsAreTheDesktopsPixelsFromOneStill() {
    const QColor red(230, 40, 20);
    WaylandColourWindow window(red, QSize(1800, 1000), QStringLiteral("picker thumbnails"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty(), "the Wayland window never showed in mutter's frames");
    const QList<PickerTestDisplay> displays = pickerTestDisplays();
    QCOMPARE(displays.size(), 2);

    WaylandFocusDisplayPicker picker;
    openAndSeeTheWindowInTheThumbnails(picker, where, displays, red);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(screenshotRequests(), 1);

    auto* refresh = picker.view()->findChild<QWidget*>(QStringLiteral("displayPickerRefresh"));
    QVERIFY(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    QTest::qWait(500);
    QCOMPARE(screenshotRequests(), 1);
  }

  // On first use the picker shows while the desktop's permission dialog waits for the user: the
  // still taken after "Allow" is taken with the picker on screen, wherever the user dragged it
  // meanwhile, and shows none of it.
  void aStillAllowedAfterThePickerShowedHasNoneOfThePicker_data() {
    QTest::addColumn<int>("draggedBy");
    QTest::newRow("where it showed") << 0;
    QTest::newRow("dragged before the answer") << 400;
  }
  void aStillAllowedAfterThePickerShowedHasNoneOfThePicker() {
    QFETCH(int, draggedBy);
    const QColor red(230, 40, 20);
    WaylandColourWindow window(red, QSize(1800, 1000), QStringLiteral("picker beneath"));
    const QRect where = window.waitUntilShown();
    QVERIFY2(!where.isEmpty(), "the Wayland window never showed in mutter's frames");
    const QList<PickerTestDisplay> displays = pickerTestDisplays();
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("hold")));
    WaylandFocusDisplayPicker picker;
    picker.placePanel(QRect(where.center() - QPoint(340 + draggedBy / 2, 280), QSize(680, 560)));
    picker.open();
    QTRY_VERIFY_WITH_TIMEOUT(picker.controller->isPanelShown(), 5000);
    DisplayRecordingPickerPanel* panel = picker.panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    if (draggedBy) {
      const QPoint to = panel->pos() + QPoint(draggedBy, 0);
      panel->move(to);
      QTRY_COMPARE_WITH_TIMEOUT(panel->frameGeometry().topLeft(), to, 5000);
    }
    QTest::qWait(500);  // composited by the desktop
    QVERIFY(TestPortalBackend::answerHeld(QStringLiteral("approve")));
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    int underPanelSeen = 0;
    for (const PickerTestDisplay& display : displays) {
      const std::optional<QImage> thumbnail = picker.loader()->thumbnail(display.id);
      QVERIFY2(thumbnail, qPrintable(display.connector));
      const QRect underPanel = inThumbnail(panel->frameGeometry(), display, *thumbnail);
      if (underPanel.isEmpty()) continue;
      ++underPanelSeen;
      QVERIFY2(WaylandSession::isSolid(*thumbnail, underPanel, QColor(128, 128, 128), 6) ||
                   WaylandSession::isSolid(*thumbnail, underPanel, red, 6),
               qPrintable(display.connector + QLatin1Char(' ') +
                          thumbnail->pixelColor(underPanel.center()).name()));
    }
    QCOMPARE(underPanelSeen, 1);
  }

  // When the desktop refuses, the picker still shows, each card saying why and how to be asked
  // again, and the desktop is not asked again: not for the retry, not for Refresh.
  void aRefusalIsAskedOnceAndTheCardsSayWhy() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("refuse")));
    const QList<PickerTestDisplay> displays = pickerTestDisplays();
    WaylandFocusDisplayPicker picker;
    picker.open();
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    for (const PickerTestDisplay& display : displays) {
      QVERIFY(!picker.loader()->thumbnail(display.id));
      QVERIFY(picker.loader()->failedDisplayIDs().contains(display.id));
    }
    const QList<DisplayRecordingPickerCardView*> cards = picker.view()->cards();
    QCOMPARE(cards.size(), displays.size());
    for (DisplayRecordingPickerCardView* card : cards) {
      const QString said = card->frameView()->failureNotice();
      QVERIFY2(said.startsWith(QStringLiteral("The desktop did not allow a picture of the screen")) &&
                   said.contains(QStringLiteral("quillora --reset-screenshot-permission")),
               qPrintable(said));
    }
    QVERIFY(picker.controller->isPanelShown());
    auto* refresh = picker.view()->findChild<QWidget*>(QStringLiteral("displayPickerRefresh"));
    QVERIFY(refresh);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    QTest::qWait(500);
    QCOMPARE(screenshotRequests(), 1);
  }

  // The window picker cuts each listed window's frame from one desktop still, whatever the
  // number of windows and retries.
  void windowThumbnailsAreCutFromOneStill() {
    TestWindows helper;
    QVERIFY(helper.start({QStringLiteral("Picker Red:Painter:400x200:ff0000"), QStringLiteral("Picker Blue:Painter:300x200:0000ff")}));
    QTest::qWait(500);  // composited by the desktop
    WindowManagerOverlayModelEnvironment environment = WindowManagerOverlayModelEnvironment::standard();
    environment.desktopStill = std::make_shared<PickerDesktopStill>();
    WindowManagerOverlayModel model(WindowManagerOverlaySession::singleScreenshot(false), environment);
    WindowPickerThumbnailLoader& loader = model.thumbnailLoader();
    const QList<QColor> colours{QColor(255, 0, 0), QColor(0, 0, 255)};
    for (int i = 0; i < 2; ++i) {
      const quint32 id = helper.windows[i].id;
      QTRY_VERIFY_WITH_TIMEOUT(loader.thumbnail(id).has_value(), 20000);
      const QImage thumbnail = *loader.thumbnail(id);
      QVERIFY2(thumbnail.width() == 192 || thumbnail.height() == 192, qPrintable(helper.windows[i].title));
      const QColor middle = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
      QVERIFY2(qAbs(middle.red() - colours[i].red()) < 8 && qAbs(middle.blue() - colours[i].blue()) < 8 && middle.green() < 8,
               qPrintable(helper.windows[i].title + QLatin1Char(' ') + middle.name()));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!loader.isProcessing() && loader.pendingQueue().isEmpty(), 20000);
    QCOMPARE(screenshotRequests(), 1);
    QCOMPARE(environment.desktopStill->requests(), 1);
  }

  // A refused still leaves each window's card saying why, and the user's Refresh does not ask again.
  void aRefusedWindowStillSaysWhyAndIsNotAskedAgain() {
    QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("refuse")));
    TestWindows helper;
    QVERIFY(helper.start({QStringLiteral("Picker Refused:Painter:400x200:ff0000")}));
    WindowManagerOverlayModelEnvironment environment = WindowManagerOverlayModelEnvironment::standard();
    environment.desktopStill = std::make_shared<PickerDesktopStill>();
    WindowManagerOverlayModel model(WindowManagerOverlaySession::singleScreenshot(false), environment);
    const quint32 id = helper.windows.first().id;
    QTRY_VERIFY_WITH_TIMEOUT(model.thumbnailLoader().failedWindowIDs().contains(id), 20000);
    const QString said = model.thumbnailFailureNotice(id);
    QVERIFY2(said.startsWith(QStringLiteral("The desktop did not allow a picture of the screen")), qPrintable(said));
    model.refreshCatalog(false, true, std::nullopt);
    QTest::qWait(1000);
    QTRY_VERIFY_WITH_TIMEOUT(!model.thumbnailLoader().isProcessing() && model.thumbnailLoader().pendingQueue().isEmpty(), 20000);
    QCOMPARE(environment.desktopStill->requests(), 1);
    QCOMPARE(screenshotRequests(), 1);
  }

  // The displays are called what the desktop calls them (its display configuration), wherever a
  // user reads it: the picker's cards and the file name it predicts, and the Focus Display
  // screenshot's; XWayland's output names stay the identifiers they were. Two displays named
  // alike stay apart.
  void displaysAreNamedAsTheDesktopNamesThem() {
    const QList<PickerTestDisplay> displays = pickerTestDisplays();
    QCOMPARE(displays.size(), 2);
    DesktopMonitorNames::watch();
    for (const PickerTestDisplay& display : displays)
      QTRY_COMPARE_WITH_TIMEOUT(DesktopMonitorNames::nameAt(display.geometry.topLeft()), std::optional<QString>(kDesktopsName), 10000);
    for (const ScreenDescription& screen : ScreenDescriptions::current())
      QVERIFY2(screen.connectorName.startsWith(QStringLiteral("XWAYLAND")), qPrintable(screen.connectorName));
    for (const RandrMonitor& monitor : RandrMonitors::current())
      QVERIFY2(monitor.name.startsWith(QStringLiteral("XWAYLAND")), qPrintable(monitor.name));

    WaylandFocusDisplayPicker picker;
    picker.open();
    QVERIFY(picker.waitUntilSettled(idsOf(displays)));
    QSet<QString> predicted;
    for (const PickerTestDisplay& display : displays) {
      const ConnectedDisplayItem* item = picker.controller->model()->item(display.id);
      QVERIFY(item);
      QCOMPARE(item->editableDisplayName, shownDesktopsName(displays, display));
      QVERIFY2(item->defaultLabel.startsWith(shownDesktopsName(displays, display) + QStringLiteral(" — ")),
               qPrintable(item->defaultLabel));
      QVERIFY2(item->predictedOutputFileName.contains(QStringLiteral("MetaVendor")) &&
                   !item->predictedOutputFileName.contains(QStringLiteral("XWAYLAND")),
               qPrintable(item->predictedOutputFileName));
      predicted.insert(item->predictedOutputFileName);
      QCOMPARE(ScreenshotEnvironment::standard().displayLabel(display.id), shownDesktopsName(displays, display));
    }
    QCOMPARE(predicted.size(), displays.size());
  }

  // The window picker's panel is not in the pictures of the windows beneath it: the desktop's still
  // is taken before the panel shows, or, allowed only after it showed, has the panel's area greyed.
  void theWindowPickerIsNotInItsOwnPictures_data() {
    QTest::addColumn<bool>("allowedAfterShow");
    QTest::addColumn<int>("draggedBy");
    QTest::newRow("answered at once") << false << 0;
    QTest::newRow("allowed after the picker showed") << true << 0;
    QTest::newRow("allowed after the picker was dragged") << true << 200;
  }
  void theWindowPickerIsNotInItsOwnPictures() {
    QFETCH(bool, allowedAfterShow);
    QFETCH(int, draggedBy);
    if (allowedAfterShow) QVERIFY(TestPortalBackend::setAnswer(QStringLiteral("screenshot"), QStringLiteral("hold")));
    TestWindows helper;
    QVERIFY(helper.start({QStringLiteral("Beneath The Picker:Painter:1200x800:ff0000")}));
    QTest::qWait(500);  // composited by the desktop
    const quint32 id = helper.windows.first().id;
    const QHash<QString, int> geometry = SessionTools::windowGeometry(QString::number(id));
    const QRect where(geometry.value(QStringLiteral("X")), geometry.value(QStringLiteral("Y")),
                      geometry.value(QStringLiteral("WIDTH")), geometry.value(QStringLiteral("HEIGHT")));
    QVERIFY(!where.isEmpty());
    auto defaults = UserDefaults::makeScratch();
    PickerPanelFrame::save(*defaults, WindowManagerPickerPanelController::kFrameKey,
                           QRectF(QRect(where.center() - QPoint(460 + draggedBy / 2, 280), QSize(920, 560))));
    WindowManagerOverlayController controller(std::make_unique<WindowManagerPickerPanelController>(defaults.get()),
                                              WindowManagerOverlayController::Environment::standard());
    controller.presentWindowScreenshotPicker(false, 1, false, [](std::optional<QList<quint32>>) {});
    if (allowedAfterShow) {
      QTRY_VERIFY_WITH_TIMEOUT(controller.panelWindowID().has_value(), 5000);
      if (draggedBy) {
        QWidget* panel = QWidget::find(WId(*controller.panelWindowID()));
        QVERIFY(panel);
        const QPoint to = panel->pos() + QPoint(draggedBy, 0);
        panel->move(to);
        QTRY_COMPARE_WITH_TIMEOUT(panel->frameGeometry().topLeft(), to, 5000);
      }
      QTest::qWait(500);  // composited by the desktop
      QVERIFY(TestPortalBackend::answerHeld(QStringLiteral("approve")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(controller.model() && controller.model()->thumbnailLoader().thumbnail(id), 20000);
    const std::optional<quint32> panel = controller.panelWindowID();
    QVERIFY(panel);
    const QHash<QString, int> panelGeometry = SessionTools::windowGeometry(QString::number(*panel));
    const QRect panelAt(panelGeometry.value(QStringLiteral("X")), panelGeometry.value(QStringLiteral("Y")),
                        panelGeometry.value(QStringLiteral("WIDTH")), panelGeometry.value(QStringLiteral("HEIGHT")));
    QVERIFY2(where.contains(panelAt.center()), "the picker is not over the window");
    // Where the picker is over the window, in the window's thumbnail: well inside, as the
    // thumbnail is of the window's frame, a little larger than the window.
    const QImage thumbnail = *controller.model()->thumbnailLoader().thumbnail(id);
    const double scale = double(thumbnail.width()) / where.width();
    const QRect local = (panelAt & where).translated(-where.topLeft());
    const QRect underPanel = QRect(QPoint(int(local.left() * scale), int(local.top() * scale)),
                                   QPoint(int(local.right() * scale), int(local.bottom() * scale)))
                                 .adjusted(12, 12, -12, -12);
    QVERIFY(!underPanel.isEmpty());
    // Answered at once, the still is most often in before the picker shows: the window itself. A
    // loaded machine's answer can come after the picker has shown all the same, and then its area
    // is greyed, as for a late answer. Either way none of the picker's own pixels are there.
    const bool greyed = WaylandSession::isSolid(thumbnail, underPanel, QColor(128, 128, 128), 6);
    const bool window = !allowedAfterShow && WaylandSession::isSolid(thumbnail, underPanel, QColor(255, 0, 0), 6);
    QVERIFY2(greyed || window, qPrintable(thumbnail.pixelColor(underPanel.center()).name()));
    if (!allowedAfterShow) QCOMPARE(screenshotRequests(), 1);
    controller.dismissPicker();
  }

 private:
  QMap<QString, QByteArray> m_pictures;
};

QUILLORA_TEST_MAIN(PickerThumbnailsWaylandSessionTest)
#include "test_picker_thumbnails_wayland_session.moc"
