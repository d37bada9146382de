#include "ui/theme/views/themed_buttons.h"

#include "ui/theme/theme_symbol.h"
#include "ui/theme/themed_control_styles.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_root.h"

#include <QEnterEvent>
#include <algorithm>
#include <QFontMetricsF>
#include <QPainter>

ControlState ThemedButtonBase::controlState() const {
  ControlState s;
  s.pressed = isDown();
  s.hovered = m_hovered;
  s.enabled = isEnabled();
  s.pressedAmount = m_pressEasingMs > 0 ? m_pressedAmount : (isDown() ? 1 : 0);
  return s;
}

bool ThemedButtonBase::isLabelShortened() const { return !text().isEmpty() && width() + 1 < sizeHint().width(); }

void ThemedButtonBase::syncShortenedLabelToolTip() {
  const bool shortened = isLabelShortened();
  if (shortened && (toolTip().isEmpty() || m_toolTipIsLabel)) {
    QString full = text();
    full.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (toolTip() != full) setToolTip(full);
    m_toolTipIsLabel = true;
  } else if (!shortened && m_toolTipIsLabel) {
    setToolTip(QString());
    m_toolTipIsLabel = false;
  }
}

void ThemedButtonBase::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  syncShortenedLabelToolTip();
}

void ThemedButtonBase::enterEvent(QEnterEvent* event) {
  m_hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ThemedButtonBase::leaveEvent(QEvent* event) {
  m_hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void ThemedButtonBase::setPressEasing(int ms, QEasingCurve::Type curve) {
  m_press.setEasingCurve(curve);
  if (m_pressEasingMs == ms) return;
  m_pressEasingMs = ms;
  if (ms > 0 && !m_pressConnected) {
    m_pressConnected = true;
    connect(&m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      m_pressedAmount = v.toDouble();
      update();
    });
  }
}

bool ThemedButtonBase::event(QEvent* event) {
  // A deferred delete ends the button inside the base handler: nothing of it may be read after.
  if (event->type() == QEvent::DeferredDelete) return QAbstractButton::event(event);
  const bool result = QAbstractButton::event(event);
  if (m_pressEasingMs > 0 && isDown() != m_wasDown) {
    m_wasDown = isDown();
    m_press.stop();
    m_press.setStartValue(m_pressedAmount);
    m_press.setEndValue(m_wasDown ? 1.0 : 0.0);
    m_press.setDuration(m_pressEasingMs);
    m_press.start();
  }
  return result;
}

GlassyButton::GlassyButton(const QString& text, QWidget* parent) : ThemedButtonBase(parent) {
  setText(text);
  setAttribute(Qt::WA_Hover);
}

void GlassyButton::setColor(const QColor& color) {
  m_color = color;
  update();
}
void GlassyButton::setProminent(bool prominent) {
  m_prominent = prominent;
  update();
}
void GlassyButton::setCompact(bool compact) {
  m_compact = compact;
  updateGeometry();
  update();
}

void GlassyButton::setSymbol(const QString& symbol) {
  m_symbol = symbol;
  updateGeometry();
  update();
}

GlassyButtonArgs GlassyButton::args(const ThemeContext& ctx) const {
  return {m_color.isValid() ? m_color : ctx.k.accent, m_prominent, m_compact, text(), font(), m_symbol};
}

QSize GlassyButton::sizeHint() const {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  return GlassyButtonStyle::size(ctx, args(ctx)).toSize() + QSize(2, 2);
}

bool GlassyButton::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish) {
    setPressEasing(GlassyButtonStyle::pressEasingMs(ThemeEnvironment::context(this)), QEasingCurve::InOutQuad);
    updateGeometry();
  }
  return ThemedButtonBase::event(event);
}

void GlassyButton::paintEvent(QPaintEvent*) {
  syncShortenedLabelToolTip();
  const ThemeContext ctx = ThemeEnvironment::context(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  ControlState state = controlState();
  if (!GlassyButtonStyle::tracksHover(ctx)) state.hovered = false;
  GlassyButtonStyle::paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), ctx, args(ctx), state);
}

SelectableOptionButton::SelectableOptionButton(const QString& text, QWidget* parent) : ThemedButtonBase(parent) {
  setText(text);
  setAttribute(Qt::WA_Hover);
  // A rounded option takes the width its row gives it; a circle keeps its 44 points.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  shapeFocusRing();
}

// The ring follows the body, which lies a pixel inside the button.
void SelectableOptionButton::shapeFocusRing() {
  const double radius = m_args.layoutMetrics ? m_args.layoutMetrics->cornerRadius : m_args.cornerRadius;
  ThemedFocusRing::setRadius(this, m_args.layout == SelectableOptionButtonLayout::circle ? ThemedFocusRing::kRound : radius + 1);
}

void SelectableOptionButton::setSelected(bool selected) {
  m_args.isSelected = selected;
  update();
}
void SelectableOptionButton::setAccentColor(const QColor& color) {
  m_args.accentColor = color;
  update();
}
void SelectableOptionButton::setCornerRadius(double radius) {
  m_args.cornerRadius = radius;
  shapeFocusRing();
  update();
}
void SelectableOptionButton::setCompact(bool compact) {
  m_args.isCompact = compact;
  updateGeometry();
  update();
}
void SelectableOptionButton::setLayoutMetrics(const std::optional<SegmentLayoutMetrics>& metrics) {
  m_args.layoutMetrics = metrics;
  shapeFocusRing();
  updateGeometry();
  update();
}
void SelectableOptionButton::setOptionLayout(SelectableOptionButtonLayout layout) {
  m_args.layout = layout;
  shapeFocusRing();
  setSizePolicy(layout == SelectableOptionButtonLayout::circle ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                QSizePolicy::Fixed);
  updateGeometry();
  update();
}
void SelectableOptionButton::setAlwaysHighContrast(bool always) {
  m_alwaysHighContrast = always;
  updateGeometry();
  update();
}
void SelectableOptionButton::setBodyOpacity(double opacity) {
  m_bodyOpacity = std::clamp(opacity, 0.0, 1.0);
  update();
}

QColor SelectableOptionButton::labelColor() const {
  const ThemeContext ctx = ThemeEnvironment::context(this);
  SelectableOptionButtonArgs a = m_args;
  if (!a.accentColor.isValid()) a.accentColor = ctx.k.accent;
  if (m_alwaysHighContrast) return HighContrastThemeControls::optionLabelColor(ctx, a);
  return SelectableOptionButtonStyle::labelColor(ctx, a);
}

void SelectableOptionButton::setShowsAccentFill(bool shows) {
  m_args.showsAccentFill = shows;
  update();
}

QSize SelectableOptionButton::sizeHint() const { return sizeHintAs(m_args.isCompact); }

QSize SelectableOptionButton::sizeHintAs(bool compact) const {
  SelectableOptionButtonArgs a = m_args;
  a.isCompact = compact;
  a.label = text();
  a.font = font();
  if (m_alwaysHighContrast) {
    if (a.layoutMetrics) a.cornerRadius = a.layoutMetrics->cornerRadius;
    return optionButtonSize(a, HighContrastThemeControls::optionButtonLayout(a)).toSize() + QSize(2, 2);
  }
  return SelectableOptionButtonStyle::size(ThemeEnvironment::context(this), a).toSize() + QSize(2, 2);
}

bool SelectableOptionButton::event(QEvent* event) {
  if (event->type() == ThemedRoot::themeChangeEventType() || event->type() == QEvent::Polish) {
    setPressEasing(SelectableOptionButtonStyle::easesPress(ThemeEnvironment::context(this)) ? 120 : 0);
    updateGeometry();
  }
  return ThemedButtonBase::event(event);
}

QSize SelectableOptionButton::minimumSizeHint() const {
  const QSize full = sizeHint();
  if (m_args.layout == SelectableOptionButtonLayout::circle) return full;
  SelectableOptionButtonArgs a = m_args;
  a.font = font();
  const OptionButtonLayout layout = SelectableOptionButtonStyle::effectiveLayout(a);
  const QFontMetricsF metrics(layout.font);
  const int least = int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Mmm…")) + 2 * layout.horizontalPadding)) + 2;
  return {std::min(full.width(), least), full.height()};
}

void SelectableOptionButton::paintEvent(QPaintEvent*) {
  syncShortenedLabelToolTip();
  const ThemeContext ctx = ThemeEnvironment::context(this);
  SelectableOptionButtonArgs a = m_args;
  a.label = text();
  a.font = font();
  if (!a.accentColor.isValid()) a.accentColor = ctx.k.accent;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(m_bodyOpacity);
  ControlState state = controlState();
  const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (m_alwaysHighContrast) {
    if (a.layoutMetrics) a.cornerRadius = a.layoutMetrics->cornerRadius;
    if (!state.enabled)
      SelectableOptionButtonStyle::paintDisabled(p, bounds, ctx, a, [&](QPainter& q, const SelectableOptionButtonArgs& body) {
        HighContrastThemeControls::paintOptionButton(q, bounds, ctx, body, {});
      });
    else
      HighContrastThemeControls::paintOptionButton(p, bounds, ctx, a, state);
    return;
  }
  if (!SelectableOptionButtonStyle::tracksHover(ctx)) state.hovered = false;
  SelectableOptionButtonStyle::paint(p, bounds, ctx, a, state);
}

SelectorIconButton::SelectorIconButton(const QString& symbol, QWidget* parent)
    : ThemedButtonBase(parent), m_symbol(symbol) {
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SelectorIconButton::setSymbol(const QString& symbol) {
  m_symbol = symbol;
  update();
}
void SelectorIconButton::setCornerRadius(double radius) {
  m_args.cornerRadius = radius;
  update();
}
void SelectorIconButton::setProminent(bool prominent) {
  m_args.isProminent = prominent;
  update();
}
void SelectorIconButton::setAccent(const QColor& accent) {
  m_args.accent = accent;
  update();
}
void SelectorIconButton::setTileSize(double width, double height) {
  m_args.width = width;
  m_args.height = height;
  updateGeometry();
  update();
}
void SelectorIconButton::setIconPointSize(double pointSize) {
  m_args.iconPointSize = pointSize;
  update();
}

void SelectorIconButton::setAlwaysHighContrast(bool always) {
  m_alwaysHighContrast = always;
  update();
}

// A pixel of room around the tile for its stroke and shadow.
QSize SelectorIconButton::sizeHint() const {
  return {int(std::ceil(m_args.width)) + 4, int(std::ceil(m_args.height)) + 4};
}

void SelectorIconButton::paintEvent(QPaintEvent*) {
  ThemeContext ctx = ThemeEnvironment::context(this);
  IconButtonArgs args = m_args;
  if (!args.accent.isValid()) args.accent = ctx.k.accent;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ControlState state = controlState();
  // Disabled: a plain tile (no accent to press) and the symbol in the theme's disabled text colour.
  if (!state.enabled) args.isProminent = false;
  if (m_alwaysHighContrast || ctx.profile() == QuilloraUIThemeChromeProfile::highContrast) {
    // The high-contrast body: hover and pressed shades over the whole button, the symbol padded.
    HighContrastThemeControls::paintIconButtonBackground(p, rect(), ctx, args.cornerRadius, state);
    ThemeSymbol::paint(p, QRectF(rect()).adjusted(6, 4, -6, -4), m_symbol, args.iconPointSize,
                       state.enabled ? HighContrastThemeControls::iconButtonForeground(ctx, state) : ctx.k.textDisabled);
    return;
  }
  p.setOpacity(QuilloraSelectorIconButtonStyle::opacity(state));
  QuilloraSelectorIconButtonStyle::paintTile(p, rect(), ctx, args, state);
  ThemeSymbol::paint(p, rect(), m_symbol, args.iconPointSize,
                     state.enabled ? QuilloraSelectorIconButtonStyle::iconColor(ctx, args, state) : ctx.k.textDisabled);
}
