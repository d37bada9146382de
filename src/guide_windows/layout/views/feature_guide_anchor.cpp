#include "guide_windows/layout/views/feature_guide_anchor.h"

#include "colour_vision/colour_vision_mapping.h"
#include "guide_windows/layout/views/feature_guide_scroll_coordinator.h"
#include "settings/store/system_colors.h"

#include <QEvent>
#include <QPainter>
#include <QPen>
#include <QPropertyAnimation>

namespace FeatureGuideAnchor {

void mark(QWidget* widget, const QString& anchorId) { widget->setProperty(propertyName, anchorId); }

QString anchorId(const QWidget* widget) { return widget->property(propertyName).toString(); }

QWidget* find(QWidget* root, const QString& id) {
  if (!root || id.isEmpty()) return nullptr;
  if (anchorId(root) == id) return root;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (anchorId(child) == id) return child;
  return nullptr;
}

}  // namespace FeatureGuideAnchor

namespace {
constexpr qreal kOutlineWidth = 2;
constexpr qreal kOutlineRadius = 10;
constexpr qreal kOutlineOpacity = 0.65;
}  // namespace

FeatureGuideHighlightOverlay::FeatureGuideHighlightOverlay(QWidget* anchor)
    : QWidget(anchor), m_anchorId(FeatureGuideAnchor::anchorId(anchor)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(anchor->rect());
  anchor->installEventFilter(this);
  raise();
  show();
  animateFade(1);
}

void FeatureGuideHighlightOverlay::setFade(qreal fade) {
  m_fade = fade;
  update();
}

void FeatureGuideHighlightOverlay::fadeOutAndDelete() {
  m_anchorId.clear();  // no longer outlines anything, even while it fades
  QPropertyAnimation* animation = animateFade(0);
  connect(animation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
}

QPropertyAnimation* FeatureGuideHighlightOverlay::animateFade(qreal to) {
  auto* animation = new QPropertyAnimation(this, "fade", this);
  animation->setDuration(FeatureGuideScrollCoordinator::kAnimationMs);
  animation->setEasingCurve(FeatureGuideScrollCoordinator::easeInOut());
  animation->setEndValue(to);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  return animation;
}

bool FeatureGuideHighlightOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // Stay above children the anchor gains later.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) raise();
  }
  return QWidget::eventFilter(watched, event);
}

void FeatureGuideHighlightOverlay::paintEvent(QPaintEvent*) {
  if (m_fade <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor colour = colorblindAdjustedColor(SystemColors::teal());
  colour.setAlphaF(float(kOutlineOpacity * m_fade));
  QPen pen(colour, kOutlineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // A child cannot draw outside its parent, so the stroke lies just inside the anchor's edge.
  const qreal inset = kOutlineWidth / 2;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kOutlineRadius, kOutlineRadius);
}
