#include "recording/overlays/views/recording_overlay_size_preview_controller.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"
#include "recording/overlays/resizable_overlay_geometry.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "recording/overlays/views/mobility_core_recording_overlay_view.h"
#include "recording/overlays/views/resizable_window_view.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <cmath>

namespace {

std::function<QWidget*()>& sharedSettingsWindowSource() {
  static std::function<QWidget*()> source;
  return source;
}

}  // namespace

RecordingOverlaySizePreviewController& RecordingOverlaySizePreviewController::shared() {
  static RecordingOverlaySizePreviewController* instance = [] {
    Services s;
    s.settings = &AppSettings::shared();
    s.center = &NotificationCenter::defaultCenter();
    s.scheduler = &Scheduler::main();
    s.manager = &RecordingManager::shared();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.settingsWindow = [] { return sharedSettingsWindowSource() ? sharedSettingsWindowSource()() : nullptr; };
    s.hasControlBar = [] { return MobilityCoreRecordingOverlayController::shared().hasOverlayWindow(); };
    return new RecordingOverlaySizePreviewController(std::move(s));
  }();
  return *instance;
}

void RecordingOverlaySizePreviewController::setSettingsWindowSource(std::function<QWidget*()> source) {
  sharedSettingsWindowSource() = std::move(source);
}

RecordingOverlaySizePreviewController::RecordingOverlaySizePreviewController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_observers(*m_services.center) {
  m_observers.add(QStringLiteral("RecordingStateChanged"),
                  [this](const Notification&) { onMainQueue([this] { updatePreviewPresentation(); }); });
  m_observers.add(QStringLiteral("MobilityCoreStateChanged"),
                  [this](const Notification&) { onMainQueue([this] { updatePreviewPresentation(); }); });
  m_observers.add(QStringLiteral("RecordingOverlaySizeChanged"),
                  [this](const Notification&) { onMainQueue([this] { followSizeSettings(); }); });
  m_observers.add(QStringLiteral("QuilloraOwnWindowsVisibilityChanged"), [this](const Notification&) {
    onMainQueue([this] {
      if (!m_isPreviewRequested || isSettingsWindowVisible()) return;
      setPreviewRequested(false);
      updatePreviewPresentation();
    });
  });
  // A window of ours closing or hiding may be the settings window.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

RecordingOverlaySizePreviewController::~RecordingOverlaySizePreviewController() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  delete m_previewWindow.data();
}

void RecordingOverlaySizePreviewController::onMainQueue(std::function<void()> task) {
  const QPointer<RecordingOverlaySizePreviewController> self(this);
  m_services.scheduler->async([self, task = std::move(task)] {
    if (self) task();
  });
}

void RecordingOverlaySizePreviewController::setPreviewRequested(bool requested) {
  if (m_isPreviewRequested == requested) return;
  m_isPreviewRequested = requested;
  emit previewRequestedChanged(requested);
}

void RecordingOverlaySizePreviewController::setPreviewVisible(bool visible) {
  if (m_isPreviewVisible == visible) return;
  m_isPreviewVisible = visible;
  emit previewVisibleChanged(visible);
}

bool RecordingOverlaySizePreviewController::isSettingsWindowVisible() const {
  QWidget* window = m_services.settingsWindow ? m_services.settingsWindow() : nullptr;
  return window && window->isVisible();
}

bool RecordingOverlaySizePreviewController::isRecordingActive() const {
  const MobilityCoreState state = m_services.manager->mobilityCoreState();
  return m_services.manager->isRecording() || state == MobilityCoreState::recording ||
         state == MobilityCoreState::paused;
}

void RecordingOverlaySizePreviewController::updatePreviewPresentation() {
  if (m_isPreviewRequested && !isSettingsWindowVisible()) setPreviewRequested(false);
  const bool barShown = m_services.hasControlBar && m_services.hasControlBar();
  if (m_isPreviewRequested && !isRecordingActive() && !barShown) return presentPreview();
  // The request stays: the sample comes back when the recording ends.
  dismissPreview();
}

void RecordingOverlaySizePreviewController::dismissPreview() {
  if (QWidget* window = m_previewWindow) {
    m_previewWindow = nullptr;
    window->hide();
    window->deleteLater();
  }
  setPreviewVisible(false);
}

QPointF RecordingOverlaySizePreviewController::placementOrigin(const QSizeF& size) const {
  const OverlayScreenLayout layout = m_services.screens();
  if (QWidget* settings = m_services.settingsWindow ? m_services.settingsWindow() : nullptr) {
    const QRectF g(settings->frameGeometry());
    QPointF candidate(g.right() + kGap, g.top());
    const OverlayScreen* screen = nullptr;
    for (const OverlayScreen& s : layout.screens)
      if (s.frame.intersects(g)) {
        screen = &s;
        break;
      }
    if (!screen) screen = layout.mainScreen();
    if (!screen) return candidate;
    const QRectF& v = screen->visibleFrame;
    if (candidate.x() + size.width() > v.right()) candidate.setX(g.left() - size.width() - kGap);
    return clampOriginIntoVisibleFrame(candidate, size, v);
  }
  const OverlayScreen* screen = layout.mainOrFirst();
  if (!screen) return {0, 0};
  const QRectF& v = screen->visibleFrame;
  return {v.right() - size.width() - kInset, v.top() + kInset};
}

void RecordingOverlaySizePreviewController::presentPreview() {
  AppSettings& settings = *m_services.settings;
  const QSizeF size = ResizableOverlayGeometry::clampedSize(settings.recordingOverlayWidth(),
                                                            settings.recordingOverlayHeight());
  if (QWidget* window = m_previewWindow) {
    QPointF origin(window->pos());
    const OverlayScreenLayout layout = m_services.screens();
    const OverlayScreen* screen = layout.containing(origin);
    if (!screen) screen = layout.mainScreen();
    if (screen) origin = clampOriginIntoVisibleFrame(origin, size, screen->visibleFrame);
    window->setGeometry(QRectF(origin, size).toRect());
    if (auto* resizable = window->findChild<ResizableWindowView*>()) resizable->refreshHostedLayout();
    if (!window->isVisible()) window->show();
    setPreviewVisible(true);
    return;
  }

  auto* window = new QWidget(nullptr);
  FloatingOverlayWindow::configure(window, QString::fromLatin1(kWindowIdentifier), *m_services.exclusions);
  window->setMinimumSize(ResizableOverlayGeometry::kMinimumSize.toSize());
  window->setMaximumSize(ResizableOverlayGeometry::kMaximumSize.toSize());
  ThemedRoot::install(window, settings);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* resizable = new ResizableWindowView(settings, window);
  layout->addWidget(resizable);
  RecordingControlBarContext context;
  context.settings = &settings;
  context.center = m_services.center;
  context.scheduler = m_services.scheduler;
  context.manager = m_services.manager;
  resizable->setHostedContentView(new MobilityCoreRecordingOverlayView(std::move(context), true));
  m_previewWindow = window;
  window->setGeometry(QRectF(placementOrigin(size), size).toRect());
  resizable->refreshHostedLayout();
  window->show();
  setPreviewVisible(true);
}

void RecordingOverlaySizePreviewController::followSizeSettings() {
  QWidget* window = m_previewWindow;
  if (!window) return;
  auto* resizable = window->findChild<ResizableWindowView*>();
  if (resizable && resizable->isUserResizing()) return;
  AppSettings& settings = *m_services.settings;
  const QSizeF wanted = ResizableOverlayGeometry::clampedSize(settings.recordingOverlayWidth(),
                                                              settings.recordingOverlayHeight());
  if (std::abs(wanted.width() - window->width()) > 0.5 || std::abs(wanted.height() - window->height()) > 0.5) {
    QPointF origin(window->pos());  // the top edge stays
    const OverlayScreenLayout layout = m_services.screens();
    const OverlayScreen* screen = layout.containing(origin);
    if (!screen) screen = layout.mainScreen();
    if (screen) origin = clampOriginIntoVisibleFrame(origin, wanted, screen->visibleFrame);
    window->setGeometry(QRectF(origin, wanted).toRect());
  }
  if (resizable) resizable->refreshHostedLayout();
}

bool RecordingOverlaySizePreviewController::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && m_isPreviewRequested) {
    auto* closing = qobject_cast<QWidget*>(watched);
    if (closing && closing->isWindow() && closing != m_previewWindow.data() &&
        closing->objectName() != QLatin1String(kWindowIdentifier)) {
      QWidget* settings = m_services.settingsWindow ? m_services.settingsWindow() : nullptr;
      const bool settingsStays = settings && settings != closing && settings->isVisible();
      if (!settingsStays) {
        setPreviewRequested(false);
        updatePreviewPresentation();
      }
    }
  }
  return QObject::eventFilter(watched, event);
}
