#include "camera_windows/views/camera_core_window_controller.h"

#include "camera_windows/views/camera_core_default_camera_picker.h"

#include "colour_vision/colour_vision_mapping.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera_windows/documents/camera_core_document_options_window.h"
#include "camera_windows/documents/camera_core_document_side_panel.h"
#include "camera/model/camera_core_sound_manager.h"
#include "settings/store/system_colors.h"

#include "ui/windows/views/frameless_resize_edges.h"

#include "recording/camera_control/camera_core_controller.h"
#include "camera_windows/camera_core_window_session.h"
#include "camera_windows/views/camera_core_preview_view.h"
#include "camera_windows/views/camera_core_window_chrome.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/desktop/window_bring_forward.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/immersive_window_style.h"
#include "ui/windows/views/window_stays_on_top.h"
#include "ui/windows/views/window_placement.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr double kCameraFinalizeTimeoutSeconds = 15.0;
constexpr int kCameraWindowAnnounceDelayMs = 400;
constexpr int kCameraWindowFrameSaveDelayMs = 300;

QString cameraWindowFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// ---- the window ---------------------------------------------------------------------------------

CameraCoreWindow::CameraCoreWindow(CameraCoreWindowController& controller) : QWidget(nullptr), m_controller(controller) {
  setObjectName(QStringLiteral("cameraCoreWindow"));
  setWindowTitle(QString());
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void CameraCoreWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  m_controller.windowShouldClose();
}

void CameraCoreWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (isVisible()) m_controller.windowFrameChanged();
}

void CameraCoreWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) m_controller.windowFrameChanged();
}

void CameraCoreWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) m_controller.windowDidBecomeKey();
  // Minimised or restored (by the window manager, or by one of our doors).
  if (event->type() == QEvent::WindowStateChange) m_controller.windowOnScreenChanged();
}

void CameraCoreWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Taken off the screen while we hold it restored: a minimise the toolkit did not report (the
  // user's, right after one of our doors restored the window) is taken as the window manager
  // says, so the camera goes off with its picture.
  WindowBringForward::followMinimise(this);
  // Our own windows never appear in a capture.
  if (!m_excludedWindowId) {
    m_excludedWindowId = quint32(winId());
    CaptureExclusionRegistry::shared().registerWindow(m_excludedWindowId);
  }
}

void CameraCoreWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_controller.windowOnScreenChanged();
  if (m_excludedWindowId && !event->spontaneous()) {
    CaptureExclusionRegistry::shared().unregisterWindow(m_excludedWindowId);
    m_excludedWindowId = 0;
  }
}

void CameraCoreWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

Qt::Edges CameraCoreWindow::edgesAt(const QPoint& point) const {
  return FramelessResizeEdges::at(this, point, kResizeMargin);
}

void CameraCoreWindow::mousePressEvent(QMouseEvent* event) {
  if (FramelessResizeEdges::startOnPress(this, event, kResizeMargin)) return;
  QWidget::mousePressEvent(event);
}

// ---- the controller -----------------------------------------------------------------------------

CameraCoreWindowController::CameraCoreWindowController(CameraCoreWindowRole role,
                                                       std::shared_ptr<CameraCoreController> cameraCoreController,
                                                       std::shared_ptr<CameraCoreEngineRecorder> recorder,
                                                       RecordingManager* recordingManager, AppSettings* settings)
    : m_session(std::make_unique<CameraCoreWindowSession>(role, std::move(cameraCoreController), std::move(recorder),
                                                          settings)),
      m_recordingManager(recordingManager ? recordingManager : &RecordingManager::shared()) {
  m_window = new CameraCoreWindow(*this);
  applyImmersiveWindowStyle(m_window);
  const bool secondary = role == CameraCoreWindowRole::secondary;
  // The minimum is set once the window is placed: set first, it would silently widen a stored
  // frame that then never gets saved.
  if (const auto stored = CameraCoreWindowFrames::storedCameraWindowFrame(role, m_session->settings().defaults(), screenAreas())) {
    m_window->setGeometry(*stored);
    m_placedFromStoredFrame = true;
  } else {
    m_window->resize(CameraCoreWindowFrames::kDefaultContentSize);
    WindowPlacement::centreOnScreen(m_window);
    const QRect shifted = m_window->geometry().translated(48, 48);
    if (secondary && CameraCoreWindowFrames::isCameraWindowFrameOnScreen(shifted, screenAreas()))
      m_window->setGeometry(shifted);
  }
  enforceMinimumSize(m_session->settings().cameraCoreDocumentSidePanelEnabled());
  m_session->setController(this);
  m_frameSaveTimer.setSingleShot(true);
  m_frameSaveTimer.setInterval(kCameraWindowFrameSaveDelayMs);
  connect(&m_frameSaveTimer, &QTimer::timeout, this, [this] { saveFrame(); });
  applyWindowLevel();
  installContentView();
  if (role == CameraCoreWindowRole::primary) {
    // The recording's movie could not be written (a full disk) and the recording is ending: it is
    // over for everyone, and the user hears why at once.
    connect(&m_session->cameraCoreController(), &CameraCoreController::recordingFailed, this,
            [this](const QString& description) {
              qlog(QStringLiteral("❌ CameraCore: recording ended by the engine — ") + description);
              m_recordingManager->setRecording(false);
              if (m_recordingManager->environment().updateCameraCoreRecordingBadge)
                m_recordingManager->environment().updateCameraCoreRecordingBadge();
              CameraCoreSoundManager::showError(description);
            });
  }
}

std::shared_ptr<CameraCoreWindowController> CameraCoreWindowController::makeSecondary(CameraCoreWindowHandle& primary,
                                                                                    RecordingManager* recordingManager) {
  auto* window = dynamic_cast<CameraCoreWindowController*>(&primary);
  if (!window) return nullptr;
  CameraCoreWindowSession& session = window->session();
  auto secondary = std::make_shared<CameraCoreWindowController>(
      CameraCoreWindowRole::secondary, session.sharedCameraCoreController(), session.sharedRecorder(),
      recordingManager ? recordingManager : &window->recordingManager(), &session.settings());
  secondary->placeBeside(primary.windowFrame());
  return secondary;
}

void CameraCoreWindowController::placeBeside(const QRect& frame) {
  if (!m_window || m_placedFromStoredFrame || frame.isEmpty()) return;
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  if (const std::optional<QRect> placed = CameraCoreWindowFrames::besideFrame(frame, m_window->size(), screens))
    m_window->setGeometry(*placed);
}

CameraCoreWindowController::~CameraCoreWindowController() {
  if (m_finalizingObserver) disconnect(m_finalizingObserver);
  delete m_window.data();
}

QList<QRectF> CameraCoreWindowController::screenAreas() {
  QList<QRectF> areas;
  for (QScreen* screen : QGuiApplication::screens()) areas.append(QRectF(screen->availableGeometry()));
  return areas;
}

CameraCoreController& CameraCoreWindowController::cameraCoreController() { return m_session->cameraCoreController(); }

void CameraCoreWindowController::installContentView() {
  QWidget* content = new CameraCorePreviewView(*m_session);
  if (m_session->role() == CameraCoreWindowRole::primary) {
    // The document column beside the preview, shown while the side panel setting is on.
    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(content, 1);
    auto* panel = new CameraCoreDocumentSidePanel(m_session->recorder().overlayDocuments(),
                                                  colorblindAdjustedColor(SystemColors::purple()), row);
    columns->addWidget(panel);
    AppSettings& settings = m_session->settings();
    panel->setVisible(settings.cameraCoreDocumentSidePanelEnabled());
    connect(&settings, &AppSettings::settingChanged, panel, [panel, &settings](SettingId id) {
      if (id == SettingId::cameraCoreDocumentSidePanelEnabled) panel->setVisible(settings.cameraCoreDocumentSidePanelEnabled());
    });
    content = row;
  }
  auto* chrome = new CameraCoreWindowChrome(*m_session, content);
  auto* stack = new QVBoxLayout(m_window);
  stack->setContentsMargins(CameraCoreWindow::kResizeMargin, CameraCoreWindow::kResizeMargin,
                            CameraCoreWindow::kResizeMargin, CameraCoreWindow::kResizeMargin);
  stack->addWidget(chrome);
}

void CameraCoreWindowController::enforceMinimumSize(bool sidePanelLayoutActive) {
  if (!m_window) return;
  const CameraCoreWindowRole role = m_session->role();
  const QSize minimum =
      CameraCoreWindowFrames::cameraWindowMinimumSize(sidePanelLayoutActive, role == CameraCoreWindowRole::secondary);
  // Read before the minimum is set: setting it widens the window at once.
  const QRect frame = m_window->geometry();
  m_window->setMinimumSize(minimum);
  if (const auto grown = CameraCoreWindowFrames::grownToMinimum(frame, minimum)) {
    m_window->setGeometry(*grown);
    CameraCoreWindowFrames::saveCameraWindowFrame(role, *grown, m_session->settings().defaults());
  }
}

void CameraCoreWindowController::applyWindowLevel() {
  if (!m_window) return;
  const bool pinned = m_session->isWindowPinned();
  if (bool(m_window->windowFlags() & Qt::WindowStaysOnTopHint) != pinned) applyWindowStaysOnTop(m_window, pinned);
}

void CameraCoreWindowController::setPinned(bool pinned) {
  m_session->setWindowPinned(pinned);
  CameraCoreWindowRoles::setPinned(m_session->role(), m_session->settings(), pinned);
  applyWindowLevel();
  if (pinned && m_window && m_window->isVisible()) m_window->raise();
}

bool CameraCoreWindowController::isWindowOnScreen() const {
  return m_window && m_window->isVisible() && !m_window->isMinimized();
}

CameraCoreCameraSlot CameraCoreWindowController::cameraSlot() const {
  return m_session->role() == CameraCoreWindowRole::primary ? CameraCoreCameraSlot::primary
                                                             : CameraCoreCameraSlot::secondary;
}

void CameraCoreWindowController::windowOnScreenChanged() {
  CameraCoreEngineRecorder& recorder = m_session->recorder();
  const bool wasShown = recorder.isCameraShown(cameraSlot());
  const bool onScreen = isWindowOnScreen();
  if (wasShown == onScreen) return;
  qlog(QStringLiteral("🎥 CameraCore: %1 window %2").arg(displayName(cameraSlot()),
                                                         onScreen ? QStringLiteral("on screen")
                                                                  : QStringLiteral("off screen (camera off)")));
  recorder.setCameraShown(cameraSlot(), onScreen);
  // Camera 2 is filmed within Camera 1's session, which a minimised camera window ends: its window
  // goes down with it rather than stay on screen with a frozen picture (and comes back with it).
  if (!onScreen && m_window && m_window->isVisible() && m_session->role() == CameraCoreWindowRole::primary)
    if (auto* second = dynamic_cast<CameraCoreWindowController*>(m_recordingManager->cameraCoreSecondaryWindowController());
        second && second != this && second->isWindowOnScreen())
      second->m_window->setWindowState(second->m_window->windowState() | Qt::WindowMinimized);
  // Restored from minimised: the camera comes back with its picture.
  if (onScreen && m_session->role() == CameraCoreWindowRole::primary) startCameraForShownWindow();
}

void CameraCoreWindowController::present() {
  applyWindowLevel();
  // Camera 2 is filmed within Camera 1's session, which is off while the camera window is
  // minimised: a Camera 2 window opened meanwhile goes down beside it, as it would have with it,
  // rather than show a picture that cannot come.
  if (auto* first = dynamic_cast<CameraCoreWindowController*>(m_recordingManager->cameraCoreWindowController());
      m_window && m_session->role() == CameraCoreWindowRole::secondary && first && first != this && first->m_window &&
      first->m_window->isVisible() && first->m_window->isMinimized()) {
    m_window->setWindowState(m_window->windowState() | Qt::WindowMinimized);
    m_window->show();
    NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    windowOnScreenChanged();
    return;
  }
  if (m_window) {
    // A pinned window comes forward without taking the focus; a minimised one is restored first
    // (every door that shows the window brings it back) and takes it.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, m_session->isWindowPinned());
    WindowBringForward::present(m_window, !m_session->isWindowPinned());
  }
  NotificationCenter::defaultCenter().post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  windowOnScreenChanged();
  if (m_session->role() == CameraCoreWindowRole::secondary) return;
  // Its Camera 2 window comes back with it (from minimised too).
  if (CameraCoreWindowHandle* second = m_recordingManager->cameraCoreSecondaryWindowController();
      second && second != this && second->isWindowVisible())
    second->present();
  startCameraForShownWindow();
  QPointer<CameraCoreWindowController> self(this);
  Scheduler::main().after(kCameraWindowAnnounceDelayMs, [self] {
    if (self) self->confirmAndAnnounce();
  });
}

void CameraCoreWindowController::startCameraForShownWindow() {
  CameraCoreController& camera = m_session->cameraCoreController();
  if (!camera.isPrimarySessionRunning()) {
    // Cameras chosen while the window was closed were only stored: the session starts with them,
    // never first with the camera it had before.
    camera.applyConfiguration();
    camera.startSession();  // a failure reaches the status message
    camera.refreshPreviewBindings();
    m_recordingManager->setIntendedCameraState(true);
    NotificationCenter::defaultCenter().post(QStringLiteral("CameraCorePowerChanged"), {},
                                             {{QStringLiteral("intendedState"), true}});
    qlog(QStringLiteral("🎥 CameraCore: Restarted camera session on window re-show"));
  }
}

void CameraCoreWindowController::confirmAndAnnounce() {
  const bool exists = !m_window.isNull();
  const bool visible = exists && m_window->isVisible();
  const bool key = exists && m_window->isActiveWindow();
  const bool main = key;
  const bool listed = exists && QApplication::topLevelWidgets().contains(m_window.data()) && visible;
  if (!exists || !visible) {
    // Closed (or never shown) before it reached the screen: nothing is announced.
    qlog(QStringLiteral("⚠️ CameraCore: Window not visible after delay, not announced (windowExists=") +
         cameraWindowFlag(exists) + QStringLiteral(")"));
    return;
  }
  qlog(QStringLiteral("📢 CameraCore: Window confirmed visible - posting notification (isVisible=") +
       cameraWindowFlag(visible) + QStringLiteral(", isKey=") + cameraWindowFlag(key) + QStringLiteral(", isMain=") +
       cameraWindowFlag(main) + QStringLiteral(", isInWindowList=") + cameraWindowFlag(listed) + QStringLiteral(")"));
  m_recordingManager->setCameraCoreWindowVisible(true);
  NotificationCenter::defaultCenter().post(QStringLiteral("CameraCoreWindowShown"));
}

void CameraCoreWindowController::windowDidBecomeKey() {
  // A late activation of a window closed meanwhile announces nothing.
  if (m_session->role() != CameraCoreWindowRole::primary || !isWindowOnScreen()) return;
  qlog(QStringLiteral("📢 CameraCore: Window became key - posting backup notification"));
  NotificationCenter::defaultCenter().post(QStringLiteral("CameraCoreWindowShown"));
}

void CameraCoreWindowController::windowShouldClose() { hideWindow(); }

void CameraCoreWindowController::orderOut() {
  if (m_window) m_window->hide();
}

void CameraCoreWindowController::hideWindow() {
  saveFrame();
  if (m_window) m_window->hide();
  NotificationCenter& center = NotificationCenter::defaultCenter();
  if (m_session->role() == CameraCoreWindowRole::secondary) {
    // Closed by the user: the camera goes on for the camera window and its recording; the Camera 2
    // window stays closed until Camera 2 or Multi is chosen again.
    m_recordingManager->cameraCoreSecondaryWindowClosedByUser(this);
    center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
    return;
  }
  m_recordingManager->setCameraCoreWindowVisible(false);
  center.post(QStringLiteral("CameraCoreWindowHidden"));
  center.post(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"));
  performCloseTeardown();
}

void CameraCoreWindowController::performCloseTeardown() {
  if (m_session->role() == CameraCoreWindowRole::secondary || m_isPerformingCloseTeardown) return;
  m_isPerformingCloseTeardown = true;
  if (CameraCoreDefaultCameraPickerWindowController* picker = CameraCoreDefaultCameraPickerWindowController::current())
    picker->close();
  CameraCoreDocumentOptionsWindowController::closeUnlessPinned();
  m_recordingManager->closeCameraCoreSecondaryWindow();
  std::shared_ptr<CameraCoreController> camera = m_session->sharedCameraCoreController();
  switch (camera->state().kind) {
    case CameraCoreController::StateCase::recording: {
      QPointer<CameraCoreWindowController> self(this);
      RecordingManager* manager = m_recordingManager;
      camera->stopRecording(kCameraFinalizeTimeoutSeconds, [self, manager, camera](const CameraCoreRecordingResult& result) {
        if (!result.succeeded())
          qlog(QStringLiteral("⚠️ CameraCore close-teardown: stopRecording failed: ") + result.errorDescription);
        manager->setRecording(false);
        if (manager->environment().updateCameraCoreRecordingBadge) manager->environment().updateCameraCoreRecordingBadge();
        if (self && self->keepsCameraForReopenedWindow()) return;
        camera->stopSession();
        if (!self) return;
        announceCameraPowerOff(*manager);
        self->m_isPerformingCloseTeardown = false;
      });
      return;
    }
    case CameraCoreController::StateCase::finalizing:
      observeFinalizingForTeardown();
      return;
    default:
      finishTeardown();
  }
}

void CameraCoreWindowController::observeFinalizingForTeardown() {
  if (m_finalizingObserver) disconnect(m_finalizingObserver);
  CameraCoreController* camera = &m_session->cameraCoreController();
  m_finalizingObserver = connect(camera, &CameraCoreController::stateChanged, this, [this, camera] {
    if (camera->state().kind != CameraCoreController::StateCase::idle) return;
    disconnect(m_finalizingObserver);
    m_finalizingObserver = {};
    if (!keepsCameraForReopenedWindow()) finishTeardown();
  });
}

bool CameraCoreWindowController::keepsCameraForReopenedWindow() {
  // Opened again while the recording was being saved: the camera stays on for the window.
  if (!isWindowOnScreen()) return false;
  m_isPerformingCloseTeardown = false;
  startCameraForShownWindow();
  return true;
}

void CameraCoreWindowController::finishTeardown() {
  m_session->cameraCoreController().stopSession();
  announceCameraPowerOff(*m_recordingManager);
  m_isPerformingCloseTeardown = false;
}

void CameraCoreWindowController::announceCameraPowerOff(RecordingManager& recordingManager) {
  recordingManager.setIntendedCameraState(false);
  NotificationCenter::defaultCenter().post(QStringLiteral("CameraCorePowerChanged"), {},
                                           {{QStringLiteral("intendedState"), false}});
}

void CameraCoreWindowController::windowFrameChanged() { m_frameSaveTimer.start(); }

void CameraCoreWindowController::saveFrame() {
  m_frameSaveTimer.stop();
  if (!m_window) return;
  CameraCoreWindowFrames::saveCameraWindowFrame(m_session->role(), m_window->geometry(), m_session->settings().defaults());
}
