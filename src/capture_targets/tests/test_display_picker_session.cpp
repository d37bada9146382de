// The display picker and the launcher picker on the test session's desktop: two 1920 × 1080
// monitors M-1 and M-2, cards tapped and keys typed with xdotool, thumbnails captured for real.
#include "platform/testing/test_registry.h"
#include "capture/screenshot/tests/fixtures/screenshot_fixture.h"
#include "capture_targets/display_picker_thumbnail_loader.h"
#include "capture_targets/display_recording_picker_controller.h"
#include "capture_targets/views/display_recording_picker_card_view.h"
#include "capture_targets/views/display_recording_picker_panel.h"
#include "capture_targets/views/display_recording_picker_view.h"
#include "capture_targets/views/focus_display_device_frame_view.h"
#include "capture_targets/views/running_launchers_sheet.h"
#include "guide_windows/views/guide_window_controller.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/capture/still_capture_worker.h"
#include "platform/desktop/screen_capture_permission.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/solid_colour_window.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/test_windows.h"
#include "settings/store/app_settings.h"
#include "settings/store/game_client_list.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTest>

namespace {

bool displaySessionXdotool(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("/usr/bin/xdotool"), arguments) == 0;
}

std::optional<quint32> monitorNamed(const QString& name) {
  for (const ScreenDescription& screen : ScreenDescriptions::current())
    if (screen.name == name) return screen.displayID;
  return std::nullopt;
}

struct DisplaySessionPicker {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  TestScheduler scheduler;
  NotificationCenter center;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  DisplayRecordingPickerPanelController* panel = nullptr;
  std::unique_ptr<DisplayRecordingPickerController> controller;

  DisplaySessionPicker() {
    DisplayRecordingPickerController::Environment e = DisplayRecordingPickerController::Environment::standard();
    e.makePresenter = [this] {
      auto made = std::make_unique<DisplayRecordingPickerPanelController>(defaults.get());
      panel = made.get();
      return made;
    };
    e.makeModel = [this] { return std::make_unique<DisplayRecordingPickerModel>(*settings); };
    e.isWindowPickerActive = [] { return false; };
    e.autoStartRecordingAfterDisplaySelection = [] { return false; };
    controller = std::make_unique<DisplayRecordingPickerController>(e);
  }
  DisplayRecordingPickerView* view() const { return panel ? panel->view() : nullptr; }
  bool waitForCards(int count) {
    return QTest::qWaitFor([&] { return view() && view()->cards().size() == count && view()->cards().first()->isVisible(); },
                           10000);
  }
};

}  // namespace

class DisplayPickerSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aFocusDisplayScreenshotCapturesTheTappedMonitor() {
    const std::optional<quint32> m2 = monitorNamed(QStringLiteral("M-2"));
    QVERIFY(m2);
    DisplaySessionPicker picker;
    ScreenshotFixture shots;
    const ScreenshotEnvironment standard = ScreenshotEnvironment::standard();
    ScreenshotEnvironment env = shots.service->environment();
    env.captureDisplay = standard.captureDisplay;
    env.displayLabel = standard.displayLabel;
    env.presentDisplayPicker = standard.presentDisplayPicker;  // reaches the installed picker
    int completions = 0;
    std::optional<DisplayPickerResult> received;
    ScreenshotEnvironment::installDisplayPicker([&](std::function<void(std::optional<quint32>)> done) {
      picker.controller->present(DisplayRecordingPickerIntent::screenshotStart, [&, done](std::optional<DisplayPickerResult> r) {
        ++completions;
        received = r;
        done(r ? std::optional<quint32>(r->displayID) : std::nullopt);
      });
    });
    shots.service = std::make_unique<ScreenshotManager>(env);

    displaySessionXdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
    QTest::qWait(150);
    shots.service->takeFocusDisplayScreenshot();
    QVERIFY(picker.controller->isPresenting());
    QVERIFY(picker.waitForCards(2));
    DisplayRecordingPickerPanel* panel = picker.panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->size(), QSize(680, 560));
    QCOMPARE(picker.view()->countLine(), QStringLiteral("2 displays connected"));
    DisplayRecordingPickerCardView* card = picker.view()->card(*m2);
    QVERIFY(card);
    QCOMPARE(card->toolTip(), QStringLiteral("M-2 — 1920×1080"));
    QVERIFY(!card->frameView()->isBuiltIn());
    if (!QTest::qWaitForWindowActive(panel, 2000)) {
      panel->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(panel));
    }
    const QPoint at = card->mapToGlobal(card->rect().center());
    QVERIFY(displaySessionXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                   QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_COMPARE_WITH_TIMEOUT(picker.controller->model()->selectedDisplayID(), m2, 3000);
    QVERIFY(QTest::qWaitForWindowActive(panel));
    QVERIFY(displaySessionXdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 5000);
    QVERIFY(received);
    QCOMPARE(received->displayID, *m2);
    QVERIFY(!received->outputFileNameSegment);
    QTRY_COMPARE_WITH_TIMEOUT(shots.notifications.size(), 1, 15000);  // reported once written and checked
    QCOMPARE(shots.files().size(), 1);
    const QString file = shots.files().first();
    QVERIFY2(file.startsWith(QStringLiteral("Screenshot M-2 ")), qPrintable(file));
    QCOMPARE(QImage(shots.folder + QLatin1Char('/') + file).size(), QSize(1920, 1080));
    QTest::qWait(300);
    QCOMPARE(completions, 1);
    ScreenshotEnvironment::installDisplayPicker(nullptr);
  }

  // On X11 no permission guards screen capture, so there is no setting to open: a denied answer
  // (a stand-in here) shows the note without the "Open Desktop Settings" button.
  void thereIsNoSystemSettingToOpenOnX11() {
    struct Denied final : ScreenCapturePermission {
      bool preflight() const override { return false; }
    } denied;
    ScreenCapturePermission::install(&denied);
    DisplaySessionPicker picker;
    picker.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QVERIFY(picker.waitForCards(2));
    auto* button = picker.view()->findChild<QWidget*>(QStringLiteral("displayPickerOpenSystemSettings"));
    QVERIFY(button);
    QVERIFY(button->parentWidget()->isVisible());  // the permission note is shown
    QVERIFY(!button->isVisible());
    ScreenCapturePermission::install(nullptr);
    picker.controller->cancelSelection();
  }

  // The picker is not in the thumbnail of its own display, from the first picture on: that display
  // shows what lies beneath the picker.
  void thePickersOwnDisplayIsShownWithoutThePicker() {
    const std::optional<quint32> m1 = monitorNamed(QStringLiteral("M-1"));
    QVERIFY(m1);
    const QColor green(30, 200, 60);
    SolidColourWindow beneath(green);
    beneath.setGeometry(0, 0, 1920, 1080);
    beneath.show();
    QVERIFY(QTest::qWaitForWindowExposed(&beneath));
    QTest::qWait(300);

    LogCapture log;
    DisplaySessionPicker picker;
    displaySessionXdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")});
    QTest::qWait(150);
    // The capture worker is still busy with another still as the picker opens: the picker is
    // on screen, painted, by the time its display's picture is taken.
    StillCaptureWorker::shared().post([](XcbStillCapture&) { QThread::msleep(600); });
    picker.controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {});
    QVERIFY(picker.waitForCards(2));
    DisplayRecordingPickerPanel* panel = picker.panel->panel();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QString ok = QStringLiteral("DisplayPickerThumbnailLoader: thumbnail ok display=") + QString::number(*m1);
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(ok), 15000);
    const QImage thumbnail = *picker.view()->thumbnailLoader().thumbnail(*m1);
    QCOMPARE(thumbnail.size(), QSize(192, 108));
    // The panel's middle and its corners, a tenth of the size in the thumbnail.
    const QRect where = panel->frameGeometry();
    const double scale = thumbnail.width() / 1920.0;
    for (const QPoint at : {where.center(), where.topLeft() + QPoint(12, 12), where.bottomRight() - QPoint(12, 12)}) {
      const QColor seen = thumbnail.pixelColor(int(at.x() * scale), int(at.y() * scale));
      QVERIFY2(qAbs(seen.red() - green.red()) < 40 && qAbs(seen.green() - green.green()) < 40 &&
                   qAbs(seen.blue() - green.blue()) < 40,
               qPrintable(QStringLiteral("%1 at %2,%3").arg(seen.name()).arg(at.x()).arg(at.y())));
    }
    picker.controller->cancelSelection();
  }

  void thumbnailsLeaveOutExcludedWindowsAndFollowTheExclusions() {
    const std::optional<quint32> m1 = monitorNamed(QStringLiteral("M-1"));
    const std::optional<quint32> m2 = monitorNamed(QStringLiteral("M-2"));
    QVERIFY(m1 && m2);
    // Our own capture-excluded window, red, on M-1 (top-left quarter, where the panel is not).
    QWidget red(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    red.setStyleSheet(QStringLiteral("background: #ff0000"));
    red.setAutoFillBackground(true);
    QPalette palette = red.palette();
    palette.setColor(QPalette::Window, Qt::red);
    red.setPalette(palette);
    red.setGeometry(40, 40, 400, 300);
    red.show();
    QVERIFY(QTest::qWaitForWindowExposed(&red));
    CaptureExclusionRegistry::shared().registerWindow(quint32(red.winId()));
    QTest::qWait(300);

    LogCapture log;
    DisplaySessionPicker picker;
    displaySessionXdotool({QStringLiteral("mousemove"), QStringLiteral("2800"), QStringLiteral("500")});
    QTest::qWait(150);
    picker.controller->present(DisplayRecordingPickerIntent::recordStart, [](std::optional<DisplayPickerResult>) {});
    QVERIFY(picker.waitForCards(2));
    const QString okM1 = QStringLiteral("DisplayPickerThumbnailLoader: thumbnail ok display=") + QString::number(*m1);
    const QString okM2 = QStringLiteral("DisplayPickerThumbnailLoader: thumbnail ok display=") + QString::number(*m2);
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(okM1) && log.hasLine(okM2), 15000);
    DisplayPickerThumbnailLoader& loader = picker.view()->thumbnailLoader();
    const QImage left = *loader.thumbnail(*m1);
    QCOMPARE(left.size(), QSize(192, 108));
    QCOMPARE(loader.thumbnail(*m2)->size(), QSize(192, 108));
    const QColor underRed = left.pixelColor(24, 19);  // the window's middle, a tenth of the size
    QVERIFY2(!(underRed.red() > 200 && underRed.green() < 60 && underRed.blue() < 60), qPrintable(underRed.name()));
    CaptureExclusionRegistry::shared().unregisterWindow(quint32(red.winId()));

    const QString name = picker.controller->model()->item(*m2)->predictedOutputFileName;
    QVERIFY2(QRegularExpression(QStringLiteral("^Quillora_M-2_\\d+_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.mov$")).match(name).hasMatch(),
             qPrintable(name));
    picker.settings->setRecordingEngine(QStringLiteral("appcore"));
    picker.settings->setRecordingFormat(QStringLiteral("mp4_h264"));
    const QString appCore = picker.controller->model()->item(*m2)->predictedOutputFileName;
    QVERIFY2(appCore.startsWith(QStringLiteral("Quillora_AppCore_M-2_")) && appCore.endsWith(QStringLiteral(".mp4")),
             qPrintable(appCore));

    QVERIFY(!picker.view()->isExclusionsNoteShown());
    picker.settings->setExcludeDockFromRecording(true);
    QVERIFY(picker.view()->isExclusionsNoteShown());
    QTRY_VERIFY_WITH_TIMEOUT(log.count(okM1) == 2 && log.count(okM2) == 2, 15000);
    picker.controller->cancelSelection();
  }

  void aRunningLauncherIsRegisteredOnceAndClosesTheWindow() {
    TestWindows helper;
    QVERIFY(helper.start({QStringLiteral("Launcher Helper:org.example.Helper:300x200:336699")}));
    TestWindows agent;
    QVERIFY(agent.start({QStringLiteral("Launcher Agent:org.example.Agent:300x200:993366:skiptaskbar")}));
    TestScheduler scheduler;
    NotificationCenter center;
    auto defaults = UserDefaults::makeScratch();
    AppSettings settings(*defaults, center, scheduler);
    GuideWindowController::registerContentFactory(GuideWindowID::runningLaunchers, [&](GuideWindowID, GuideWindowSession&) {
      return new RunningLaunchersSheet(settings);
    });

    for (int round = 0; round < 2; ++round) {
      GuideWindowController* guide = GuideWindowController::show(GuideWindowID::runningLaunchers);
      QVERIFY(guide);
      RunningLaunchersSheet* sheet = nullptr;
      QVERIFY(QTest::qWaitFor([&] {
        sheet = guide->window() ? guide->window()->findChild<RunningLaunchersSheet*>() : nullptr;
        if (!sheet) return false;
        for (const auto& app : sheet->filteredApps())
          if (app.info.bundleID == QLatin1String("org.example.Helper")) return true;
        return false;
      }, 10000));
      QStringList ids;
      for (const auto& app : sheet->filteredApps()) ids << app.info.bundleID;
      QVERIFY2(!ids.contains(QStringLiteral("org.example.Agent")), qPrintable(ids.join(QLatin1Char(','))));
      QVERIFY(!ids.contains(QStringLiteral("quillora")));
      QPushButton* row = nullptr;
      for (QPushButton* button : sheet->findChildren<QPushButton*>())
        if (button->property("bundleID").toString() == QLatin1String("org.example.Helper")) row = button;
      QVERIFY(row);
      QTest::mouseClick(row, Qt::LeftButton);
      QTRY_VERIFY(!GuideWindowController::windowFor(GuideWindowID::runningLaunchers) ||
                  !GuideWindowController::windowFor(GuideWindowID::runningLaunchers)->isVisible());
      const QList<UserRecognizedGameClientEntry> entries = userRecognizedGameClients(settings);
      QCOMPARE(entries.size(), 1);
      QCOMPARE(entries.first().bundleID, std::optional<QString>(QStringLiteral("org.example.Helper")));
      QCOMPARE(entries.first().role, UserRecognizedGameClientRole::launcher);
    }
  }
};

QUILLORA_TEST_MAIN(DisplayPickerSessionTest)
#include "test_display_picker_session.moc"
