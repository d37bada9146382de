#include "recording/overlays/views/mobility_core_recording_overlay_presenter.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/desktop/x11_global_hotkeys.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "recording/engine/integration/quillora_mobility_core_integration.h"
#include "recording/manager/recording_manager.h"
#include "recording/overlays/resizable_overlay_geometry.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "recording/overlays/views/mobility_core_recording_overlay_view.h"
#include "recording/overlays/views/recording_controls_help_popover.h"
#include "recording/overlays/views/recording_overlay_size_preview_controller.h"
#include "recording/overlays/views/resizable_window_view.h"
#include "settings/store/app_settings.h"
#include "settings/store/settings_keys_displays.h"
#include "ui/theme/views/themed_root.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr quint32 kEscapeKeysym = 0xff1b;  // XK_Escape
const char* const kClosedBarProperty = "quilloraClosedControlBar";

bool isWindowTargetValue(const QString& target) {
  return target == QLatin1String("window") || target == QLatin1String("multiWindow");
}

bool isRegionTargetName(const QString& target) {
  return target == QLatin1String("region") || target == QLatin1String("multiRegion");
}

}  // namespace

MobilityCoreRecordingOverlayPresenter& MobilityCoreRecordingOverlayPresenter::shared() {
  static MobilityCoreRecordingOverlayPresenter* instance = [] {
    Services s;
    s.settings = &AppSettings::shared();
    s.center = &NotificationCenter::defaultCenter();
    s.scheduler = &Scheduler::main();
    s.manager = &RecordingManager::shared();
    s.defaults = &UserDefaults::standard();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.mover = &QuilloraBorderlessWindowMovementController::shared();
    s.facadeState = [] { return QuilloraMobilityCoreIntegration::shared().engine().state(); };
    s.pauseRecording = [] { RecordingManager::shared().pauseRecording(); };
    s.resumeRecording = [] { RecordingManager::shared().resumeRecording(); };
    s.stopRecording = [] { RecordingManager::shared().stopRecording(); };
    s.addEscapeMonitor = [](std::function<void()> onEscape) -> std::unique_ptr<GlobalHotkeyRegistration> {
      X11GlobalHotkeys& keys = X11GlobalHotkeys::shared();
      if (!keys.isConnected()) return nullptr;
      return keys.addKeyDownMonitor([onEscape](quint32 keysym, quint8) {
        if (keysym == kEscapeKeysym) onEscape();
      });
    };
    s.dismissSizePreview = [] { RecordingOverlaySizePreviewController::shared().dismissPreview(); };
    auto* presenter = new MobilityCoreRecordingOverlayPresenter(std::move(s));
    MobilityCoreRecordingOverlayController::shared().setPresenter(presenter);
    return presenter;
  }();
  return *instance;
}

MobilityCoreRecordingOverlayPresenter::MobilityCoreRecordingOverlayPresenter(Services services, QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_positionStore(*m_services.defaults, m_services.screens),
      m_observers(*m_services.center) {
  setupObservers();
}

MobilityCoreRecordingOverlayPresenter::~MobilityCoreRecordingOverlayPresenter() {
  auto& front = MobilityCoreRecordingOverlayController::shared();
  if (front.presenter() == this) front.setPresenter(nullptr);
  removeEscapeKeyMonitoring();
  if (m_overlayWindow) {
    if (m_services.mover) m_services.mover->unregisterWindow(m_overlayWindow);
    delete m_overlayWindow.data();
  }
}

// ---- gates ---------------------------------------------------------------------------------------

bool MobilityCoreRecordingOverlayPresenter::isRegionFlowActive() const {
  return isRegionTargetName(m_services.settings->recordingTarget());
}

bool MobilityCoreRecordingOverlayPresenter::shouldShowOverlay() const {
  // A recording the user already stopped shows no bar: a start stopped before its engine answered
  // still reports recording on its way out, and the bar would come back for a moment.
  if (m_services.manager && m_services.manager->isStopUnderWay()) return false;
  return !isAppCoreAudioOnlyCapture(*m_services.settings) && !isRegionFlowActive();
}

bool MobilityCoreRecordingOverlayPresenter::isHiddenByPreference(const QString& target) const {
  return isWindowTargetValue(target) ? m_services.settings->hideRecordingOverlayWindowAndRegion()
                                     : m_services.settings->hideRecordingOverlay();
}

bool MobilityCoreRecordingOverlayPresenter::isScreenEngine() const {
  const QString engine = m_services.settings->recordingEngine();
  return engine == QLatin1String("sc") || engine == QLatin1String("appcore");
}

bool MobilityCoreRecordingOverlayPresenter::isSuppressedForTarget() {
  const QString target = m_services.settings->recordingTarget();
  if (!isAppCoreAudioOnlyCapture(*m_services.settings) && !isRegionTargetName(target)) return false;
  hide();
  qlog(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Suppressed for region capture (target=%1)").arg(target));
  return true;
}

void MobilityCoreRecordingOverlayPresenter::cancelAndHide() {
  ++MobilityCoreRecordingOverlayController::shared().overlayPresentationGeneration;
  hide();
}

void MobilityCoreRecordingOverlayPresenter::showForWindowRecording() {
  if (!shouldShowOverlay()) return cancelAndHide();
  if (m_services.settings->recordingEngine() == QLatin1String("sc") &&
      isWindowTargetValue(m_services.settings->recordingTarget()))
    show();
}

// ---- show and hide -------------------------------------------------------------------------------

void MobilityCoreRecordingOverlayPresenter::show() {
  if (m_services.dismissSizePreview) m_services.dismissSizePreview();
  if (!shouldShowOverlay()) return hide();
  AppSettings& settings = *m_services.settings;
  const QString target = settings.recordingTarget();
  auto& front = MobilityCoreRecordingOverlayController::shared();
  const quint64 generation = front.overlayPresentationGeneration;

  if (isWindowTargetValue(target)) {
    if (settings.hideRecordingOverlayWindowAndRegion()) {
      qlog(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Overlay hidden for window capture by user preference "
                          "(target=%1)")
               .arg(target));
      if (m_services.manager->isRecording()) installEscapeKeyMonitoring();
      return;
    }
  } else if (settings.hideRecordingOverlay()) {
    qlog(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Overlay hidden by user preference (target=%1)").arg(target));
    return;
  }
  if (m_overlayWindow) {
    qlog(QStringLiteral("⚠️ MobilityCoreRecordingOverlay: Overlay already visible"));
    return;
  }
  const QString engineLabel =
      settings.recordingEngine() == QLatin1String("appcore") ? QStringLiteral("AppCore") : QStringLiteral("MobilityCore");
  qlog(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Showing overlay for %1 recording (target=%2)")
           .arg(engineLabel, target));

  const QSize size = ResizableOverlayGeometry::clampedSize(settings.recordingOverlayWidth(),
                                                           settings.recordingOverlayHeight())
                         .toSize();

  auto* panel = new QWidget(nullptr);
  FloatingOverlayWindow::configure(panel, QString::fromLatin1(kOverlayWindowIdentifier), *m_services.exclusions);
  panel->setMinimumSize(ResizableOverlayGeometry::kMinimumSize.toSize());
  panel->setMaximumSize(ResizableOverlayGeometry::kMaximumSize.toSize());
  ThemedRoot::install(panel, settings);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* resizable = new ResizableWindowView(settings, panel);
  layout->addWidget(resizable);
  RecordingControlBarContext context;
  context.settings = &settings;
  context.center = m_services.center;
  context.scheduler = m_services.scheduler;
  context.manager = m_services.manager;
  context.exclusions = m_services.exclusions;
  context.facadeState = m_services.facadeState;
  context.pauseRecording = m_services.pauseRecording;
  context.resumeRecording = m_services.resumeRecording;
  context.stopRecording = m_services.stopRecording;
  context.hideControlBar = [] { MobilityCoreRecordingOverlayController::shared().hide(); };
  resizable->setHostedContentView(new MobilityCoreRecordingOverlayView(std::move(context), false));
  panel->resize(size);

  if (m_services.mover) m_services.mover->registerWindow(panel, true, false);

  m_positionStore.isApplyingProgrammaticMove = true;
  if (const std::optional<QPointF> saved = m_positionStore.savedOrigin())
    panel->move(m_positionStore.clampedOrigin(*saved, QSizeF(size)).toPoint());
  else if (const std::optional<QPointF> origin = m_positionStore.defaultOrigin(QSizeF(size)))
    panel->move(origin->toPoint());
  m_positionStore.isApplyingProgrammaticMove = false;

  if (front.overlayPresentationGeneration != generation || !shouldShowOverlay()) {
    closeBarWindow(panel);
    qlog(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Discarded in-flight overlay (region flow or cancelled "
                        "presentation)"));
    return;
  }
  panel->installEventFilter(this);
  panel->show();
  panel->raise();
  m_overlayWindow = panel;
  if (isWindowTargetValue(target)) installEscapeKeyMonitoring();
  qlog(QStringLiteral("✅ MobilityCoreRecordingOverlay: Overlay window displayed (resizable)"));
}

void MobilityCoreRecordingOverlayPresenter::closeBarWindow(QWidget* window) {
  window->setProperty(kClosedBarProperty, true);
  window->removeEventFilter(this);
  m_positionStore.saveOrigin(m_positionStore.clampedOrigin(QPointF(window->pos()), QSizeF(window->size())));
  if (m_services.mover) m_services.mover->unregisterWindow(window);
  window->hide();
  // The bar's own button may be what asked: the window goes on a later turn.
  window->deleteLater();
}

ResizableWindowView* MobilityCoreRecordingOverlayPresenter::resizableViewOf(QWidget* window) const {
  return window->findChild<ResizableWindowView*>();
}

void MobilityCoreRecordingOverlayPresenter::hide() {
  removeEscapeKeyMonitoring();
  if (QWidget* window = m_overlayWindow) {
    m_overlayWindow = nullptr;
    closeBarWindow(window);
  }
  // Every window that is, or could be, a control bar; the size preview's sample is spared.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->property(kClosedBarProperty).toBool()) continue;
    const bool isBar = window->objectName() == QLatin1String(kOverlayWindowIdentifier);
    const bool holdsResizable = window->objectName() != QLatin1String(kSizePreviewIdentifier) && resizableViewOf(window);
    if (isBar || holdsResizable) closeBarWindow(window);
  }
}

bool MobilityCoreRecordingOverlayPresenter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_overlayWindow && event->type() == QEvent::Move) {
    QWidget* window = m_overlayWindow;
    const bool buttonDown = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    if (const std::optional<QPointF> target =
            m_positionStore.windowMoved(QRectF(QPointF(window->pos()), QSizeF(window->size())), buttonDown)) {
      m_positionStore.isApplyingProgrammaticMove = true;
      window->move(target->toPoint());
      m_positionStore.isApplyingProgrammaticMove = false;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---- size from the settings ---------------------------------------------------------------------

void MobilityCoreRecordingOverlayPresenter::applyOverlaySizeFromSettings() {
  QWidget* window = m_overlayWindow;
  if (!window || !window->isVisible()) return;
  ResizableWindowView* resizable = resizableViewOf(window);
  if (resizable && resizable->isUserResizing()) return;
  AppSettings& settings = *m_services.settings;
  const QSizeF wanted = ResizableOverlayGeometry::clampedSize(settings.recordingOverlayWidth(),
                                                             settings.recordingOverlayHeight());
  const QSizeF current(window->size());
  if (std::abs(wanted.width() - current.width()) > 0.5 || std::abs(wanted.height() - current.height()) > 0.5) {
    // The top edge stays where it is.
    QPointF origin(window->pos());
    const OverlayScreenLayout layout = m_services.screens();
    const OverlayScreen* screen = layout.containing(origin);
    if (!screen) screen = layout.mainScreen();
    if (screen) origin = clampOriginIntoVisibleFrame(origin, wanted, screen->visibleFrame);
    m_positionStore.isApplyingProgrammaticMove = true;
    window->setGeometry(QRectF(origin, wanted).toRect());
    m_positionStore.isApplyingProgrammaticMove = false;
    m_positionStore.saveOrigin(m_positionStore.clampedOrigin(QPointF(window->pos()), QSizeF(window->size())));
  }
  if (resizable) resizable->refreshHostedLayout();
}

// ---- Escape --------------------------------------------------------------------------------------

void MobilityCoreRecordingOverlayPresenter::installEscapeKeyMonitoring() {
  removeEscapeKeyMonitoring();
  qlog(QStringLiteral("🔧 MobilityCoreRecordingOverlay: Setting up escape key monitoring for window recording"));
  m_escapeMonitoring = true;
  if (!m_services.addEscapeMonitor) return;
  const QPointer<MobilityCoreRecordingOverlayPresenter> self(this);
  m_escapeMonitor = m_services.addEscapeMonitor([self] {
    if (!self) return;
    // The Escape that closes the bar's help is the help's; the recording goes on.
    if (RecordingControlsHelpPopover::claimEscape()) {
      qlog(QStringLiteral("🔧 MobilityCoreRecordingOverlay: Escape closed the bar's help; the recording goes on"));
      return;
    }
    qlog(QStringLiteral("🚨 MobilityCoreRecordingOverlay: Escape key detected - stopping recording"));
    // The key event is never held up by the stop.
    self->m_services.scheduler->async([self] {
      if (self) self->stopRecordingViaEscapeKey();
    });
  });
}

void MobilityCoreRecordingOverlayPresenter::removeEscapeKeyMonitoring() {
  if (!m_escapeMonitoring) return;
  m_escapeMonitor.reset();
  m_escapeMonitoring = false;
  qlog(QStringLiteral("🧹 MobilityCoreRecordingOverlay: Removed escape key monitoring"));
}

void MobilityCoreRecordingOverlayPresenter::stopRecordingViaEscapeKey() {
  if (!m_services.manager->isRecording() || !isWindowTargetValue(m_services.settings->recordingTarget()) ||
      !isScreenEngine())
    return;
  qlog(QStringLiteral("🛑 MobilityCoreRecordingOverlay: Stopping recording via escape key"));
  if (m_services.stopRecording) m_services.stopRecording();
}

// ---- notifications -------------------------------------------------------------------------------

void MobilityCoreRecordingOverlayPresenter::onMainQueue(std::function<void()> task) {
  // Handlers never run inside the code that posted.
  const QPointer<MobilityCoreRecordingOverlayPresenter> self(this);
  m_services.scheduler->async([self, task = std::move(task)] {
    if (self) task();
  });
}

void MobilityCoreRecordingOverlayPresenter::setupObservers() {
  m_observers.add(QStringLiteral("MobilityCoreStateChanged"), [this](const Notification& n) {
    if (n.object.metaType() != QMetaType::fromType<MobilityCoreState>()) return;
    const MobilityCoreState state = n.object.value<MobilityCoreState>();
    onMainQueue([this, state] {
      switch (state) {
        case MobilityCoreState::idle:
        case MobilityCoreState::stopping:
        case MobilityCoreState::finalizing:
          if (m_overlayWindow) hide();
          break;
        case MobilityCoreState::recording:
        case MobilityCoreState::paused:
          if (!isScreenEngine()) break;
          if (!shouldShowOverlay()) cancelAndHide();
          else if (!m_overlayWindow) show();
          break;
        case MobilityCoreState::ready:
          break;
      }
    });
  });
  m_observers.add(QStringLiteral("RecordingStateChanged"), [this](const Notification& n) {
    if (n.object.typeId() != QMetaType::Bool) return;
    const bool recording = n.object.toBool();
    onMainQueue([this, recording] {
      if (recording) {
        if (!shouldShowOverlay()) cancelAndHide();
        else if (isScreenEngine() && !m_overlayWindow) show();
      } else if (m_overlayWindow) {
        hide();
      }
    });
  });
  m_observers.add(QStringLiteral("RecordingConfigChanged"), [this](const Notification&) {
    onMainQueue([this] {
      if (isSuppressedForTarget()) return;
      if (m_overlayWindow && !isScreenEngine()) {
        qlog(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Config changed, hiding overlay (engine=%1)")
                 .arg(m_services.settings->recordingEngine()));
        hide();
      }
    });
  });
  m_observers.add(QStringLiteral("RecordingEngineChangeBlocked"), [this](const Notification&) {
    onMainQueue([this] {
      qlog(QStringLiteral("🎬 MobilityCoreRecordingOverlay: Engine change blocked notification received"));
      if (isAppCoreAudioOnlyCapture(*m_services.settings) || isRegionFlowActive()) cancelAndHide();
    });
  });
  m_observers.add(QStringLiteral("RecordingOverlaySettingChanged"), [this](const Notification&) {
    onMainQueue([this] {
      if (!m_services.manager->isRecording() || !isScreenEngine()) return;
      const QString target = m_services.settings->recordingTarget();
      if (!shouldShowOverlay()) {
        cancelAndHide();
      } else if (isHiddenByPreference(target)) {
        if (m_overlayWindow) hide();
        // Escape keeps working with the bar hidden.
        if (isWindowTargetValue(target)) installEscapeKeyMonitoring();
      } else if (!m_overlayWindow) {
        show();
      }
    });
  });
  m_observers.add(QStringLiteral("RecordingOverlaySizeChanged"), [this](const Notification&) {
    onMainQueue([this] { applyOverlaySizeFromSettings(); });
  });
}
