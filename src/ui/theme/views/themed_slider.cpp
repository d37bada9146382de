#include "ui/theme/views/themed_slider.h"

#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <cmath>

namespace {
constexpr int kContinuousSteps = 10000;

// Gone from the layout at once, deleted once the event that switched it has been handled.
template <typename W>
void retire(QPointer<W>& widget) {
  if (!widget) return;
  widget->hide();
  widget->deleteLater();
  widget = nullptr;
}
constexpr double kCustomThumb = 24;
constexpr double kCustomTrack = 6;
}  // namespace

ModernGradientSlider::ModernGradientSlider(DoubleBinding value, double lower, double upper, std::optional<double> step,
                                           std::function<void(bool)> onEditingChanged, QWidget* parent)
    : QWidget(parent),
      m_value(std::move(value)),
      m_lower(lower),
      m_upper(upper),
      m_step(step),
      m_onEditingChanged(std::move(onEditingChanged)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(int(kCustomThumb));
  setFocusPolicy(Qt::StrongFocus);
  ThemedFocusRing::setRadius(this, ThemedFocusRing::kRound);
}

QSize ModernGradientSlider::sizeHint() const { return {200, int(kCustomThumb)}; }

ModernGradientSliderGeometry ModernGradientSlider::geometryNow() const {
  return {double(width()), m_lower, m_upper, m_step, kCustomThumb, kCustomTrack};
}

void ModernGradientSlider::paintEvent(QPaintEvent*) {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const ModernGradientSliderGeometry g = geometryNow();
  const double value = m_value.get ? m_value.get() : m_lower;
  const double T = g.thumbSize, H = g.trackHeight, W = width();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double trackTop = (T - H) / 2;
  const QPainterPath track = ThemePaint::capsule(QRectF(0, trackTop, W, H));
  // The unfilled track stands out at 3:1 from the window and the card it may sit on.
  QColor rest = ctx.k.sliderTrack;
  for (const QColor& ground : {ctx.k.background, ctx.k.surface2}) {
    const QColor opaque = ThemePaint::composited(ground, ctx.dark() ? Qt::black : Qt::white);
    if (ThemePaint::contrastRatio(ThemePaint::composited(rest, opaque), opaque) < 3.0)
      rest = ThemePaint::readableText(ThemePaint::composited(rest, opaque), opaque, 3.0);
  }
  ThemePaint::fill(p, track, rest);
  ThemePaint::stroke(p, track, ctx.k.borderSubtle, 1);
  const double fill = g.fillWidth(value);
  if (fill > 0) ThemePaint::fill(p, ThemePaint::capsule(QRectF(0, trackTop, fill, H)), ctx.k.sliderFill);

  const double x = g.thumbOffset(value);
  const double scale = m_dragging ? 1.1 : 1.0;
  const QPointF centre(x + T / 2, T / 2);
  const double d = T * scale;
  QPainterPath thumb;
  thumb.addEllipse(QRectF(centre - QPointF(d / 2, d / 2), QSizeF(d, d)));
  ThemePaint::shadow(p, thumb, atPercent(ctx.k.sliderFill, m_dragging ? 40 : 20), m_dragging ? 8 : 4, 0, 2);
  ThemePaint::fill(p, thumb, ctx.k.sliderThumbOnAccent);
  QPainterPath ring;
  ring.addEllipse(QRectF(centre - QPointF(d / 2 - 1, d / 2 - 1), QSizeF(d - 2, d - 2)));
  ThemePaint::stroke(p, ring, ctx.k.sliderThumb, 2);
}

void ModernGradientSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const ModernGradientSliderGeometry g = geometryNow();
  const double x = event->position().x();
  const double value = m_value.get ? m_value.get() : m_lower;
  const double thumbLeft = g.thumbOffset(value);
  if (x >= thumbLeft && x <= thumbLeft + g.thumbSize) {
    // The drag begins at once, with no minimum distance.
    dragTo(x);
  } else {
    m_tapPending = true;
  }
}

void ModernGradientSlider::mouseMoveEvent(QMouseEvent* event) {
  if (m_dragging) dragTo(event->position().x());
}

void ModernGradientSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  if (m_dragging) {
    endDrag();
    return;
  }
  if (m_tapPending) {
    m_tapPending = false;
    if (rect().contains(event->position().toPoint()) && m_value.set)
      m_value.set(geometryNow().valueForTap(event->position().x()));
    update();
  }
}

void ModernGradientSlider::keyPressEvent(QKeyEvent* event) {
  if (!(m_upper > m_lower) || !m_value.set || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return QWidget::keyPressEvent(event);
  const double step = m_step && *m_step > 0 ? *m_step : (m_upper - m_lower) / 100;
  // A tenth of the range, in whole steps.
  const double page = std::max(step, std::round((m_upper - m_lower) / 10 / step) * step);
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  switch (event->key()) {
    case Qt::Key_Left: stepBy(mirrored ? step : -step); break;
    case Qt::Key_Right: stepBy(mirrored ? -step : step); break;
    case Qt::Key_Down: stepBy(-step); break;
    case Qt::Key_Up: stepBy(step); break;
    case Qt::Key_PageDown: stepBy(-page); break;
    case Qt::Key_PageUp: stepBy(page); break;
    case Qt::Key_Home: m_value.set(m_lower); break;
    case Qt::Key_End: m_value.set(m_upper); break;
    default: return QWidget::keyPressEvent(event);
  }
  update();
}

void ModernGradientSlider::stepBy(double amount) {
  const double now = m_value.get ? m_value.get() : m_lower;
  m_value.set(sliderClampedValue(sliderSteppedValue(now + amount, m_step), m_lower, m_upper));
}

void ModernGradientSlider::dragTo(double x) {
  if (!m_dragging) {
    if (m_onEditingChanged) m_onEditingChanged(true);
    m_dragging = true;
  }
  if (m_value.set) m_value.set(geometryNow().valueForDrag(x));
  update();
}

void ModernGradientSlider::endDrag() {
  if (m_onEditingChanged) m_onEditingChanged(false);
  m_dragging = false;
  update();
}

ThemedSlider::ThemedSlider(DoubleBinding value, double lower, double upper, std::optional<double> step,
                           const QColor& accentColor, std::function<void(bool)> onEditingChanged, QWidget* parent)
    : QWidget(parent),
      m_value(std::move(value)),
      m_lower(lower),
      m_upper(upper),
      m_step(step),
      m_accentColor(accentColor),
      m_onEditingChanged(onEditingChanged ? std::move(onEditingChanged) : [](bool) {}) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rebuild();
}

bool ThemedSlider::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::ParentChange) rebuild();
  return QWidget::event(event);
}

void ThemedSlider::rebuild() {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  const bool custom = ctx.profile() == QuilloraUIThemeChromeProfile::highContrast;
  if (custom && !m_custom) {
    retire(m_platform);
    m_custom = new ModernGradientSlider(m_value, m_lower, m_upper, m_step, m_onEditingChanged, this);
    layout()->addWidget(m_custom);
  } else if (!custom && !m_platform) {
    retire(m_custom);  // its drag state goes with it
    m_platform = new QSlider(Qt::Horizontal, this);
    const int steps = m_step && *m_step > 0 ? int(std::floor((m_upper - m_lower) / *m_step + 1e-9)) : kContinuousSteps;
    m_platform->setRange(0, std::max(0, steps));
    // The keys move as the high-contrast slider's do: a step (a hundredth of a continuous
    // range), and a tenth of the range a page.
    if (!(m_step && *m_step > 0)) m_platform->setSingleStep(kContinuousSteps / 100);
    m_platform->setPageStep(std::max(1, int(std::lround(steps / 10.0))));
    connect(m_platform, &QSlider::sliderPressed, this, [this] { m_onEditingChanged(true); });
    connect(m_platform, &QSlider::sliderReleased, this, [this] { m_onEditingChanged(false); });
    connect(m_platform, &QSlider::valueChanged, this, [this](int position) {
      if (!m_syncing && m_value.set) m_value.set(platformValue(position));
    });
    layout()->addWidget(m_platform);
  }
  // Tab and a click on the wrapper reach the slider shown now.
  setFocusProxy(m_custom ? static_cast<QWidget*>(m_custom) : m_platform);
  if (m_platform) {
    QPalette palette = m_platform->palette();
    palette.setColor(QPalette::Highlight, ctx.k.sliderFill);
    m_platform->setPalette(palette);
  }
  reload();
}

int ThemedSlider::platformPosition(double value) const {
  if (!(m_upper > m_lower) || std::isnan(value)) return 0;
  const double clamped = sliderClampedValue(value, m_lower, m_upper);
  if (m_step && *m_step > 0) return int(std::lround((clamped - m_lower) / *m_step));
  return int(std::lround((clamped - m_lower) / (m_upper - m_lower) * kContinuousSteps));
}

double ThemedSlider::platformValue(int position) const {
  if (!(m_upper > m_lower)) return m_lower;
  if (m_step && *m_step > 0) return sliderClampedValue(m_lower + position * *m_step, m_lower, m_upper);
  return m_lower + (m_upper - m_lower) * position / kContinuousSteps;
}

void ThemedSlider::reload() {
  if (m_platform && m_value.get) {
    m_syncing = true;
    m_platform->setValue(platformPosition(m_value.get()));
    m_syncing = false;
  }
  if (m_custom) m_custom->update();
}
