#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"

#include "guide_windows/layout/views/feature_guide_anchor.h"
#include "platform/foundation/scheduler.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

QEasingCurve FeatureGuideScrollCoordinator::easeInOut() {
  // The usual ease-in-out cubic (0.42, 0, 0.58, 1).
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

FeatureGuideScrollCoordinator::FeatureGuideScrollCoordinator(QScrollArea* scrollArea)
    : FeatureGuideScrollCoordinator(scrollArea, Scheduler::main()) {}

FeatureGuideScrollCoordinator::FeatureGuideScrollCoordinator(QScrollArea* scrollArea, Scheduler& scheduler)
    : QObject(scrollArea), m_scrollArea(scrollArea), m_scheduler(scheduler) {
  scrollArea->installEventFilter(this);
}

void FeatureGuideScrollCoordinator::setFocus(const std::optional<FeatureGuideFocus>& focus, quint64 generation) {
  const bool changed = generation != m_generation;
  m_focus = focus;
  m_generation = generation;
  if (changed && m_scrollArea->isVisible()) handleFocus();
}

bool FeatureGuideScrollCoordinator::eventFilter(QObject* watched, QEvent* event) {
  // The content comes on screen: the window opens or is shown again (not a mere un-minimise).
  if (watched == m_scrollArea && event->type() == QEvent::Show && !event->spontaneous()) handleFocus();
  return QObject::eventFilter(watched, event);
}

void FeatureGuideScrollCoordinator::handleFocus() {
  if (!m_focus) return;
  const QString anchorId = m_focus->anchorId;
  // Twice: the second catches content whose layout was still settling at the first.
  m_scheduler.after(0, [this, anchorId] { scrollToAnchor(anchorId); }, this);
  m_scheduler.after(kSecondScrollMs, [this, anchorId] { scrollToAnchor(anchorId); }, this);
  setHighlighted(anchorId);
  // Clears only what this handling set: a newer anchor keeps its own full time.
  m_scheduler.after(kHighlightMs, [this, anchorId] {
    if (m_highlighted == anchorId) setHighlighted(std::nullopt);
  }, this);
}

void FeatureGuideScrollCoordinator::scrollToAnchor(const QString& anchorId) {
  QWidget* content = m_scrollArea->widget();
  QWidget* anchor = FeatureGuideAnchor::find(content, anchorId);
  if (!anchor) return;  // an anchor this content does not carry scrolls nothing
  const QPoint centre = anchor->mapTo(content, anchor->rect().center());
  const QPoint origin = anchor->mapTo(content, QPoint(0, 0));
  const QSize viewport = m_scrollArea->viewport()->size();
  // An anchor taller (wider) than the view shows from its start: centred, its start would be cut.
  const int y = anchor->height() > viewport.height() ? origin.y() : centre.y() - viewport.height() / 2;
  const int x = anchor->width() > viewport.width() ? origin.x() : centre.x() - viewport.width() / 2;
  animateScrollBar(m_verticalScroll, m_scrollArea->verticalScrollBar(), y);
  animateScrollBar(m_horizontalScroll, m_scrollArea->horizontalScrollBar(), x);
}

void FeatureGuideScrollCoordinator::animateScrollBar(QPointer<QPropertyAnimation>& running, QScrollBar* scrollBar,
                                                     int target) {
  const int clamped = std::clamp(target, scrollBar->minimum(), scrollBar->maximum());
  if (running) running->stop();
  if (scrollBar->value() == clamped) return;
  auto* animation = new QPropertyAnimation(scrollBar, "value", this);
  animation->setDuration(kAnimationMs);
  animation->setEasingCurve(easeInOut());
  animation->setEndValue(clamped);
  running = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void FeatureGuideScrollCoordinator::setHighlighted(const std::optional<QString>& anchorId) {
  if (m_highlighted == anchorId) return;
  m_highlighted = anchorId;
  if (m_overlay) m_overlay->fadeOutAndDelete();
  m_overlay = nullptr;
  if (anchorId) {
    if (QWidget* anchor = FeatureGuideAnchor::find(m_scrollArea->widget(), *anchorId))
      m_overlay = new FeatureGuideHighlightOverlay(anchor);
  }
  emit highlightedAnchorChanged();
}
