#include "camera_windows/pip/camera_overlay_manager.h"

#include "camera/model/camera_core_quality.h"

#include "camera_windows/pip/camera_overlay_capture_service.h"
#include "camera_windows/pip/camera_overlay_window_controller.h"
#include "recording/engine/sck/pip/camera_pip_core.h"
#include "platform/foundation/log.h"
#include "platform/media/camera_device_registry.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cmath>

CameraOverlayManager& CameraOverlayManager::shared() {
  static auto* manager = [] {
    auto* made = new CameraOverlayManager(AppSettings::shared(), NotificationCenter::defaultCenter(),
                                          std::make_unique<CameraOverlayCaptureService>());
    QObject::connect(&CameraDeviceRegistry::shared(), &CameraDeviceRegistry::devicesChanged, made,
                     &CameraOverlayManager::camerasChanged);
    return made;
  }();
  return *manager;
}

CameraOverlayManager::CameraOverlayManager(AppSettings& settings, NotificationCenter& center,
                                           std::unique_ptr<CameraOverlayCaptureService> service, QObject* parent)
    : QObject(parent), m_settings(settings), m_center(center), m_service(std::move(service)), m_observers(center) {
  m_requestAccess = [](std::function<void(bool)> answer) { answer(true); };
  for (const char* name : {"CameraSettingsChanged", "AppCoreCameraChanged", "AppCoreCameraPreviewChanged"})
    m_observers.add(QLatin1String(name), [this](const Notification&) { onSettingsChanged(); });
  // Another camera chosen for the engine, by whichever door: the bubble shows it at once, so that
  // the camera it shows is the one the recording lays in (and only one camera streams).
  connect(&m_settings, &AppSettings::settingChanged, this, [this](SettingId id) {
    // Another engine: the bubble takes its camera and its switch (or closes, under an engine
    // that has none).
    if (id == SettingId::recordingEngine) {
      onSettingsChanged();
      return;
    }
    if (id != SettingId::appCoreCameraDeviceID && id != SettingId::selectedCameraDeviceID) return;
    if (!isOverlayOnScreen() || !currentEngineCameraEnabled() || engineCameraID() == m_shownCameraID) return;
    qlog(QStringLiteral("📹 CameraOverlayManager: the engine's camera changed; the bubble follows"));
    showOverlay();
  });
  if (qGuiApp)
    for (auto signal : {&QGuiApplication::screenAdded, &QGuiApplication::screenRemoved})
      connect(qGuiApp, signal, this, &CameraOverlayManager::bubbleScreenChanged);
  // The bubble's camera went away: another one (or the same, plugged in again) is taken if there.
  connect(m_service.get(), &CameraOverlayCaptureService::cameraChanged, this, [this] {
    QTimer::singleShot(0, this, &CameraOverlayManager::camerasChanged);
  });
}

void CameraOverlayManager::camerasChanged() {
  if (!isOverlayOnScreen() || m_service->videoInput() || !currentEngineCameraEnabled()) return;
  const QString chosen = engineCameraID();
  const std::shared_ptr<CameraDevice> device =
      m_service->cameraDevice(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
  if (!device) return;  // still none connected: the bubble says so
  // The chosen camera is waited for: filming another one would show someone who chose not to be.
  if (!chosen.isEmpty() && device->uniqueID() != chosen) return;
  qlog(QStringLiteral("📹 CameraOverlayManager: a camera is available again; restarting the bubble's camera"));
  showOverlay();
}

CameraOverlayManager::~CameraOverlayManager() {
  m_observers.clear();
  qlog(QStringLiteral("🧹 CameraOverlayManager: Cleaned up notification observer"));
  m_windowController.reset();
}

int CameraOverlayManager::framesPerSecond(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
  if (!number.match(text).hasMatch()) return 30;
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? value : 30;
}

CameraOverlayManager::BubbleEngine CameraOverlayManager::bubbleEngine() const {
  const QString engine = m_settings.recordingEngine();
  if (engine == QLatin1String("sc")) return BubbleEngine::screen;
  if (engine == QLatin1String("appcore")) return BubbleEngine::appCore;
  return BubbleEngine::none;
}

bool CameraOverlayManager::currentEngineCameraEnabled() const {
  switch (bubbleEngine()) {
    case BubbleEngine::screen: return m_settings.cameraEnabled();
    case BubbleEngine::appCore: return m_settings.appCoreCameraEnabled();
    case BubbleEngine::none: break;
  }
  return false;
}

QString CameraOverlayManager::engineCameraID() const {
  switch (bubbleEngine()) {
    case BubbleEngine::screen: return m_settings.selectedCameraDeviceID();
    case BubbleEngine::appCore: return m_settings.appCoreCameraDeviceID();
    case BubbleEngine::none: break;
  }
  return {};
}

bool CameraOverlayManager::isOverlayVisible() const {
  return m_windowController && m_windowController->window() && m_windowController->window()->isVisible();
}

bool CameraOverlayManager::isOverlayOnScreen() const {
  return isOverlayVisible() && !m_windowController->window()->isMinimized();
}

QScreen* CameraOverlayManager::bubbleScreen() const {
  if (isOverlayVisible())
    if (QScreen* screen = QGuiApplication::screenAt(m_windowController->window()->geometry().center())) return screen;
  return CameraOverlayWindowController::primaryScreen();
}

bool CameraOverlayManager::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (m_windowController && watched == m_windowController->window()) {
    if (type == QEvent::WindowStateChange || type == QEvent::Show || type == QEvent::Hide) bubbleOnScreenChanged();
    if (type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide) emit bubbleScreenChanged();
  }
  return QObject::eventFilter(watched, event);
}

void CameraOverlayManager::bubbleOnScreenChanged() {
  if (!isOverlayVisible()) return;  // hidden by hideOverlay, which lets the camera go itself
  if (!isOverlayOnScreen()) {
    if (m_stoppedWhileMinimised) return;
    m_stoppedWhileMinimised = true;
    qlog(QStringLiteral("📹 CameraOverlayManager: the bubble was minimised; its camera stops"));
    m_service->stop();
    return;
  }
  if (!m_stoppedWhileMinimised) return;
  m_stoppedWhileMinimised = false;
  if (!currentEngineCameraEnabled()) return;
  qlog(QStringLiteral("📹 CameraOverlayManager: the bubble was restored; its camera starts again"));
  showOverlay();
}

void CameraOverlayManager::onSettingsChanged() {
  bool wantShown = false;
  const BubbleEngine engine = bubbleEngine();
  if (engine == BubbleEngine::none) {
    // The camera window is this engine's picture of the camera: no bubble films beside it.
    if (m_windowController || isOverlayVisible()) hideOverlay();
    return;
  }
  if (engine == BubbleEngine::screen) {
    if (!m_settings.cameraEnabled()) {
      if (m_settings.cameraPiPEnabled()) m_settings.setCameraPiPEnabled(false);
      hideOverlay();
      return;
    }
    if (m_settings.cameraPreviewEnabled() && !m_settings.cameraPiPEnabled()) m_settings.setCameraPiPEnabled(true);
    if (m_settings.cameraPiPEnabled()) {
      wantShown = m_settings.cameraPreviewEnabled();
    } else if (!m_windowController) {
      return;
    }
  } else {
    if (!m_settings.appCoreCameraEnabled()) {
      hideOverlay();
      return;
    }
    wantShown = true;
  }
  if (wantShown) {
    if (!isOverlayVisible()) {
      showOverlay();
    } else if (isOverlayOnScreen() && engineCameraID() != m_shownCameraID) {
      // Shown for another engine's camera (the engine changed): it films this engine's one.
      qlog(QStringLiteral("📹 CameraOverlayManager: the bubble follows the engine's camera"));
      showOverlay();
    } else {
      camerasChanged();  // without its camera: taken now if it is back
    }
  } else if (isOverlayVisible()) {
    hideOverlay();
  }
  if (m_windowController) syncWindow();
}

void CameraOverlayManager::showOverlay() {
  const CameraCoreResolution resolution =
      m_settings.cameraResolution() == QLatin1String("1080p") ? CameraCoreResolution::p1080 : CameraCoreResolution::p720;
  const int fps = framesPerSecond(m_settings.cameraFPS());
  const QString id = engineCameraID();
  m_shownCameraID = id;
  const std::optional<QString> preferred = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
  QPointer<CameraOverlayManager> self(this);
  if (m_service->hasPermission()) {
    QTimer::singleShot(0, this, [=] { if (self) self->runShowTask(resolution, fps, preferred, false); });
    return;
  }
  m_requestAccess([=](bool granted) {
    QMetaObject::invokeMethod(qApp, [=] {
      if (!self) return;
      self->m_service->setHasPermission(granted);
      if (granted) self->runShowTask(resolution, fps, preferred, true);
    }, Qt::QueuedConnection);
  });
}

void CameraOverlayManager::runShowTask(CameraCoreResolution resolution, int fps, std::optional<QString> preferred,
                                       bool justGranted) {
  QPointer<CameraOverlayManager> self(this);
  m_service->configure(resolution, fps, preferred, [self, justGranted](std::optional<PlatformError> error) {
    if (!self) return;
    if (error) qlog(QStringLiteral("❌ CameraOverlay: configure failed: ") + error->localizedDescription);
    if (!self->currentEngineCameraEnabled()) {
      qlog(justGranted ? QStringLiteral("⚠️ CameraOverlayManager: Permission granted but camera disabled during setup; "
                                        "stopping session")
                       : QStringLiteral("⚠️ CameraOverlayManager: Camera disabled during async setup; stopping session"));
      self->m_service->stop();
      return;
    }
    // Minimised while the flow ran: the restore starts the camera again.
    if (self->isOverlayVisible() && !self->isOverlayOnScreen()) {
      self->m_stoppedWhileMinimised = true;
      self->m_service->stop();
      return;
    }
    self->m_service->start([self, justGranted] {
      if (!self) return;
      if (!self->currentEngineCameraEnabled()) {
        qlog(justGranted
                 ? QStringLiteral("⚠️ CameraOverlayManager: Skipping presentWindow - camera disabled during permission flow")
                 : QStringLiteral("⚠️ CameraOverlayManager: Skipping presentWindow - camera disabled during async setup"));
        return;
      }
      self->presentWindow();
      // Another camera chosen while this flow ran, before the bubble was on screen to follow it
      // (an import, a card): the bubble takes that one now.
      if (self->isOverlayOnScreen() && self->engineCameraID() != self->m_shownCameraID) {
        qlog(QStringLiteral("📹 CameraOverlayManager: the engine's camera changed while the bubble opened; the bubble follows"));
        self->showOverlay();
      }
    });
  });
}

void CameraOverlayManager::presentWindow() {
  // Two show flows may be under way (a settings write nested in the handler): the second finds
  // the bubble already up and leaves it, so one window and one announcement result.
  if (isOverlayVisible()) return;
  if (!m_windowController)
    m_windowController = std::make_unique<CameraOverlayWindowController>(*m_service, m_settings);
  m_windowController->present(CameraOverlayWindowController::primaryScreen(), 0, true);
  m_stoppedWhileMinimised = false;
  if (QWidget* window = m_windowController->window()) {
    m_overlayWindowNumber = static_cast<quint32>(window->winId());
    window->installEventFilter(this);  // a minimised bubble films nobody
  }
  emit bubbleScreenChanged();
  m_center.post(kShownNotification);
}

void CameraOverlayManager::hideWindow() {
  if (m_windowController && m_windowController->window()) m_windowController->window()->hide();
  m_overlayWindowNumber.reset();
  m_stoppedWhileMinimised = false;
  m_windowController.reset();
  emit bubbleScreenChanged();
  m_center.post(kHiddenNotification);
}

void CameraOverlayManager::hideOverlay() {
  if (QThread::currentThread() == thread())
    hideWindow();
  else
    QMetaObject::invokeMethod(this, [this] { hideWindow(); }, Qt::BlockingQueuedConnection);
  m_service->stop();
}

void CameraOverlayManager::syncWindow() {
  CameraOverlayBubbleWindow* window = m_windowController->window();
  if (!window) return;
  const QString preset = m_settings.cameraSizePreset();
  const QSizeF size = cameraSize(preset);
  window->setContent(CameraPiPCore::cornerRadius(size.width(), size.height()), m_settings.cameraMirrorEnabled());
  const QRectF frame = window->geometry();
  QScreen* screen = window->screen();
  if ((std::abs(frame.width() - size.width()) <= 1 && std::abs(frame.height() - size.height()) <= 1) || !screen)
    return;
  const CameraPiPCore::Snapshot layout = CameraPiPCore::currentLayout(m_settings);
  const QRectF visible = screen->availableGeometry();
  const QRectF placed = CameraOverlayWindowController::clampedToVisibleFrame(
      CameraOverlayWindowController::placedFrame(visible, size, layout.normalizedX, layout.normalizedY), visible,
      m_settings.cameraSafeMargin());
  window->setGeometry(placed.toRect());
  CameraOverlayWindowController::storePosition(placed, visible, m_settings);
  m_center.post(CameraPiPCore::kLayoutChangedNotification);
}
