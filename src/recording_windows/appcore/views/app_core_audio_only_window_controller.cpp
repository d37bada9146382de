#include "recording_windows/appcore/views/app_core_audio_only_window_controller.h"

#include "ui/windows/views/frameless_resize_edges.h"

#include "ui/windows/views/window_stays_on_top.h"
#include "colour_vision/colour_vision_mapping.h"
#include "platform/foundation/alert_presenter.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "recording/appcore/app_core_audio_input_monitor.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording_windows/appcore/views/app_core_audio_only_waveform_view.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_chrome.h"
#include "recording/engine/core/mobility_core_permissions.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_manager_environment.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "settings/store/system_colors.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/window_placement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QString audioOnlyElapsedMs(const QElapsedTimer& timer) {
  return QString::asprintf("%.2f", double(timer.nsecsElapsed()) / 1e6) + QStringLiteral("ms");
}

}  // namespace

AppCoreAudioOnlyWindow::AppCoreAudioOnlyWindow(AppCoreAudioOnlyWindowController& controller)
    : QWidget(nullptr), m_controller(controller) {
  setObjectName(QStringLiteral("appCoreAudioOnlyWindow"));
  setWindowTitle(QString());
  setMouseTracking(true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  // Its black surface (below) is the same in every theme: the title bar and the controls on it
  // take the theme's dark colours.
  ThemedRoot::keepDarkScheme(this);
}

void AppCoreAudioOnlyWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_controller.windowShouldClose();
}

void AppCoreAudioOnlyWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, int(0.92 * 255)));
}

Qt::Edges AppCoreAudioOnlyWindow::edgesAt(const QPoint& point) const {
  return FramelessResizeEdges::at(this, point, kResizeMargin);
}

void AppCoreAudioOnlyWindow::mousePressEvent(QMouseEvent* event) {
  if (FramelessResizeEdges::startOnPress(this, event, kResizeMargin)) return;
  QWidget::mousePressEvent(event);
}

void AppCoreAudioOnlyWindow::mouseMoveEvent(QMouseEvent* event) {
  const Qt::Edges edges = edgesAt(event->position().toPoint());
  const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
  const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
  if (horizontal && vertical) {
    const bool falling = (edges & Qt::LeftEdge) == (edges & Qt::TopEdge ? Qt::LeftEdge : Qt::Edges());
    setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
  } else if (horizontal) {
    setCursor(Qt::SizeHorCursor);
  } else if (vertical) {
    setCursor(Qt::SizeVerCursor);
  } else {
    unsetCursor();
  }
  QWidget::mouseMoveEvent(event);
}

AppCoreAudioOnlyWindowController::Services AppCoreAudioOnlyWindowController::standardServices() {
  Services services;
  services.isRecording = [] {
    const RecordingManager& recording = RecordingManager::shared();
    return recording.isRecording() || recording.hasStartUnderWay();
  };
  services.isStopping = [] {
    const RecordingManager& recording = RecordingManager::shared();
    return recording.isStopUnderWay() && !recording.hasStartWaitingForStop();
  };
  services.isAudioOnlyCapture = [] { return isAppCoreAudioOnlyCapture(AppSettings::shared()); };
  services.stopRecording = [] { RecordingManager::shared().stopRecording(); };
  services.startEngineRecording = [] { RecordingManager::shared().startEngineRecording(); };
  // Through the manager, as the hot key and the tray go: a press while the start is still under
  // way (the window shows the recording before its engine answers) is held for it, not dropped,
  // and a held pause reads as paused, so the next press lets it go.
  services.pauseOrResumeEngine = [](bool paused) {
    RecordingManager& recording = RecordingManager::shared();
    if (paused || recording.isPauseHeld()) recording.resumeRecording();
    else recording.pauseRecording();
  };
  services.ensureMicAuthorized = [](std::function<void(bool)> done) {
    MobilityCorePermissions::ensureMicAuthorized(true, std::move(done));
  };
  return services;
}

AppCoreAudioOnlyWindowController::AppCoreAudioOnlyWindowController(AppCoreAudioWaveformModel& model,
                                                                   AppCoreAudioInputMonitor& monitor, Services services,
                                                                   QObject* parent)
    : QObject(parent), m_model(model), m_monitor(monitor), m_services(std::move(services)) {
  m_session.setController(this, [this](bool pinned) { updatePinState(pinned); });
  m_window = new AppCoreAudioOnlyWindow(*this);
  AppCoreAudioOnlyWaveformView::Actions actions{[this] { togglePauseResume(); }, [this] { stop(); },
                                                [this] { record(); }, [this] { recordAgain(); }};
  m_view = new AppCoreAudioOnlyWaveformView(m_model, colorblindAdjustedColor(SystemColors::blue()), actions);
  m_chrome = new AppCoreAudioOnlyWindowChrome(m_session, m_view, kMinWidth, kMinHeight, m_window);
  auto* stack = new QVBoxLayout(m_window);
  stack->setContentsMargins(AppCoreAudioOnlyWindow::kResizeMargin, AppCoreAudioOnlyWindow::kResizeMargin,
                            AppCoreAudioOnlyWindow::kResizeMargin, AppCoreAudioOnlyWindow::kResizeMargin);
  stack->addWidget(m_chrome);
  applyImmersiveWindowStyle(m_window);
  m_window->setMinimumSize(kMinWidth, kMinHeight);
  m_window->resize(kWidth, kHeight);
  applyPinnedBehaviour();
}

AppCoreAudioOnlyWindowController::~AppCoreAudioOnlyWindowController() { delete m_window.data(); }

AppCoreAudioOnlyWindowController& AppCoreAudioOnlyWindowController::shared() {
  static auto* controller = new AppCoreAudioOnlyWindowController(
      AppCoreAudioWaveformModel::shared(), AppCoreAudioInputMonitor::shared(), standardServices());
  return *controller;
}

void AppCoreAudioOnlyWindowController::showWindow() {
  presentWindow();
  if (m_services.isRecording && m_services.isRecording()) return;
  if (m_model.finalizedURL()) return;
  QPointer<AppCoreAudioOnlyWindowController> self(this);
  auto answered = [self](bool granted) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, granted] {
          if (!self) return;
          if (!granted) return self->showMicrophonePermissionAlert();
          // The answer may come after Record was pressed: the monitor's start would clear the
          // recording from the window while the engine records.
          if (self->m_services.isRecording && self->m_services.isRecording()) return;
          if (self->m_model.isActive() || self->m_model.finalizedURL()) return;
          if (!self->m_monitor.isRunning()) {
            self->m_monitor.stop();
            self->m_monitor.start();
          }
        },
        Qt::QueuedConnection);
  };
  if (m_services.ensureMicAuthorized) m_services.ensureMicAuthorized(answered);
  else answered(true);
}

void AppCoreAudioOnlyWindowController::presentWindow() {
  applyPinnedBehaviour();
  if (!m_window->isVisible()) {
    WindowPlacement::centreOnScreen(m_window);
  }
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

void AppCoreAudioOnlyWindowController::updatePinState(bool pinned) {
  m_session.setWindowPinned(pinned);
  applyPinnedBehaviour();
  if (pinned && m_window->isVisible()) m_window->raise();
  postOwnWindowsVisibilityChanged();
}

void AppCoreAudioOnlyWindowController::applyPinnedBehaviour() {
  const bool pinned = m_session.isWindowPinned();
  if (bool(m_window->windowFlags() & Qt::WindowStaysOnTopHint) != pinned) applyWindowStaysOnTop(m_window, pinned);
}

void AppCoreAudioOnlyWindowController::closeWindow() {
  m_window->hide();
  postOwnWindowsVisibilityChanged();
  QMetaObject::invokeMethod(this, [this] { performCloseTeardown(); }, Qt::QueuedConnection);
}

void AppCoreAudioOnlyWindowController::windowShouldClose() {
  QElapsedTimer timer;
  timer.start();
  m_window->hide();
  qlog(QStringLiteral("🎙️ AppCoreAudioOnly: window hidden in ") + audioOnlyElapsedMs(timer));
  postOwnWindowsVisibilityChanged();
  QMetaObject::invokeMethod(this, [this] { performCloseTeardown(); }, Qt::QueuedConnection);
}

void AppCoreAudioOnlyWindowController::performCloseTeardown() {
  if (m_isPerformingCloseTeardown) return;
  m_isPerformingCloseTeardown = true;
  QElapsedTimer timer;
  timer.start();
  if (m_services.isAudioOnlyCapture && m_services.isAudioOnlyCapture() && m_services.isRecording &&
      m_services.isRecording() && !(m_services.isStopping && m_services.isStopping()) && m_services.stopRecording)
    m_services.stopRecording();
  m_monitor.stop();
  m_model.reset();
  qlog(QStringLiteral("🎙️ AppCoreAudioOnly: close teardown finished in ") + audioOnlyElapsedMs(timer));
  m_isPerformingCloseTeardown = false;
}

void AppCoreAudioOnlyWindowController::togglePauseResume() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (m_services.pauseOrResumeEngine) m_services.pauseOrResumeEngine(m_model.isPaused());
      },
      Qt::QueuedConnection);
}

void AppCoreAudioOnlyWindowController::stop() {
  if (m_services.stopRecording) m_services.stopRecording();
}

void AppCoreAudioOnlyWindowController::record() {
  if (m_services.isRecording && m_services.isRecording()) return;
  m_monitor.stop();  // the engine opens the microphone itself
  if (m_services.startEngineRecording) m_services.startEngineRecording();
}

void AppCoreAudioOnlyWindowController::recordAgain() {
  m_monitor.stop();
  m_model.reset();
  m_monitor.start();
}

void AppCoreAudioOnlyWindowController::installRecordingHooks(RecordingManagerEnvironment& env) {
  env.showAudioOnlyWindow = [] { shared().showWindow(); };
  env.beginAudioOnlyRecordingFromWindow = [] { shared().presentWindow(); };
  env.closeAudioOnlyWindow = [] { shared().closeWindow(); };
  env.recordingFilesDiscarded = [](const QList<QUrl>& files) { shared().recordingFilesDiscarded(files); };
}

void AppCoreAudioOnlyWindowController::recordingFilesDiscarded(const QList<QUrl>& files) {
  if (m_model.isActive() || !m_model.finalizedURL() || !files.contains(*m_model.finalizedURL())) return;
  if (m_window && m_window->isVisible()) recordAgain();
  else m_model.reset();
}

void AppCoreAudioOnlyWindowController::showMicrophonePermissionAlert() {
  if (m_services.showMicrophonePermissionAlert) return m_services.showMicrophonePermissionAlert();
  AlertRequest alert;
  alert.style = AlertRequest::Style::informational;
  alert.title = QStringLiteral("Microphone Permission Required");
  alert.message = QStringLiteral(
      "Enable microphone access for Quillora in your desktop's privacy settings to use Audio Only capture.");
  alert.buttons = {QStringLiteral("Open Settings"), QStringLiteral("Cancel")};
  AlertPresenter::current().present(alert, [](int button) {
    // This desktop has no microphone privacy page to open.
    if (button == 0) qlog(QStringLiteral("🎙️ AppCoreAudioOnly: Open Settings skipped — no microphone privacy settings page on this desktop"));
  });
}

void AppCoreAudioOnlyWindowController::postOwnWindowsVisibilityChanged() {
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
}
