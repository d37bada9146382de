#include "recording/overlays/views/recording_paused_overlay_controller.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"
#include "recording/overlays/views/floating_overlay_window.h"
#include "recording/overlays/views/recording_paused_overlay.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QApplication>
#include <QEvent>
#include <QPropertyAnimation>

namespace {

std::function<QString()>& sharedPauseShortcutSource() {
  static std::function<QString()> source;
  return source;
}

}  // namespace

RecordingPausedOverlayController& RecordingPausedOverlayController::shared() {
  static RecordingPausedOverlayController* instance = [] {
    Services s;
    s.scheduler = &Scheduler::main();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.mover = &QuilloraBorderlessWindowMovementController::shared();
    s.resumeRecording = [] { RecordingManager::shared().resumeRecording(); };
    s.pauseShortcutText = [] { return sharedPauseShortcutSource() ? sharedPauseShortcutSource()() : QString(); };
    return new RecordingPausedOverlayController(std::move(s));
  }();
  return *instance;
}

void RecordingPausedOverlayController::setPauseShortcutSource(std::function<QString()> source) {
  sharedPauseShortcutSource() = std::move(source);
}

RecordingPausedOverlayController::RecordingPausedOverlayController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {}

RecordingPausedOverlayController::~RecordingPausedOverlayController() {
  if (m_overlay) {
    if (m_services.mover) m_services.mover->unregisterWindow(m_overlay);
    delete m_overlay.data();
  }
}

QPointF RecordingPausedOverlayController::defaultOrigin(const QSizeF& size) const {
  const OverlayScreenLayout layout = m_services.screens();
  const OverlayScreen* screen = layout.mainOrFirst();
  if (!screen) return {0, 0};
  const QRectF& v = screen->visibleFrame;
  return {v.center().x() - size.width() / 2, v.top() + kTopGap};
}

QPointF RecordingPausedOverlayController::clampedOrigin(const QPointF& point, const QSizeF& size) const {
  const OverlayScreenLayout layout = m_services.screens();
  const OverlayScreen* screen = layout.containing(point);
  if (!screen) screen = layout.mainScreen();
  if (!screen) return point;
  return clampOriginIntoVisibleFrame(point, size, screen->visibleFrame);
}

void RecordingPausedOverlayController::setVisible(bool visible) {
  if (visible) {
    if (m_overlay) return;
    const QString shortcut = m_services.pauseShortcutText ? m_services.pauseShortcutText() : QString();
    auto* overlay = new RecordingPausedOverlay(*m_services.scheduler, shortcut, m_services.resumeRecording);
    // The panel takes clicks (its Resume button) but never the keyboard focus.
    FloatingOverlayWindow::configure(overlay, QStringLiteral("RecordingPausedOverlay"), *m_services.exclusions);
    const QSizeF size(RecordingPausedOverlay::kWidth, RecordingPausedOverlay::kHeight);
    overlay->setFixedSize(size.toSize());
    const QPointF origin = sessionPlacedOrigin ? clampedOrigin(*sessionPlacedOrigin, size) : defaultOrigin(size);
    overlay->move(origin.toPoint());
    if (m_services.mover) m_services.mover->registerWindow(overlay, true, false);
    overlay->installEventFilter(this);
    overlay->setWindowOpacity(0);
    overlay->show();
    overlay->raise();
    auto* fadeIn = new QPropertyAnimation(overlay, "windowOpacity", overlay);
    fadeIn->setDuration(200);
    fadeIn->setEndValue(1.0);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    m_overlay = overlay;
    return;
  }
  RecordingPausedOverlay* overlay = m_overlay;
  if (!overlay) return;
  m_overlay = nullptr;
  overlay->removeEventFilter(this);
  if (m_services.mover) m_services.mover->unregisterWindow(overlay);
  auto* fadeOut = new QPropertyAnimation(overlay, "windowOpacity", overlay);
  fadeOut->setDuration(200);
  fadeOut->setEndValue(0.0);
  fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
  // Ordered out when the fade ends; the exclusion keeper lets go of it as it hides.
  const QPointer<RecordingPausedOverlay> weak(overlay);
  m_services.scheduler->after(
      200,
      [weak] {
        if (!weak) return;
        weak->hide();
        weak->deleteLater();
      },
      overlay);
}

bool RecordingPausedOverlayController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_overlay && event->type() == QEvent::Move && !m_placing) {
    QWidget* window = m_overlay;
    const QPointF clamped = clampedOrigin(QPointF(window->pos()), QSizeF(window->size()));
    if (clamped != QPointF(window->pos())) {
      m_placing = true;
      window->move(clamped.toPoint());
      m_placing = false;
    }
    sessionPlacedOrigin = clamped;
  }
  return QObject::eventFilter(watched, event);
}
