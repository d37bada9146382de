#pragma once

// A seeded random walk over the doors of the cameras, with the real start-up wiring and two
// synthetic cameras: after every step, a camera streams only while a window on screen shows it or
// a recording writes it, Camera 1's window on screen films the camera chosen for it, and its stage
// names that camera; while a screen or AppCore recording runs, the camera it lays in, the camera
// its bubble shows and the cameras that stream are the same one (or none). Engines and cameras are
// also chosen while a recording starts, runs or stops, by the camera cards, the camera picker, a
// preferences import and the bus. The walk tests run one walk or a table of them.
#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_hooks.h"
#include "app/startup_wiring.h"
#include "camera/engine/camera_headless_capture_service.h"
#include "camera_windows/pip/camera_overlay_capture_service.h"
#include "camera_windows/pip/camera_overlay_manager.h"
#include "camera_windows/views/camera_core_default_camera_picker.h"
#include "camera_windows/cards/camera_core_capture_cards.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera_windows/camera_core_window_session.h"
#include "camera/pipeline/views/camera_core_filtered_preview_view.h"
#include "camera_windows/views/camera_core_preview_view.h"
#include "camera_windows/views/camera_core_window_controller.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/camera_control/camera_core_controller.h"
#include "recording/camera_control/camera_core_window_handle.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings_window/window/settings_window_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>


#include "app/tests/camera_door_support.h"

namespace CameraDoorWalking {

using CameraDoors::callActionsBus;
using CameraDoors::cameraWindowNamed;
using CameraDoors::stageLabel;

// The steps of a walk: QUILLORA_DOOR_WALK_STEPS when set, else `fallback`.
inline int walkSteps(int fallback) {
  bool ok = false;
  const int wanted = qEnvironmentVariableIntValue("QUILLORA_DOOR_WALK_STEPS", &ok);
  return ok && wanted > 0 ? wanted : fallback;
}
// The walks of the fixed table are short, so that forty of them cost the suite a few minutes.
inline int tableWalkSteps() { return walkSteps(100); }

struct WalkCamera {
  QString name;
  std::shared_ptr<SyntheticCamera::Control> control = std::make_shared<SyntheticCamera::Control>();
  bool plugged = false;
  QString id() const { return QStringLiteral("synthetic:") + name; }
};

inline void plug(WalkCamera& camera) {
  SyntheticCamera::Description description{camera.id(), camera.name, {}};
  description.formats.push_back(*SyntheticCamera::parseFormat(QStringLiteral("640x480@30")));
  CameraDeviceRegistry::shared().plug(SyntheticCamera::make(description, camera.control));
  camera.plugged = true;
}

inline bool streams(const QString& id) {
  const auto device = CameraDeviceRegistry::shared().device(id);
  return device && device->isStreaming();
}

inline QWidget* primaryWindow() { return cameraWindowNamed(QStringLiteral("CameraCore window")); }
inline QWidget* secondaryWindow() { return cameraWindowNamed(QStringLiteral("CameraCore Camera 2 window")); }
inline bool onScreen(const QWidget* window) { return window && window->isVisible() && !window->isMinimized(); }


// The tray menu's item, as the menu is when it opens: triggered when it is offered.
inline bool triggerTrayItem(const QString& identifier) {
  QMenu* menu = MenuBarManager::shared().statusMenu();
  if (!menu) return false;
  MenuBarManager::shared().menuWillOpen(menu);
  for (QAction* action : menu->findChildren<QAction*>())
    if (action->objectName() == identifier && action->isVisible() && action->isEnabled()) {
      action->trigger();
      MenuBarManager::shared().menuDidClose(menu);
      return true;
    }
  MenuBarManager::shared().menuDidClose(menu);
  return false;
}

inline void runEvents(int ms) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  } while (timer.elapsed() < ms);
}



class CameraDoorWalk {
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  WalkCamera m_cameras[2] = {{QStringLiteral("A")}, {QStringLiteral("B")}};
  std::unique_ptr<QWidget> m_page;

  AppSettings& settings() { return AppSettings::shared(); }
  RecordingManager& manager() { return RecordingManager::shared(); }
  WalkCamera* camera(const std::optional<QString>& id) {
    for (WalkCamera& c : m_cameras)
      if (id && c.id() == *id) return &c;
    return nullptr;
  }
  bool available(const std::optional<QString>& id) {
    const WalkCamera* c = camera(id);
    return c && c->plugged && !c->control->busy;
  }
  CameraCoreController* controller() {
    CameraCoreWindowHandle* window = manager().cameraCoreWindowController();
    return window ? &window->cameraCoreController() : nullptr;
  }
  bool recordingOrEnding() {
    CameraCoreController* c = controller();
    return c && c->state().kind != CameraCoreController::StateCase::idle &&
           c->state().kind != CameraCoreController::StateCase::interrupted;
  }
  // A recording runs, or one asked for is not answered yet (handed to the engine, waiting for the
  // last one's save, or that save still under way).
  bool recordingOrPending() {
    return manager().isRecording() || manager().isStartAwaitingEngine() || manager().hasStartWaitingForStop() ||
           manager().isStopInProgress() || recordingOrEnding();
  }
  CameraCorePreviewView* primaryContent() {
    QWidget* window = primaryWindow();
    return window ? window->findChild<CameraCorePreviewView*>() : nullptr;
  }
  QAbstractButton* cardOption(const char* column, const QString& id) {
    auto* card = m_page->findChild<CameraCoreCaptureCard*>();
    QWidget* found = card ? card->findChild<QWidget*>(QString::fromLatin1(column)) : nullptr;
    return found ? found->findChild<QAbstractButton*>(QStringLiteral("option:") + id) : nullptr;
  }

  // What breaks the rule now, or nothing.
  QString violation() {
    const bool recording = recordingOrEnding();
    const std::optional<QString> camera1 = settings().cameraCoreCameraID();
    std::optional<QString> camera2 = settings().cameraCoreSecondaryCameraID();
    if (settings().cameraCoreCaptureModeCase() != CameraCoreCaptureMode::multi || camera2 == camera1) camera2.reset();
    const bool shows1 = onScreen(primaryWindow());
    const bool shows2 = onScreen(secondaryWindow());
    // The cameras the engine films as Camera 1 and Camera 2: a window on screen shows their
    // pictures (and names them), and a recording films the ones it started with, whatever was
    // chosen since. A choice of a camera that is not connected leaves the engine on what it had.
    QString filmed1, filmed2;
    if (auto* window = dynamic_cast<CameraCoreWindowController*>(manager().cameraCoreWindowController())) {
      const CameraCoreCaptureStatusSnapshot status = window->session().recorder().captureStatus();
      filmed1 = status.primaryCameraName.value_or(QString());
      filmed2 = status.secondaryCameraName.value_or(QString());
    }
    // The bubble's camera while the bubble is on screen, and the camera a screen recording lays in
    // while the engine's camera switch is on (a camera CameraCore records runs beside it).
    CameraOverlayManager& overlay = CameraOverlayManager::shared();
    const auto bubbleInput = overlay.isOverlayOnScreen() ? overlay.service().videoInput() : nullptr;
    const QString bubbleCamera = bubbleInput ? bubbleInput->localizedName() : QString();
    const QString engine = settings().recordingEngine();
    const bool screenEngine = engine == QLatin1String("sc");
    const bool bubbleEngine = screenEngine || engine == QLatin1String("appcore");
    const bool engineCameraOn = screenEngine ? settings().cameraEnabled() : bubbleEngine && settings().appCoreCameraEnabled();
    const MobilityCoreState screenState = manager().mobilityCoreState();
    const bool screenRecording = (manager().isRecording() && !recording) || screenState == MobilityCoreState::recording ||
                                 screenState == MobilityCoreState::paused;
    const auto insetInput =
        screenRecording && engineCameraOn ? CameraHeadlessCaptureService::shared().videoInput() : nullptr;
    const QString insetCamera = insetInput ? insetInput->localizedName() : QString();
    for (const WalkCamera& c : m_cameras) {
      if (!streams(c.id())) continue;
      const bool wanted = (c.name == filmed1 && (shows1 || recording)) || (c.name == filmed2 && (shows2 || recording)) ||
                          c.name == bubbleCamera || c.name == insetCamera;
      if (!wanted)
        return QStringLiteral("%1 streams with nothing showing or recording it (Camera 1 %2 filming '%3', window %4; "
                              "Camera 2 %5 filming '%6', window %7; recording %8; bubble '%9')")
            .arg(c.name, camera1.value_or(QStringLiteral("-")), filmed1,
                 shows1 ? QStringLiteral("on screen") : QStringLiteral("off"), camera2.value_or(QStringLiteral("-")),
                 filmed2, shows2 ? QStringLiteral("on screen") : QStringLiteral("off"))
            .arg(recording)
            .arg(bubbleCamera) +
               QStringLiteral(" (screen recording %1, %2 camera switch %3)")
                   .arg(screenRecording)
                   .arg(engine, engineCameraOn ? QStringLiteral("on") : QStringLiteral("off"));
    }
    // A screen or AppCore recording under way: the camera it lays in, the camera its bubble shows
    // and the cameras that stream are one and the same, or none at all (beside what a camera
    // window on screen shows).
    if (!recording && (screenState == MobilityCoreState::recording || screenState == MobilityCoreState::paused)) {
      CameraHeadlessCaptureService& headless = CameraHeadlessCaptureService::shared();
      const auto filmed = headless.isDeliveringFrames() ? headless.videoInput() : nullptr;
      const QString laidIn = filmed ? filmed->localizedName() : QString();
      const QString shown = bubbleInput && bubbleInput->isStreaming() ? bubbleCamera : QString();
      QStringList streaming, others;
      for (const WalkCamera& c : m_cameras) {
        if (!streams(c.id())) continue;
        streaming << c.name;
        if (c.name != laidIn && !(c.name == filmed1 && shows1) && !(c.name == filmed2 && shows2)) others << c.name;
      }
      if ((!shown.isEmpty() && shown != laidIn) || !others.isEmpty())
        return QStringLiteral("the recording lays in '%1', the bubble shows '%2', streaming: [%3] (%4 camera switch %5)")
            .arg(laidIn, shown, streaming.join(QStringLiteral(", ")), engine,
                 engineCameraOn ? QStringLiteral("on") : QStringLiteral("off"));
    }
    if (shows1 && !recording && available(camera1)) {
      if (!streams(*camera1)) return QStringLiteral("Camera 1 (%1) is shown and free but does not stream").arg(*camera1);
      const QString label = stageLabel(primaryContent());
      if (label != camera(camera1)->name) return QStringLiteral("the stage names '%1', Camera 1 is %2").arg(label, *camera1);
    }
    // The bubble is the current engine's, with its switch on, and films its chosen camera, never
    // another one; the camera engine has none.
    if (overlay.isOverlayVisible() && !engineCameraOn)
      return QStringLiteral("the bubble is shown, the engine %1 has %2").arg(engine, bubbleEngine ? QStringLiteral("its camera off") : QStringLiteral("no bubble"));
    if (!bubbleCamera.isEmpty()) {
      const QString chosen = screenEngine ? settings().selectedCameraDeviceID() : settings().appCoreCameraDeviceID();
      if (!chosen.isEmpty() && camera(chosen) && bubbleCamera != camera(chosen)->name)
        return QStringLiteral("the bubble films %1, the engine's camera is %2").arg(bubbleCamera, chosen);
    }
    // A Camera 2 window on screen shows a live picture, never a frozen one.
    if (shows2 && !recording && available(camera1) && available(camera2) && !streams(*camera2))
      return QStringLiteral("Camera 2 (%1) is shown and free but does not stream (Camera 1 window %2)")
          .arg(*camera2, shows1 ? QStringLiteral("on screen") : QStringLiteral("off"));
    return {};
  }

  QString chooseOnEngineCard(const QString& id) { return CameraDoors::chooseOnEngineCard(m_page.get(), id); }
  QString importCameras(const QString& id) {
    return QStringLiteral("import: cameras ") + id + (CameraDoors::importCameraChoices(id) ? QString() : QStringLiteral(" (not read)"));
  }
  QString pickInPicker(const QString& id) {
    CameraCoreDefaultCameraPickerWindowController::show(CameraCoreDefaultCameraPickerReason::changeDefault);
    auto* picker = CameraCoreDefaultCameraPickerWindowController::current();
    if (!picker) return QStringLiteral("picker (not shown)");
    picker->pick(id);
    return QStringLiteral("picker: Camera 1 ") + id;
  }

  // The rule holds within two seconds of a step (streams stop and start on queues of their own):
  // empty, else what broke it after which doors.
  QStringList m_trail;  // the doors taken so far, for a failure's story
  QString check(int step, const QString& door) {
    QElapsedTimer waited;
    waited.start();
    QString broken;
    while (!(broken = violation()).isEmpty() && waited.elapsed() < 2000) runEvents(20);
    if (broken.isEmpty()) return {};
    return QStringLiteral("step %1 (%2): %3\nafter: %4")
        .arg(step)
        .arg(door, broken, m_trail.mid(std::max<qsizetype>(0, m_trail.size() - 12)).join(QStringLiteral(" → ")));
  }

 public:
  // The application as it starts, with the two cameras plugged and the camera engine chosen.
  void setUp() {
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    for (WalkCamera& c : m_cameras) plug(c);
    settings().setRecordingEngine(QStringLiteral("cameracore"));
    settings().setCameraCoreCodec(QStringLiteral("h264"));
    settings().setCameraCoreAudioEnabled(false);
    settings().setCameraCoreCameraID(m_cameras[0].id());
    // The other engines' bubble shows the camera once their camera is switched on.
    settings().setSelectedCameraDeviceID(m_cameras[1].id());
    settings().setAppCoreCameraDeviceID(m_cameras[0].id());
    settings().setCameraPreviewEnabled(true);
    settings().setRecordMicrophone(false);
    settings().setAppCoreMicrophoneEnabled(false);
    m_page = CameraDoors::startWithRecordingTab(QSize(900, 1200));
  }
  void tearDown() {
    if (auto* picker = CameraCoreDefaultCameraPickerWindowController::current()) picker->close();
    if (QWidget* window = primaryWindow()) window->close();
    runEvents(500);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_page.reset();
    UserDefaults::synchronizeAll();
    m_home.reset();
  }

  // Leaves nothing of the last walk behind: no recording or start, no camera window, both cameras
  // plugged and free, the movies folder in its place and the camera engine chosen.
  void settle() {
    (void)QTest::qWaitFor([this] { return !manager().isStartPending() && !manager().isStopInProgress(); }, 20000);
    if (manager().isRecording()) manager().stopRecording();
    (void)QTest::qWaitFor([this] { return !recordingOrPending(); }, 20000);
    if (QWidget* window = primaryWindow()) window->close();
    if (auto* picker = CameraCoreDefaultCameraPickerWindowController::current()) picker->close();
    (void)QTest::qWaitFor([] { return !primaryWindow() && !secondaryWindow(); }, 2000);
    for (WalkCamera& c : m_cameras) {
      c.control->busy = false;
      if (!c.plugged) plug(c);
    }
    settings().setRecordingEngine(QStringLiteral("cameracore"));
    runEvents(300);
    m_trail.clear();
  }

  // One walk of `steps` doors drawn from `seed`: empty when the rule held after every step, else
  // the story of the step that broke it.
  QString walk(quint32 seed, int steps) {
    qInfo("door walk: seed %u, %d steps (QUILLORA_DOOR_WALK_SEED=%u replays it)", seed, steps, seed);
    settle();
    QRandomGenerator random(seed);
    const auto pick = [&random](int n) { return int(random.bounded(n)); };

    using Step = std::function<QString()>;  // does one thing, says what
    const std::vector<std::pair<int, Step>> doors{
        {6, [] {
           SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
           return QStringLiteral("Shift+Super+R");
         }},
        {3, [] {
           callActionsBus(QStringLiteral("ToggleRecording"));
           return QStringLiteral("bus ToggleRecording");
         }},
        {5, [this] {
           manager().openCameraCoreWindow(RecordingManager::RecordingSource::showCaptureWindow);
           return QStringLiteral("Open Capture Window");
         }},
        {4, [] {
           if (QWidget* window = primaryWindow()) window->close();
           return QStringLiteral("close the camera window");
         }},
        {3, [] {
           if (QWidget* window = secondaryWindow()) window->close();
           return QStringLiteral("close the Camera 2 window");
         }},
        {5, [&pick] {
           QWidget* window = pick(3) == 0 ? secondaryWindow() : primaryWindow();
           if (!onScreen(window)) return QStringLiteral("minimise (nothing on screen)");
           SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window->winId())});
           (void)QTest::qWaitFor([window] { return window->isMinimized(); }, 2000);
           return QStringLiteral("minimise ") + window->findChild<QWidget*>(QStringLiteral("immersiveTitleBar"))->accessibleName();
         }},
        {5, [this, &pick] {
           const QString id = m_cameras[pick(2)].id();
           if (QAbstractButton* option = cardOption("camera1Column", id)) option->click();
           return QStringLiteral("card: Camera 1 ") + id;
         }},
        {4, [this, &pick] {
           const int which = pick(3);
           const QString id = which == 2 ? QStringLiteral("none") : m_cameras[which].id();
           if (QAbstractButton* option = cardOption("camera2Column", id)) option->click();
           return QStringLiteral("card: Camera 2 ") + id;
         }},
        {4, [this, &pick] {
           const bool multi = pick(2) == 0;
           if (auto* mode = m_page->findChild<CameraCoreModeCard*>())
             mode->chooseMode(multi ? CameraCoreCaptureMode::multi : CameraCoreCaptureMode::single);
           return multi ? QStringLiteral("Multi") : QStringLiteral("Single");
         }},
        {3, [this] {
           CameraCorePreviewView* content = primaryContent();
           if (!content || !onScreen(primaryWindow()) || !content->startRecordingButton()->isVisible() ||
               !content->startRecordingButton()->isEnabled())
             return QStringLiteral("Start (not offered)");
           content->startRecordingButton()->click();
           (void)QTest::qWaitFor([this] { return recordingOrEnding(); }, 5000);
           return QStringLiteral("Start Recording");
         }},
        {3, [this] {
           CameraCorePreviewView* content = primaryContent();
           if (!content || !content->stopButton()->isVisible()) return QStringLiteral("Stop (not offered)");
           content->stopButton()->click();
           (void)QTest::qWaitFor([this] { return !recordingOrEnding(); }, 20000);
           return QStringLiteral("Stop");
         }},
        {4, [this, &pick] {
           static const char* engines[] = {"cameracore", "sc", "appcore"};
           const QString engine = QString::fromLatin1(engines[pick(3)]);
           // The engine changes only with its windows closed and nothing recording, as it says.
           if (manager().isRecording()) return QStringLiteral("bus: engine ") + engine + QStringLiteral(" (recording)");
           if (QWidget* window = primaryWindow()) window->close();
           (void)QTest::qWaitFor([] { return !primaryWindow() && !secondaryWindow(); }, 2000);
           callActionsBus(QStringLiteral("SetRecordingEngine"), {engine});
           return QStringLiteral("close, bus: engine ") + engine;
         }},
        // An engine chosen while a recording starts or stops, without closing anything first: the
        // start or stop is under way for the first 0-0.4 s.
        {4, [this, &pick] {
           static const char* engines[] = {"cameracore", "sc", "appcore"};
           const QString engine = QString::fromLatin1(engines[pick(3)]);
           const bool bus = pick(2) == 0;
           const int delay = pick(400);
           const bool wasRecording = manager().isRecording();
           if (bus) callActionsBus(QStringLiteral("ToggleRecording"));
           else SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
           runEvents(delay);
           callActionsBus(QStringLiteral("SetRecordingEngine"), {engine});
           return QStringLiteral("%1 (%2), %3 ms later bus: engine %4")
               .arg(bus ? QStringLiteral("bus ToggleRecording") : QStringLiteral("Shift+Super+R"),
                    wasRecording ? QStringLiteral("a stop") : QStringLiteral("a start"))
               .arg(delay)
               .arg(engine);
         }},
        // A start asked for while the last recording is being saved waits for that save; an engine
        // or a camera chosen meanwhile would change what it films.
        {2, [this, &pick] {
           if (!manager().isRecording()) return QStringLiteral("stop, start, change (nothing recording)");
           static const char* engines[] = {"cameracore", "sc", "appcore"};
           const QString engine = QString::fromLatin1(engines[pick(3)]);
           const bool camera = pick(2) == 0;
           const QString id = m_cameras[pick(2)].id();
           SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
           runEvents(pick(150));
           SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
           runEvents(pick(300));
           if (!camera) callActionsBus(QStringLiteral("SetRecordingEngine"), {engine});
           else if (QAbstractButton* option = cardOption("camera1Column", id)) option->click();
           return QStringLiteral("Shift+Super+R twice, then ") +
                  (camera ? QStringLiteral("card: Camera 1 ") + id : QStringLiteral("bus: engine ") + engine);
         }},
        {3, [] {
           SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+c")});
           runEvents(300);
           return QStringLiteral("Shift+Super+C (bubble)");
         }},
        {3, [] {
           return triggerTrayItem(QStringLiteral("CameraCoreOpenCaptureWindowItem"))
                      ? QStringLiteral("tray: Open Capture Window")
                      : QStringLiteral("tray: Open Capture Window (not offered)");
         }},
        {2, [this, &pick] { return pickInPicker(m_cameras[pick(2)].id()); }},
        {4, [this, &pick] { return chooseOnEngineCard(m_cameras[pick(2)].id()); }},
        {2, [this, &pick] { return importCameras(m_cameras[pick(2)].id()); }},
        // A camera chosen (or switched) while a recording starts or runs: by the engine's card, the
        // camera picker, an import or the bus, up to two seconds after the recording was asked for.
        {4, [this, &pick] {
           const bool running = manager().isRecording();
           if (!running)
             SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
           const int delay = pick(2000);
           runEvents(delay);
           const QString id = m_cameras[pick(2)].id();
           QString door;
           switch (pick(4)) {
             case 0: door = chooseOnEngineCard(id); break;
             case 1: door = pickInPicker(id); break;
             case 2: door = importCameras(id); break;
             default:
               callActionsBus(QStringLiteral("ToggleCamera"));
               door = QStringLiteral("bus ToggleCamera");
           }
           return QStringLiteral("%1, %2 ms later %3")
               .arg(running ? QStringLiteral("recording") : QStringLiteral("Shift+Super+R"))
               .arg(delay)
               .arg(door);
         }},
        {2, [this] {
           // A start that fails: the movies folder is a file for the moment of the start. A start
           // still pending would be the one to meet it, so its answer is waited for first.
           (void)QTest::qWaitFor([this] { return !recordingOrPending(); }, 20000);
           if (recordingOrPending()) return QStringLiteral("failed start (recording)");
           const QString videos = StandardFolders::movies();
           const QString aside = videos + QStringLiteral(".aside");
           QDir().mkpath(videos);
           if (!QDir().rename(videos, aside)) return QStringLiteral("failed start (no folder to move)");
           QFile blocker(videos);
           (void)blocker.open(QIODevice::WriteOnly);
           blocker.close();
           QString how = QStringLiteral("Shift+Super+R");
           CameraCorePreviewView* content = primaryContent();
           if (content && onScreen(primaryWindow()) && content->startRecordingButton()->isVisible() &&
               content->startRecordingButton()->isEnabled()) {
             how = QStringLiteral("Start Recording");
             content->startRecordingButton()->click();
           } else {
             SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
           }
           runEvents(1500);
           (void)QTest::qWaitFor([this] { return !manager().isStartAwaitingEngine() && !manager().hasStartWaitingForStop(); },
                                 10000);
           const bool failed = !recordingOrPending();
           QFile::remove(videos);
           QDir().rename(aside, videos);
           return QStringLiteral("failed start by ") + how + (failed ? QString() : QStringLiteral(" (it started)"));
         }},
        {3, [this, &pick] {
           WalkCamera& c = m_cameras[pick(2)];
           c.control->busy = !c.control->busy;
           return QStringLiteral("%1 %2").arg(c.name, c.control->busy ? QStringLiteral("made busy") : QStringLiteral("freed"));
         }},
        {3, [this, &pick] {
           WalkCamera& c = m_cameras[pick(2)];
           if (c.plugged) {
             CameraDeviceRegistry::shared().unplug(c.id());
             c.plugged = false;
             return c.name + QStringLiteral(" removed");
           }
           plug(c);
           return c.name + QStringLiteral(" returned");
         }},
    };
    int total = 0;
    for (const auto& door : doors) total += door.first;
    QMap<QString, int> taken;
    for (int step = 1; step <= steps; ++step) {
      int roll = pick(total);
      std::size_t index = 0;
      while (roll >= doors[index].first) roll -= doors[index++].first;
      const QString door = doors[index].second();
      ++taken[door];
      m_trail << door;
      runEvents(30);
      if (const QString broken = check(step, door); !broken.isEmpty()) return broken;
      if (CameraOverlayManager::shared().isOverlayOnScreen()) ++taken[QStringLiteral("(after: bubble on screen)")];
      if (manager().isRecording()) ++taken[QStringLiteral("(after: recording)")];
    }
    QStringList summary;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) summary << QStringLiteral("%1 ×%2").arg(it.key()).arg(it.value());
    qInfo("door walk: %s", qPrintable(summary.join(QStringLiteral(", "))));
    return {};
  }
};

}  // namespace CameraDoorWalking
