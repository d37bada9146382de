#include "platform/testing/test_registry.h"
#include "recording/camera_control/camera_core_controller.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/engine/camera_core.h"
#include "camera/pipeline/views/camera_core_filtered_preview_view.h"
#include "camera_windows/camera_core_window_session.h"
#include "camera_windows/views/camera_core_preview_view.h"
#include "camera_windows/views/camera_core_window_chrome.h"
#include "camera_windows/views/camera_core_window_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_card_windows.h"
#include "ui/theme/tests/fixtures/pixel_contrast.h"
#include "ui/windows/views/immersive_window_style.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QCursor>
#include <QDir>
#include <QScopeGuard>
#include <QtTest>

namespace {

// One synthetic camera behind a recorder of our own, a recording manager without hooks, and the
// notifications the camera window posts.
struct CameraWindowRig {
  CameraDeviceRegistry registry{{QStringLiteral("/nonexistent"), QString(), false}};
  NotificationCenter managerCenter;
  RecordingManager manager{managerCenter, RecordingManagerEnvironment{}};
  QStringList posted;
  std::vector<QVariantMap> powerChanges;
  NotificationObserverSet observers{NotificationCenter::defaultCenter()};

  CameraWindowRig() {
    SyntheticCamera::Description description{QStringLiteral("synthetic:A"), QStringLiteral("A"), {}};
    description.formats.push_back(*SyntheticCamera::parseFormat(QStringLiteral("640x480@30")));
    registry.plug(SyntheticCamera::make(description, std::make_shared<SyntheticCamera::Control>()));
    for (const char* name : {"CameraCoreWindowShown", "CameraCoreWindowHidden", "CameraCoreStateChanged"})
      observers.add(QString::fromLatin1(name), [this](const Notification& n) { posted << n.name; });
    observers.add(QStringLiteral("CameraCorePowerChanged"), [this](const Notification& n) { powerChanges.push_back(n.userInfo); });
  }

  std::unique_ptr<CameraCoreWindowController> makeWindow() {
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(registry),
                                                               CameraCoreEngineRecorder::Environment{});
    return std::make_unique<CameraCoreWindowController>(CameraCoreWindowRole::primary, nullptr, recorder, &manager);
  }
};

// The card windows, as far as the camera window opens them.
struct ShownCards final : SettingsCardWindows {
  QStringList shown;
  ShownCards() { install(this); }
  ~ShownCards() { install(nullptr); }
  void closeUndockedCardWindow(const QString&) override {}
  void closePoppedOutCardWindow(const QString&) override {}
  void showCard(const QString& cardID) override { shown << cardID; }
};

QRect centredDefaultFrame() {
  QRect frame(QPoint(), QSize(640, 520));
  frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  return frame;
}

}  // namespace

class CameraCoreWindowControllerTest : public QObject {
  Q_OBJECT
  TestEnvironment::IsolatedHome m_home;
  AppSettings& settings() { return AppSettings::shared(); }

 private slots:
  void init() {
    settings().defaults().remove(QStringLiteral("CameraCoreCaptureWindowFrame"));
    settings().setCameraCoreDocumentSidePanelEnabled(false);
    settings().setCameraCoreWindowPinned(false);
    settings().setCameraCoreFilterID(CameraCoreFilterID::none);
  }

  void placementFollowsTheStoredFrame() {
    CameraWindowRig rig;
    QCOMPARE(rig.makeWindow()->window()->geometry(), centredDefaultFrame());
    // Too narrow, or on a head that is gone: placed afresh.
    for (const char* stored : {"{{10, 10}, {479, 520}}", "{{9000, 10}, {640, 520}}"}) {
      settings().defaults().set(QStringLiteral("CameraCoreCaptureWindowFrame"), QString::fromLatin1(stored));
      QCOMPARE(rig.makeWindow()->window()->geometry(), centredDefaultFrame());
    }
    // The side panel on at 500 wide: widened to 720 keeping the origin, and saved.
    settings().defaults().set(QStringLiteral("CameraCoreCaptureWindowFrame"), QStringLiteral("{{20, 30}, {500, 450}}"));
    settings().setCameraCoreDocumentSidePanelEnabled(true);
    auto window = rig.makeWindow();
    QCOMPARE(window->window()->geometry(), QRect(20, 30, 720, 450));
    QCOMPARE(settings().defaults().stringValue(QStringLiteral("CameraCoreCaptureWindowFrame")),
             QStringLiteral("{{20, 30}, {720, 450}}"));
    QCOMPARE(window->window()->minimumSize(), QSize(720, 400));
    // Switched off in the chrome: the minimum drops back, the size stays.
    window->window()->findChild<CameraCoreWindowChrome*>()->toggleDocumentSidePanel();
    QCOMPARE(window->window()->minimumSize(), QSize(480, 400));
    QCOMPARE(window->window()->size(), QSize(720, 450));
  }

  void pinningTwiceEndsUnpinned() {
    CameraWindowRig rig;
    auto window = rig.makeWindow();
    auto* chrome = window->window()->findChild<CameraCoreWindowChrome*>();
    chrome->togglePin();
    QVERIFY(window->session().isWindowPinned());
    QVERIFY(window->window()->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(settings().cameraCoreWindowPinned());
    chrome->togglePin();
    QVERIFY(!window->session().isWindowPinned());
    QVERIFY(!(window->window()->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(!settings().cameraCoreWindowPinned());
    QCOMPARE(chrome->videoLoupeButton()->toolTip(), QStringLiteral("Turn on video loupe"));
    settings().setCameraCoreVideoLoupeEnabled(true);  // changed elsewhere: the button follows
    QCOMPARE(chrome->videoLoupeButton()->toolTip(), QStringLiteral("Turn off video loupe"));
    QVERIFY(chrome->videoLoupeButton()->isChecked());
    settings().setCameraCoreVideoLoupeEnabled(false);
  }

  void presentShowsTheCameraAndCloseTurnsItOff() {
    CameraWindowRig rig;
    LogCapture log;
    auto window = rig.makeWindow();
    window->present();
    QVERIFY(window->isWindowVisible());
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("🎥 WINDOW: Started camera session on window open")), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.posted.contains(QStringLiteral("CameraCoreWindowShown")), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("📢 CameraCore: Window confirmed visible - posting notification")),
                             2000);
    QVERIFY(rig.manager.isCameraCoreWindowVisible());
    QVERIFY(rig.manager.intendedCameraState());
    QVERIFY(!rig.powerChanges.empty() && rig.powerChanges.back().value(QStringLiteral("intendedState")).toBool());
    // The moving pattern reaches the stage: two grabs differ.
    auto* preview = window->window()->findChild<CameraCoreFilteredPreviewView*>();
    QTRY_VERIFY_WITH_TIMEOUT(!preview->latestImage().isNull(), 3000);
    QVERIFY(preview->isVisible());
    const QImage first = preview->grab().toImage();
    QTRY_VERIFY_WITH_TIMEOUT(preview->grab().toImage() != first, 3000);
    auto* content = window->window()->findChild<CameraCorePreviewView*>();
    QVERIFY(!content->noCameraNotice()->isVisible());
    QVERIFY(content->startRecordingButton()->isVisible());
    QVERIFY(!content->stopButton()->isVisible());

    // Looks: the badge names the active one; `none` removes it.
    window->cameraCoreController().selectFilter(CameraCoreFilterID::grayscale);
    QVERIFY(content->filterBadge()->isVisible());
    QVERIFY(content->filterBadge()->text().endsWith(QStringLiteral("Black & White")));
    QCOMPARE(content->filterBadge()->accessibleName(), QStringLiteral("Active filter: Black & White"));
    // Beside the camera's name, never over it.
    QVERIFY(content->cameraLabel()->isVisible() && !content->cameraLabel()->text().isEmpty());
    QVERIFY(!content->filterBadge()->geometry().intersects(content->cameraLabel()->geometry()));
    QCOMPARE(settings().cameraCoreFilterIDCase(), CameraCoreFilterID::grayscale);
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("Filter set to grayscale")), 2000);
    window->cameraCoreController().selectFilter(CameraCoreFilterID::none);
    QVERIFY(!content->filterBadge()->isVisible());

    // Closing hides at once and turns the camera off.
    rig.posted.clear();
    window->window()->close();
    QVERIFY(!window->isWindowVisible());
    QVERIFY(rig.posted.contains(QStringLiteral("CameraCoreWindowHidden")));
    QVERIFY(!rig.manager.isCameraCoreWindowVisible());
    QVERIFY(!rig.powerChanges.back().value(QStringLiteral("intendedState")).toBool());
    QVERIFY(!window->isPerformingCloseTeardown());
    QTRY_VERIFY_WITH_TIMEOUT(!window->session().recorder().core().isSessionRunning(), 2000);

    // Shown again: the session restarts and the same window comes back.
    log.clear();
    window->present();
    QVERIFY(log.hasLine(QStringLiteral("🎥 CameraCore: Restarted camera session on window re-show")));
    QVERIFY(window->session().recorder().core().isSessionRunning());
    window->window()->close();
  }

  // The window's buttons and tools read on its black bar in every theme (3:1 at the least for a
  // symbol), grabbed as drawn, with no pointer over them.
  void titleBarButtonsReadInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "performance", "essential", "terrace", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void titleBarButtonsReadInEveryTheme() {
    QFETCH(QString, theme);
    const QString before = settings().uiTheme();
    settings().setUiTheme(theme);
    auto restore = qScopeGuard([&] { settings().setUiTheme(before); });
    CameraWindowRig rig;
    auto window = rig.makeWindow();
    window->present();
    QVERIFY(QTest::qWaitForWindowExposed(window->window()));
    QCursor::setPos(window->window()->geometry().bottomRight() + QPoint(200, 200));
    QTest::qWait(100);
    auto* bar = window->window()->findChild<QWidget*>(QStringLiteral("immersiveTitleBar"));
    QVERIFY(bar);
    const QImage grab = window->window()->grab().toImage();
    const QRect barArea(bar->mapTo(window->window(), QPoint(0, 0)), bar->size());
    const QString grabs = qEnvironmentVariable("QUILLORA_CAMERA_GRABS", QDir::tempPath());
    grab.copy(barArea).save(QDir(grabs).filePath(QStringLiteral("camera-title-bar-%1.png").arg(theme)));
    const QColor background = PixelContrast::dominantColour(grab, barArea);
    // The window's own buttons and its tools on the bar (the document panel, the loupe, filters).
    for (const char* name : {ImmersiveWindowButtons::close, ImmersiveWindowButtons::minimize, ImmersiveWindowButtons::zoom,
                             "cameraCoreDocumentSidePanelButton", "cameraCoreVideoLoupeButton", "cameraCoreLiveFiltersButton"}) {
      auto* button = window->window()->findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY2(button && button->isVisible(), name);
      const QRect area(button->mapTo(window->window(), QPoint(0, 0)), button->size());
      // Against what lies around the glyph: the button's own face where it has one, else the bar.
      const QColor face = PixelContrast::dominantColour(grab, area.adjusted(2, 2, -2, -2));
      const double contrast = PixelContrast::strongestContrast(grab, area.adjusted(4, 4, -4, -4), face);
      QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1 on %2 (bar %3): %4:1")
                                               .arg(QString::fromLatin1(name), face.name(), background.name())
                                               .arg(contrast, 0, 'f', 2)));
    }
    window->window()->close();
  }

  // A window closed before it reached the screen announces nothing.
  void aWindowClosedBeforeItIsShownIsNotAnnounced() {
    CameraWindowRig rig;
    LogCapture log;
    auto window = rig.makeWindow();
    window->present();
    window->window()->close();
    QTest::qWait(700);
    QVERIFY(!rig.posted.contains(QStringLiteral("CameraCoreWindowShown")));
    QVERIFY(!rig.manager.isCameraCoreWindowVisible());
  }

  void storedLookOutsideTheListIsNone() {
    settings().setCameraCoreFilterID(QStringLiteral("HighContrast"));
    CameraWindowRig rig;
    auto window = rig.makeWindow();
    QCoreApplication::processEvents();
    QCOMPARE(window->cameraCoreController().activeFilterID(), CameraCoreFilterID::none);
    QVERIFY(!window->window()->findChild<CameraCorePreviewView*>()->filterBadge()->isVisibleTo(window->window()));
  }

  void noCameraShowsTheNotice() {
    CameraDeviceRegistry empty{{QStringLiteral("/nonexistent"), QString(), false}};
    NotificationCenter center;
    RecordingManager manager(center, RecordingManagerEnvironment{});
    auto recorder = std::make_shared<CameraCoreEngineRecorder>(std::make_unique<CameraCore>(empty),
                                                               CameraCoreEngineRecorder::Environment{});
    CameraCoreWindowController window(CameraCoreWindowRole::primary, nullptr, recorder, &manager);
    window.present();
    auto* content = window.window()->findChild<CameraCorePreviewView*>();
    QTRY_VERIFY_WITH_TIMEOUT(content->noCameraNotice()->isVisible(), 3000);
    QVERIFY(!content->preview()->isVisible());
    QVERIFY(!content->filterBadge()->isVisible());
    QVERIFY(!content->statusLine()->isVisible());
    QVERIFY(content->startRecordingButton()->isVisible());
    // Its advice leads to the camera settings.
    ShownCards cards;
    auto* settingsButton = content->noCameraNotice()->findChild<QPushButton*>(QStringLiteral("cameraCoreOpenCameraSettings"));
    QVERIFY(settingsButton && settingsButton->isVisible());
    settingsButton->click();
    QCOMPARE(cards.shown, QStringList{"cameraCoreCameraSelection"});
    window.window()->close();
  }

  // The recording's movie could not be written: the recording is over for the recording manager
  // too, and the user is told at once with the engine's words.
  void aRecordingTheEngineEndsIsOverAndExplained() {
    CameraWindowRig rig;
    RecordingAlertPresenter alerts;
    auto window = rig.makeWindow();
    rig.manager.setRecording(true);
    CameraCore& core = window->session().recorder().core();
    QVERIFY(core.onRecordingInterrupted);
    core.onRecordingInterrupted(QStringLiteral("the disk is full"),
                                QStringLiteral("The recording stopped because the movie could not be written (disk full)."));
    QTRY_VERIFY(!rig.manager.isRecording());
    QTRY_COMPARE(alerts.titles(), QStringList{"CameraCore Error"});
    QCOMPARE(alerts.alerts.front().message,
             QStringLiteral("The recording stopped because the movie could not be written (disk full)."));
    QCOMPARE(window->cameraCoreController().lastErrorText(),
             QStringLiteral("The recording stopped because the movie could not be written (disk full)."));
  }
};

QUILLORA_TEST_MAIN(CameraCoreWindowControllerTest)
#include "test_camera_core_window_controller.moc"
