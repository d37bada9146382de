#include "ui/theme/views/themed_focus_ring.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_root.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace {

// Far enough from the surfaces to stay 3:1 from the mid-toned bodies of filled controls too
// (a red swatch, a blue track), where the contrasting line does not already stand out.
constexpr double kRingContrast = 12;

ThemedFocusRing*& instance() {
  static ThemedFocusRing* ring = nullptr;
  return ring;
}

// How far the ring reaches out of the control: a line, the ring, and a line against the control.
constexpr int kReach = 6;

// Whether `widget` is the viewport of a scroll area: what lies in it scrolls, and a ring drawn
// outside it would stay put while its control scrolls away.
bool isViewport(const QWidget* widget) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
  return area && area->viewport() == widget;
}

// The widget the ring is drawn in, so that no neighbour of the control or of its containers is
// stacked above the ring or clips it: the control's window, or the nearest scrolled viewport
// while the ring fits in it or the control is partly scrolled out of it (the viewport then cuts
// both alike). A control wholly in sight at the very edge of a page that scrolls no further
// gets its ring drawn over the scroll area's surroundings.
QWidget* ringHost(QWidget* target) {
  QWidget* host = target->parentWidget();
  while (host && !host->isWindow() && host->parentWidget()) {
    if (isViewport(host)) {
      const QRect control(target->mapTo(host, QPoint(0, 0)), target->size());
      const QRect around = control.adjusted(-kReach, -kReach, kReach, kReach);
      if (host->rect().contains(around) || !host->rect().contains(control)) break;
    }
    host = host->parentWidget();
  }
  return host;
}

// Drawn around the focused control, outside its rectangle, so that it never covers what the
// control shows; stacked above the control's neighbours. It never takes a click.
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
    // The control's own corner, grown by the ring's reach.
    const QSize control = target->size();
    double radius = asked.isValid() ? asked.toDouble() : 6.0;
    if (radius < 0) radius = std::min(control.width(), control.height()) / 2.0;
    radius = std::min(radius, std::min(control.width(), control.height()) / 2.0) + kReach;
    const QColor ring = ThemedFocusRing::ringColour(ctx);
    const QColor line = ThemedFocusRing::innerLineColour(ctx);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    // A line of the contrasting colour on each side of a three-pixel ring: whatever the control
    // and its surroundings are made of at its edge (a border of a pixel or two, a mid-toned
    // track), part of the ring stands out from it. The line against the control is two pixels
    // wide so that it stays solid along a round control's curve.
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
    // Its containers move the control too (a page scrolls), up to the window.
    for (QWidget* w = widget->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
      w->installEventFilter(this);
      m_between << w;
    }
  }
  // A control the keyboard reaches at the edge of a scrolled page comes in far enough for its
  // ring to show too.
  for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
    if (!isViewport(w)) continue;
    if (auto* area = qobject_cast<QScrollArea*>(w->parentWidget()); area && area->widget() && area->widget()->isAncestorOf(widget))
      area->ensureWidgetVisible(widget, kReach + 2, kReach + 2);
    break;
  }
  place();
}

void ThemedFocusRing::place() {
  if (!m_target) return;
  QWidget* host = ringHost(m_target);
  if (!m_overlay) m_overlay = new FocusRingOverlay(host);
  else if (m_overlay->parentWidget() != host) m_overlay->setParent(host);
  static_cast<FocusRingOverlay*>(m_overlay.data())->target = m_target;
  const QRect control(host ? m_target->mapTo(host, QPoint(0, 0)) : m_target->pos(), m_target->size());
  m_overlay->setGeometry(control.adjusted(-kReach, -kReach, kReach, kReach));
  m_overlay->raise();
  m_overlay->setVisible(m_target->isVisible());
  m_overlay->update();
}

void ThemedFocusRing::unring() {
  if (m_target) m_target->removeEventFilter(this);
  for (QWidget* between : std::as_const(m_between))
    if (between) between->removeEventFilter(this);
  m_between.clear();
  m_target = nullptr;
  if (m_overlay) m_overlay->hide();
}

bool ThemedFocusRing::eventFilter(QObject* watched, QEvent* event) {
  const bool between = std::any_of(m_between.cbegin(), m_between.cend(),
                                   [watched](const QPointer<QWidget>& w) { return w.data() == watched; });
  if (watched == m_target || between) {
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
