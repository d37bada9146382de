// The CameraCore cameras chosen where the application offers them, with the real start-up
// wiring: the camera selection card in the settings window's Recording tab picks Camera 1, the
// camera window then films that camera, and with Camera 2 picked there too a recording holds
// both cameras' pictures.
#include "platform/testing/test_registry.h"

#include "app/startup_wiring.h"
#include "camera_windows/cards/camera_core_capture_cards.h"
#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "camera_windows/views/camera_core_default_camera_picker.h"
#include "camera/pipeline/views/camera_core_filtered_preview_view.h"
#include "camera_windows/views/camera_core_preview_view.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "settings/store/settings_card_windows.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings_window/window/settings_window_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QElapsedTimer>
#include "platform/testing/session_tools.h"
#include "app/startup_hooks.h"
#include <QtTest>

#include "app/tests/camera_door_support.h"
#include "app/tests/window_manager_state.h"

namespace {

using CameraDoors::callActionsBus;
using CameraDoors::cameraWindowNamed;
using CameraDoors::stageLabel;

// The synthetic cameras' fault switches, by name.
QHash<QString, std::shared_ptr<SyntheticCamera::Control>>& cameraControls() {
  static QHash<QString, std::shared_ptr<SyntheticCamera::Control>> controls;
  return controls;
}

void plugSyntheticCamera(const QString& name, const QString& format) {
  SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
  description.formats.push_back(*SyntheticCamera::parseFormat(format));
  auto control = std::make_shared<SyntheticCamera::Control>();
  cameraControls().insert(name, control);
  CameraDeviceRegistry::shared().plug(SyntheticCamera::make(description, control));
}

bool anyCameraStreams() {
  for (const auto& device : CameraDeviceRegistry::shared().devices())
    if (device->isStreaming()) return true;
  return false;
}

// The card window or page holding a camera selection card, other than `besides`.
CameraCoreCaptureCard* cameraCardOutside(QWidget* besides) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == besides || !window->isVisible()) continue;
    if (auto* card = window->findChild<CameraCoreCaptureCard*>()) return card;
  }
  return nullptr;
}

QAbstractButton* cardOption(CameraCoreCaptureCard* card, const char* column, const QString& id) {
  QWidget* found = card ? card->findChild<QWidget*>(QString::fromLatin1(column)) : nullptr;
  return found ? found->findChild<QAbstractButton*>(QStringLiteral("option:") + id) : nullptr;
}


// Pixels of a camera's picture (the synthetic one is a colour gradient), not of the grey notice.
int colourfulPixels(const QImage& image) {
  int found = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const QColor c(image.pixel(x, y));
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60) ++found;
    }
  return found;
}


QAbstractButton* cameraOption(QWidget* page, const char* column, const QString& id) {
  auto* card = page->findChild<CameraCoreCaptureCard*>();
  QWidget* found = card ? card->findChild<QWidget*>(QString::fromLatin1(column)) : nullptr;
  return found ? found->findChild<QAbstractButton*>(QStringLiteral("option:") + id) : nullptr;
}

// The camera window's content (never its Camera 2 window's, which has no recording buttons).
CameraCorePreviewView* cameraWindowContent() {
  QWidget* window = cameraWindowNamed(QStringLiteral("CameraCore window"));
  return window ? window->findChild<CameraCorePreviewView*>() : nullptr;
}

int streamingCameras() {
  int streaming = 0;
  for (const auto& device : CameraDeviceRegistry::shared().devices())
    if (device->isStreaming()) ++streaming;
  return streaming;
}

bool cameraStreams(const QString& name) {
  const auto device = CameraDeviceRegistry::shared().device(QStringLiteral("synthetic:") + name);
  return device && device->isStreaming();
}

}  // namespace

class CameraSelectionDoorsSessionTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    plugSyntheticCamera(QStringLiteral("A"), QStringLiteral("1280x720@30"));
    plugSyntheticCamera(QStringLiteral("B"), QStringLiteral("640x480@30"));
    AppSettings::shared().setRecordingEngine(QStringLiteral("cameracore"));
    AppSettings::shared().setCameraCoreCodec(QStringLiteral("h264"));
    // The start-up steps that install the settings and the recording engines with their cards.
    StartupHooks hooks = makeStartupHooks();
    QVERIFY(hooks.installServices && hooks.prepareRecordingOutputAccess);
    hooks.installServices();
    hooks.prepareRecordingOutputAccess();
    // The doors of a running copy: its global hot keys and its actions on the session bus.
    QVERIFY(hooks.initializeHotkeys && hooks.updateAppShortcutParameters);
    hooks.initializeHotkeys();
    hooks.updateAppShortcutParameters();
  }
  void cleanupTestCase() {
    UserDefaults::synchronizeAll();
    m_home.reset();
  }

  void theRecordingTabChoosesTheCamerasTheWindowFilms() {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::multi);
    // The settings window's Recording tab, as the window makes it.
    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, settings));
    page->resize(900, 1200);
    page->show();
    QAbstractButton* optionB = nullptr;
    QTRY_VERIFY((optionB = cameraOption(page.get(), "camera1Column", QStringLiteral("synthetic:B"))));
    // The mode card beneath it leads to the default camera picker.
    auto* mode = page->findChild<CameraCoreModeCard*>();
    QVERIFY(mode);
    auto* changeDefault = mode->findChild<QAbstractButton*>(QStringLiteral("changeDefaultCamera"));
    QVERIFY(changeDefault && changeDefault->isVisible());
    changeDefault->click();
    QTRY_VERIFY(CameraCoreDefaultCameraPickerWindowController::current());
    CameraCoreDefaultCameraPickerWindowController::current()->close();
    // The tab makes its cards again as the settings change: the option is looked up again.
    QTRY_VERIFY((optionB = cameraOption(page.get(), "camera1Column", QStringLiteral("synthetic:B"))));
    optionB->click();
    QCOMPARE(settings.cameraCoreCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));

    // The camera window films B.
    LogCapture log;
    RecordingManager::shared().openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowContent(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 1: B")), 5000);
    QVERIFY(!log.contains(QStringLiteral("Using Camera 1: A")));
    // Its stage names the camera it films, not the first one connected.
    QTRY_COMPARE_WITH_TIMEOUT(stageLabel(cameraWindowContent()), QStringLiteral("B"), 15000);

    // Camera 2 chosen in the same card, with the window open in Multi: its window opens and the
    // running camera takes it (in Single, one camera is filmed, as the Mode card says).
    QAbstractButton* optionA = nullptr;
    QTRY_VERIFY((optionA = cameraOption(page.get(), "camera2Column", QStringLiteral("synthetic:A"))));
    optionA->click();
    QCOMPARE(settings.cameraCoreSecondaryCameraID(), std::optional<QString>(QStringLiteral("synthetic:A")));
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 2: A")), 5000);

    // A recording from the window's own buttons holds both cameras.
    CameraCorePreviewView* content = cameraWindowContent();
    content->startRecordingButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("✅ CameraCore: Recording started")), 15000);
    QTest::qWait(2500);
    QTRY_VERIFY_WITH_TIMEOUT(content->stopButton()->isVisible(), 15000);
    content->stopButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("✅ CameraCore: Recording stopped via stopCameraCoreRecording")),
                             30000);
    const QDir folder(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
    const QStringList movies = folder.entryList({QStringLiteral("CameraCore-*.mov")}, QDir::Files);
    QCOMPARE(movies.size(), 1);
    const QJsonArray streams = MediaTools::ffprobe(folder.filePath(movies.first())).value("streams").toArray();
    QStringList kinds;
    for (const QJsonValue& stream : streams) kinds << stream.toObject().value("codec_type").toString();
    QCOMPARE(kinds.count(QStringLiteral("video")), 2);
    QCOMPARE(streams.at(0).toObject().value("width").toInt(), 640);   // Camera 1: B
    QCOMPARE(streams.at(1).toObject().value("width").toInt(), 1280);  // Camera 2: A

    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    if (CameraCoreWindowHandle* window = RecordingManager::shared().cameraCoreWindowController()) window->orderOut();
  }

  // Choosing cameras with the camera window closed only stores them: in the Recording tab's card,
  // in the card's own window and in the default camera picker. The camera stays off until the
  // window opens again, and then films the camera last chosen, named on its stage.
  void aClosedCameraWindowLeavesTheCameraOffWhateverIsChosen() {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    RecordingManager& manager = RecordingManager::shared();
    manager.openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowContent(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(anyCameraStreams(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(stageLabel(cameraWindowContent()), QStringLiteral("A"), 5000);
    cameraWindowNamed(QStringLiteral("CameraCore window"))->close();
    QTRY_VERIFY_WITH_TIMEOUT(!anyCameraStreams(), 5000);

    LogCapture log;
    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, settings));
    page->resize(900, 1200);
    page->show();
    QAbstractButton* option = nullptr;
    QTRY_VERIFY((option = cameraOption(page.get(), "camera1Column", QStringLiteral("synthetic:B"))));
    option->click();
    QCOMPARE(settings.cameraCoreCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));

    // The card's own window (its card is made again as the settings change).
    SettingsCardWindows::installed()->showCard(QStringLiteral("cameraCoreCameraSelection"));
    QTRY_VERIFY_WITH_TIMEOUT(cameraCardOutside(page.get()), 5000);
    QWidget* cardWindow = cameraCardOutside(page.get())->window();
    QTRY_VERIFY((option = cardOption(cameraCardOutside(page.get()), "camera1Column", QStringLiteral("synthetic:A"))));
    option->click();
    QTRY_VERIFY((option = cardOption(cameraCardOutside(page.get()), "camera2Column", QStringLiteral("synthetic:B"))));
    option->click();
    QCOMPARE(settings.cameraCoreSecondaryCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));
    QTRY_VERIFY((option = cardOption(cameraCardOutside(page.get()), "camera2Column", QStringLiteral("none"))));
    option->click();
    QCOMPARE(settings.cameraCoreSecondaryCameraID(), std::optional<QString>());
    cardWindow->close();

    page->findChild<CameraCoreModeCard*>()->findChild<QAbstractButton*>(QStringLiteral("changeDefaultCamera"))->click();
    CameraCoreDefaultCameraPickerWindowController* picker = nullptr;
    QTRY_VERIFY((picker = CameraCoreDefaultCameraPickerWindowController::current()));
    auto* row = picker->view()->findChild<QAbstractButton*>(QStringLiteral("cameraRow:synthetic:B"));
    QVERIFY(row);
    row->click();
    QTRY_VERIFY(!CameraCoreDefaultCameraPickerWindowController::current());
    QCOMPARE(settings.cameraCoreCameraID(), std::optional<QString>(QStringLiteral("synthetic:B")));

    // Three seconds on, with the settings still open, nothing has switched the camera on.
    QTest::qWait(3000);
    QVERIFY(!anyCameraStreams());
    QVERIFY2(!log.contains(QStringLiteral("startRunning")), qPrintable(log.lines().join('\n')));

    manager.openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowContent(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 1: B")), 5000);
    QVERIFY(!log.contains(QStringLiteral("Using Camera 1: A")));
    QTRY_COMPARE_WITH_TIMEOUT(stageLabel(cameraWindowContent()), QStringLiteral("B"), 5000);
    cameraWindowNamed(QStringLiteral("CameraCore window"))->close();
    QTRY_VERIFY_WITH_TIMEOUT(!anyCameraStreams(), 5000);
  }

  // A camera another program holds: the window says so in place of the picture, and shows the
  // camera once it is free again.
  void aBusyCameraShowsWhyInPlaceOfThePicture() {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    RecordingManager::shared().openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    CameraCorePreviewView* content = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((content = cameraWindowContent()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(content->preview()->isVisible() && !content->preview()->latestImage().isNull(), 5000);

    cameraControls().value(QStringLiteral("B"))->busy = true;
    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, settings));
    page->show();
    QAbstractButton* option = nullptr;
    QTRY_VERIFY((option = cameraOption(page.get(), "camera1Column", QStringLiteral("synthetic:B"))));
    option->click();
    auto* title = content->noCameraNotice()->findChild<QLabel*>(QStringLiteral("cameraCoreNoticeTitle"));
    QTRY_VERIFY_WITH_TIMEOUT(content->noCameraNotice()->isVisible(), 15000);
    QCOMPARE(title->text(), QStringLiteral("Camera is in use by another app."));
    QVERIFY(!content->preview()->isVisible());
    // A grab shows the notice on the black stage, nothing of A's last (colourful) picture.
    QCOMPARE(colourfulPixels(content->noCameraNotice()->parentWidget()->grab().toImage()), 0);
    // No Start that could only fail.
    QVERIFY(!content->startRecordingButton()->isEnabled());

    // Another camera chosen meanwhile: it shows at once, and the busy one is not tried again.
    {
      LogCapture log;
      const int triesOfB = cameraControls().value(QStringLiteral("B"))->streamsStarted;
      QTRY_VERIFY((option = cameraOption(page.get(), "camera1Column", QStringLiteral("synthetic:A"))));
      option->click();
      QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("📹 CameraCore: Using Camera 1: A")), 15000);
      QTRY_VERIFY_WITH_TIMEOUT(content->preview()->isVisible() && !content->noCameraNotice()->isVisible(), 15000);
      QTRY_COMPARE_WITH_TIMEOUT(stageLabel(content), QStringLiteral("A"), 15000);
      QVERIFY(content->startRecordingButton()->isEnabled());
      QTest::qWait(2500);
      QCOMPARE(cameraControls().value(QStringLiteral("B"))->streamsStarted.load(), triesOfB);
      QVERIFY(cameraStreams(QStringLiteral("A")) && !cameraStreams(QStringLiteral("B")));
    }
    QTRY_VERIFY((option = cameraOption(page.get(), "camera1Column", QStringLiteral("synthetic:B"))));
    option->click();
    QTRY_VERIFY_WITH_TIMEOUT(content->noCameraNotice()->isVisible(), 15000);

    cameraControls().value(QStringLiteral("B"))->busy = false;
    QTRY_VERIFY_WITH_TIMEOUT(content->preview()->isVisible() && !content->noCameraNotice()->isVisible(), 5000);
    QVERIFY(content->startRecordingButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(stageLabel(content), QStringLiteral("B"), 15000);
    cameraWindowNamed(QStringLiteral("CameraCore window"))->close();
    QTRY_VERIFY_WITH_TIMEOUT(!anyCameraStreams(), 5000);
  }

  // Camera 2 unplugged while its window shows it: the window says it is disconnected in place of
  // its picture (as Camera 1's does), no other camera is filmed in its place, and the same camera
  // shows again once it is plugged back in.
  void aLostCamera2SaysSoAndComesBack() {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    settings.setCameraCoreSecondaryCameraID(QStringLiteral("synthetic:B"));
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::multi);
    RecordingManager::shared().openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QWidget* second = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((second = cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window"))), 5000);
    auto* camera2 = second->findChild<CameraCorePreviewView*>();
    QTRY_VERIFY_WITH_TIMEOUT(!camera2->preview()->latestImage().isNull() && camera2->preview()->isVisible(), 5000);

    CameraDeviceRegistry::shared().unplug(QStringLiteral("synthetic:B"));
    auto* title = camera2->noCameraNotice()->findChild<QLabel*>(QStringLiteral("cameraCoreNoticeTitle"));
    QTRY_VERIFY_WITH_TIMEOUT(camera2->noCameraNotice()->isVisible(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(title->text(), QStringLiteral("Camera disconnected."), 15000);
    QVERIFY(!camera2->preview()->isVisible());
    if (const QString dir = qEnvironmentVariable("QUILLORA_CAMERA_GRABS"); !dir.isEmpty())
      second->grab().save(dir + QStringLiteral("/camera2-disconnected.png"));
    QTest::qWait(500);
    QVERIFY(cameraStreams(QStringLiteral("A")));
    QCOMPARE(streamingCameras(), 1);

    plugSyntheticCamera(QStringLiteral("B"), QStringLiteral("640x480@30"));
    QTRY_VERIFY_WITH_TIMEOUT(cameraStreams(QStringLiteral("B")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(camera2->preview()->isVisible() && !camera2->noCameraNotice()->isVisible(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(stageLabel(camera2), QStringLiteral("B"), 15000);

    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    cameraWindowNamed(QStringLiteral("CameraCore window"))->close();
    QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 5000);
  }

  // A minimised camera window films nothing; every door that shows the window brings it back
  // from minimised and raised, and its camera with it. Camera 2 follows its own window the same
  // way, and Single films one camera whatever Camera 2 is set to.
  // Camera A alone, its window opened by the hot key's door and on screen.
  static void openOneCameraWindow(QWidget** window) {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    RecordingManager::shared().openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QTRY_VERIFY_WITH_TIMEOUT((*window = cameraWindowNamed(QStringLiteral("CameraCore window"))), 5000);
    QVERIFY(QTest::qWaitForWindowExposed(*window));
  }

  void aCameraIsOnOnlyWhileItsPictureIsOnScreen() {
    AppSettings& settings = AppSettings::shared();
    RecordingManager& manager = RecordingManager::shared();
    QWidget* window = nullptr;
    openOneCameraWindow(&window);
    if (QTest::currentTestFailed()) return;
    QTRY_COMPARE_WITH_TIMEOUT(streamingCameras(), 1, 5000);

    struct Door {
      const char* name;
      std::function<void()> open;
    };
    const std::vector<Door> doors{
        {"Shift+Super+R",
         [] { SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")}); }},
        {"the actions bus", [] { QVERIFY(callActionsBus(QStringLiteral("ToggleRecording"))); }},
        {"Open Capture Window",
         [&manager] { manager.openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow); }},
    };
    for (const Door& door : doors) {
      // The activation the last opening asked for, done: one the window manager took after the
      // minimise would bring the window back.
      QTRY_VERIFY2_WITH_TIMEOUT(window->isActiveWindow(),
                                qPrintable(QStringLiteral("%1: the window is %2 to the window manager, %3 to Qt; active: %4")
                                               .arg(QLatin1String(door.name), WindowManagerState::of(window),
                                                    window->isMinimized() ? QStringLiteral("minimised")
                                                                          : QStringLiteral("not minimised"),
                                                    SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}).trimmed() + QStringLiteral(" ours ") + QString::number(window->winId(), 16))),
                                15000);
      WindowManagerState::minimise(window);
      QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(window), QStringLiteral("Iconic"), 15000);
      QTRY_VERIFY2_WITH_TIMEOUT(streamingCameras() == 0,
                                qPrintable(QStringLiteral("%1: the window is %2 to the window manager, %3 to Qt")
                                               .arg(QLatin1String(door.name), WindowManagerState::of(window),
                                                    window->isMinimized() ? QStringLiteral("minimised")
                                                                          : QStringLiteral("not minimised"))),
                                15000);
      door.open();
      QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(window), QStringLiteral("Normal"), 15000);
      QVERIFY2(!window->isMinimized(), door.name);
      QTRY_VERIFY2_WITH_TIMEOUT(cameraStreams(QStringLiteral("A")) && streamingCameras() == 1, door.name, 15000);
      QVERIFY(!manager.isRecording());
    }

    // Single with a Camera 2 set: one camera, as the Mode card says.
    settings.setCameraCoreSecondaryCameraID(QStringLiteral("synthetic:B"));
    QTest::qWait(1000);
    QCOMPARE(streamingCameras(), 1);
    QVERIFY(!cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")));

    // Multi: Camera 2's window and its camera; closed, minimised or restored, its camera follows.
    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, settings));
    page->show();
    QTRY_VERIFY(page->findChild<CameraCoreModeCard*>());
    page->findChild<CameraCoreModeCard*>()->chooseMode(CameraCoreCaptureMode::multi);
    QWidget* second = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((second = cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window"))), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(cameraStreams(QStringLiteral("B")), 15000);
    QVERIFY(QTest::qWaitForWindowExposed(second));
    WindowManagerState::minimise(second);
    QTRY_VERIFY_WITH_TIMEOUT(!cameraStreams(QStringLiteral("B")), 15000);
    QVERIFY(cameraStreams(QStringLiteral("A")));
    manager.openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow);
    QTRY_VERIFY_WITH_TIMEOUT(!second->isMinimized() && cameraStreams(QStringLiteral("B")), 15000);
    // Camera 1 minimised ends the session both are filmed in: Camera 2's window goes down with it
    // instead of staying on screen frozen, and both come back together.
    WindowManagerState::minimise(window);
    QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(second), QStringLiteral("Iconic"), 15000);
    manager.openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized() && !second->isMinimized(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(cameraStreams(QStringLiteral("A")) && cameraStreams(QStringLiteral("B")), 15000);
    second->close();
    QTRY_VERIFY(!cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")));
    QTRY_VERIFY_WITH_TIMEOUT(!cameraStreams(QStringLiteral("B")), 15000);
    QVERIFY(cameraStreams(QStringLiteral("A")));

    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 5000);
  }

  // Closed and opened again by a door, the camera window is the one the keyboard types into (its
  // keys take pictures and start recordings), each time.
  void aCameraWindowOpenedAgainIsTheActiveOne() {
    for (int round = 0; round < 3; ++round) {
      QWidget* window = nullptr;
      openOneCameraWindow(&window);
      if (QTest::currentTestFailed()) return;
      QTRY_VERIFY2_WITH_TIMEOUT(window->isActiveWindow(),
                                qPrintable(QStringLiteral("round %1: opened again, the window is %2 to the window manager "
                                                          "(its active window: %3, ours: 0x%4), not active to Qt")
                                               .arg(round)
                                               .arg(WindowManagerState::of(window),
                                                    SessionTools::output(QStringLiteral("xprop"),
                                                                         {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
                                                        .section(QLatin1Char('#'), 1)
                                                        .trimmed(),
                                                    QString::number(window->winId(), 16))),
                                15000);
      window->close();
      QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 5000);
    }
  }

  // The user minimises the camera window the moment a door has brought it back, while the
  // interface thread is still busy and has not yet heard that the window is mapped again: the
  // minimise holds once the thread catches up, and the camera stays off.
  void aMinimiseRightAfterADoorRestoredTheWindowHolds() {
    RecordingManager& manager = RecordingManager::shared();
    QWidget* window = nullptr;
    openOneCameraWindow(&window);
    if (QTest::currentTestFailed()) return;
    const auto closeWindow = qScopeGuard([window] {
      window->close();
      QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 5000);
    });
    for (int round = 0; round < 3; ++round) {
      QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), 15000);
      WindowManagerState::minimise(window);
      QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized() && streamingCameras() == 0, 15000);
      // The door's own work runs; nothing the X server sends is handled yet.
      manager.openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow);
      QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
      const QString fault = WindowManagerState::userMinimisesTheMomentAfterTheDoor(window, round);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QTRY_VERIFY_WITH_TIMEOUT(window->isMinimized() && streamingCameras() == 0, 15000);
      manager.openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow);
      QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(window), QStringLiteral("Normal"), 15000);
      QTRY_VERIFY_WITH_TIMEOUT(cameraStreams(QStringLiteral("A")) && streamingCameras() == 1, 15000);
    }
  }

  // The window manager takes the camera window off the screen without minimising it, marking it
  // iconic all the same: the desktop shown, or another workspace than the one the user put the
  // window on. Back again, the window is there as it was, not minimised.
  void aWindowHiddenWithoutAMinimiseComesBackAsItWas_data() {
    QTest::addColumn<QStringList>("away");
    QTest::addColumn<QStringList>("back");
    QTest::newRow("the desktop shown") << QStringList{QStringLiteral("-k"), QStringLiteral("on")}
                                       << QStringList{QStringLiteral("-k"), QStringLiteral("off")};
    QTest::newRow("another workspace") << QStringList{QStringLiteral("-s"), QStringLiteral("1")}
                                       << QStringList{QStringLiteral("-s"), QStringLiteral("0")};
  }
  void aWindowHiddenWithoutAMinimiseComesBackAsItWas() {
    QFETCH(QStringList, away);
    QFETCH(QStringList, back);
    QWidget* window = nullptr;
    openOneCameraWindow(&window);
    if (QTest::currentTestFailed()) return;
    const auto wmctrl = [](const QStringList& arguments) { SessionTools::output(QStringLiteral("wmctrl"), arguments); };
    const auto closeWindow = qScopeGuard([window, wmctrl, back] {
      wmctrl(back);
      window->close();
      QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 5000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 1, 15000);
    // The window is on every workspace unless the user sends it to one.
    wmctrl({QStringLiteral("-i"), QStringLiteral("-r"), QString::number(window->winId()), QStringLiteral("-t"), QStringLiteral("0")});
    for (int round = 0; round < 2; ++round) {
      wmctrl(away);
      QTRY_VERIFY_WITH_TIMEOUT(!window->windowHandle()->isExposed(), 15000);
      QTest::qWait(1000);
      wmctrl(back);
      QTest::qWait(2000);
      QVERIFY2(WindowManagerState::of(window) == QStringLiteral("Normal") && !window->isMinimized(),
               qPrintable(QStringLiteral("round %1: back again the window is %2 to the window manager, %3 to Qt")
                              .arg(round)
                              .arg(WindowManagerState::of(window),
                                   window->isMinimized() ? QStringLiteral("minimised") : QStringLiteral("not minimised"))));
      QTRY_VERIFY_WITH_TIMEOUT(window->windowHandle()->isExposed() && cameraStreams(QStringLiteral("A")), 15000);
    }
  }

  // Multi with a Camera 2: its preview window opens beside the camera window, the user can close
  // it while the camera goes on, and Single closes it.
  void multiOpensTheCamera2WindowBesideTheCameraWindow() {
    AppSettings& settings = AppSettings::shared();
    settings.defaults().remove(QStringLiteral("CameraCoreSecondaryCaptureWindowFrame"));
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    settings.setCameraCoreSecondaryCameraID(QStringLiteral("synthetic:B"));
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    RecordingManager::shared().openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowContent(), 5000);
    QTest::qWait(500);
    QVERIFY(!cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")));

    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, settings));
    page->show();
    // The tab makes its cards again as the settings change: the mode card is looked up each time.
    const auto choose = [&page](CameraCoreCaptureMode chosen) {
      QTRY_VERIFY(page->findChild<CameraCoreModeCard*>());
      page->findChild<CameraCoreModeCard*>()->chooseMode(chosen);
    };
    choose(CameraCoreCaptureMode::multi);
    QWidget* second = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((second = cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window"))), 5000);
    QWidget* first = cameraWindowNamed(QStringLiteral("CameraCore window"));
    QVERIFY(first);
    QVERIFY2(!second->geometry().intersects(first->geometry()) && second->geometry().top() == first->geometry().top(),
             qPrintable(QStringLiteral("%1,%2 %3x%4 beside %5,%6 %7x%8")
                            .arg(second->x()).arg(second->y()).arg(second->width()).arg(second->height())
                            .arg(first->x()).arg(first->y()).arg(first->width()).arg(first->height())));
    auto* camera2 = second->findChild<CameraCorePreviewView*>();
    QTRY_VERIFY_WITH_TIMEOUT(!camera2->preview()->latestImage().isNull(), 5000);
    QCOMPARE(stageLabel(camera2), QStringLiteral("B"));

    // Closed by the user: gone, the camera window still films.
    second->close();
    QTRY_VERIFY(!cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")));
    QVERIFY(cameraWindowNamed(QStringLiteral("CameraCore window")));
    QVERIFY(anyCameraStreams());
    // Multi chosen again brings it back; Single closes it.
    choose(CameraCoreCaptureMode::single);
    choose(CameraCoreCaptureMode::multi);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")), 5000);
    choose(CameraCoreCaptureMode::single);
    QTRY_VERIFY(!cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")));

    // Closing the camera window closes Camera 2's too and turns both cameras off.
    choose(CameraCoreCaptureMode::multi);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")), 5000);
    cameraWindowNamed(QStringLiteral("CameraCore window"))->close();
    QTRY_VERIFY(!cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")));
    QTRY_VERIFY_WITH_TIMEOUT(!anyCameraStreams(), 5000);
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
  }

  // The camera window closed while it records and opened again while that recording is saved:
  // once it is saved, the window on screen still films its camera.
  void aWindowOpenedAgainWhileItsRecordingIsSavedKeepsItsCamera() {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    RecordingManager& manager = RecordingManager::shared();
    manager.openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QTRY_VERIFY_WITH_TIMEOUT(cameraWindowContent() && cameraStreams(QStringLiteral("A")), 5000);
    CameraCorePreviewView* content = cameraWindowContent();
    QTRY_VERIFY_WITH_TIMEOUT(content->startRecordingButton()->isVisible() && content->startRecordingButton()->isEnabled(), 5000);
    content->startRecordingButton()->click();
    CameraCoreController& camera = manager.cameraCoreWindowController()->cameraCoreController();
    QTRY_COMPARE_WITH_TIMEOUT(camera.state().kind, CameraCoreController::StateCase::recording, 5000);
    QTest::qWait(1000);
    cameraWindowNamed(QStringLiteral("CameraCore window"))->close();
    manager.openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow);
    QVERIFY(camera.state().kind != CameraCoreController::StateCase::idle);  // still being saved
    QTRY_COMPARE_WITH_TIMEOUT(camera.state().kind, CameraCoreController::StateCase::idle, 20000);
    QTest::qWait(500);
    QWidget* window = cameraWindowNamed(QStringLiteral("CameraCore window"));
    QVERIFY(window && window->isVisible() && !window->isMinimized());
    QTRY_VERIFY_WITH_TIMEOUT(cameraStreams(QStringLiteral("A")), 15000);
    QTest::qWait(1000);
    QVERIFY(cameraStreams(QStringLiteral("A")));
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 5000);
  }

  // Camera 2 chosen while the camera window is minimised: its window goes down beside it (no
  // picture on screen that cannot come), nothing streams, and both come back together.
  void aCamera2ChosenBesideAMinimisedWindowWaitsWithIt() {
    AppSettings& settings = AppSettings::shared();
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:A"));
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::multi);
    RecordingManager& manager = RecordingManager::shared();
    manager.openCameraCoreWindow(RecordingManager::RecordingSource::hotkey);
    QWidget* window = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((window = cameraWindowNamed(QStringLiteral("CameraCore window"))), 5000);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(cameraStreams(QStringLiteral("A")), 5000);
    WindowManagerState::minimise(window);
    QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(window), QStringLiteral("Iconic"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 15000);

    std::unique_ptr<QWidget> page(SettingsWindowView::tabContentFactory()(SettingsTab::recording, settings));
    page->show();
    QAbstractButton* option = nullptr;
    QTRY_VERIFY((option = cameraOption(page.get(), "camera2Column", QStringLiteral("synthetic:B"))));
    option->click();
    QWidget* second = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((second = cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window"))), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(WindowManagerState::of(second), QStringLiteral("Iconic"), 15000);
    QTest::qWait(500);
    QVERIFY(second->isMinimized());
    QCOMPARE(streamingCameras(), 0);

    manager.openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isMinimized() && !second->isMinimized(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(cameraStreams(QStringLiteral("A")) && cameraStreams(QStringLiteral("B")), 15000);
    settings.setCameraCoreCaptureMode(CameraCoreCaptureMode::single);
    settings.setCameraCoreSecondaryCameraID(std::nullopt);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(streamingCameras() == 0, 5000);
  }
};

QUILLORA_TEST_MAIN(CameraSelectionDoorsSessionTest)
#include "test_camera_selection_doors_session.moc"
