#include "ui/theme/views/themed_focus_ring.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

// Far enough from the surfaces to stay 3:1 from the mid-toned bodies of filled controls too
// (a red swatch, a blue track), where the contrasting line does not already stand out.
constexpr double kRingContrast = 12;

ThemedFocusRing*& instance() {
  static ThemedFocusRing* ring = nullptr;
  return ring;
}

// Drawn over the focused control as a sibling stacked just above it, so that it covers the
// control's own children (a scroll area's bars) too; it never takes a click.
class FocusRingOverlay final : public QWidget {
 public:
  explicit FocusRingOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quilloraFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }
  QPointer<QWidget> target;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!target) return;
    const ThemeContext ctx = ThemeEnvironment::context(target);
    const QVariant asked = target->property(ThemedFocusRing::kRadiusProperty);
    double radius = asked.isValid() ? asked.toDouble() : 6.0;
    if (radius < 0) radius = std::min(width(), height()) / 2.0;
    radius = std::min(radius, std::min(width(), height()) / 2.0);
    const QColor ring = ThemedFocusRing::ringColour(ctx);
    const QColor line = ThemedFocusRing::innerLineColour(ctx);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // A line of the contrasting colour on each side of a three-pixel ring: whatever the control
    // and its surroundings are made of at its edge (a border of a pixel or two, a mid-toned
    // track), part of the ring stands out from it. The inner line is two pixels wide so that it
    // stays solid along a round control's curve.
    ThemePaint::innerStroke(p, bounds, radius, line, 1);
    ThemePaint::innerStroke(p, bounds.adjusted(1, 1, -1, -1), std::max(0.0, radius - 1), ring, 3);
    ThemePaint::innerStroke(p, bounds.adjusted(4, 4, -4, -4), std::max(0.0, radius - 4), line, 2);
  }
};

}  // namespace

void ThemedFocusRing::install() {
  if (instance() || !qApp) return;
  auto* ring = new ThemedFocusRing(qApp);
  instance() = ring;
  connect(qApp, &QApplication::focusChanged, ring, [ring](QWidget*, QWidget* now) { ring->focusChanged(now); });
  ring->focusChanged(QApplication::focusWidget());
}

bool ThemedFocusRing::drawsFor(const QWidget* widget) {
  if (!widget || widget->isWindow()) return false;
  const QVariant own = widget->property(kDrawsProperty);
  return !own.isValid() || own.toBool();
}

QColor ThemedFocusRing::ringColour(const ThemeContext& ctx) {
  const QColor window = ThemePaint::composited(ctx.d.colors.windowBackground, ctx.dark() ? Qt::black : Qt::white);
  const QColor card = ThemePaint::composited(ctx.d.colors.cardBackground, window);
  QColor ring = ctx.k.accent;
  ring.setAlpha(255);
  // Both surfaces lie on the same side of the accent in every theme: stepping against the one it
  // reads worse on keeps it readable on the other.
  for (int i = 0; i < 2; ++i) {
    const QColor worse = ThemePaint::contrastRatio(ring, window) < ThemePaint::contrastRatio(ring, card) ? window : card;
    if (ThemePaint::contrastRatio(ring, worse) >= kRingContrast) break;
    ring = ThemePaint::readableText(ring, worse, kRingContrast);
  }
  return ring;
}

void ThemedFocusRing::setRadius(QWidget* widget, double radius) { widget->setProperty(kRadiusProperty, radius); }

QColor ThemedFocusRing::innerLineColour(const ThemeContext& ctx) {
  const QColor ring = ringColour(ctx);
  return ThemePaint::contrastRatio(ring, Qt::white) >= ThemePaint::contrastRatio(ring, Qt::black) ? QColor(Qt::white)
                                                                                                 : QColor(Qt::black);
}

QWidget* ThemedFocusRing::ringedWidget() {
  ThemedFocusRing* ring = instance();
  return ring && ring->m_overlay && ring->m_overlay->isVisible() ? ring->m_target.data() : nullptr;
}

void ThemedFocusRing::focusChanged(QWidget* now) {
  // The same condition as the platform's own focus frames: the keyboard has moved the focus in
  // this window (a click alone shows none).
  if (now && drawsFor(now) && ThemedRoot::of(now) && now->window()->testAttribute(Qt::WA_KeyboardFocusChange))
    ring(now);
  else
    unring();
}

void ThemedFocusRing::ring(QWidget* widget) {
  if (m_target != widget) {
    unring();
    m_target = widget;
    widget->installEventFilter(this);
  }
  QWidget* parent = widget->parentWidget();
  if (!m_overlay) m_overlay = new FocusRingOverlay(parent);
  else if (m_overlay->parentWidget() != parent) m_overlay->setParent(parent);
  static_cast<FocusRingOverlay*>(m_overlay.data())->target = widget;
  place();
}

void ThemedFocusRing::place() {
  if (!m_overlay || !m_target) return;
  m_overlay->setGeometry(m_target->geometry());
  m_overlay->raise();
  m_overlay->setVisible(m_target->isVisible());
  m_overlay->update();
}

void ThemedFocusRing::unring() {
  if (m_target) m_target->removeEventFilter(this);
  m_target = nullptr;
  if (m_overlay) m_overlay->hide();
}

bool ThemedFocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_target) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ZOrderChange: place(); break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}
