#include "ui/theme/themed_control_styles.h"

#include "ui/theme/theme_chrome_cache.h"
#include "ui/theme/theme_paint.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

using Profile = QuilloraUIThemeChromeProfile;

namespace GlassyButtonStyle {

QSizeF size(const ThemeContext& ctx, const GlassyButtonArgs& args) {
  switch (ctx.profile()) {
    case Profile::classicDecorated: return ClassicThemeControls::glassyButtonSize(args);
    case Profile::folioEditorial: return FolioThemeControls::glassyButtonSize(args);
    case Profile::highContrast: return HighContrastThemeControls::glassyButtonSize(args);
    case Profile::terraceLayered: return TerraceThemeControls::glassyButtonSize(args);
    case Profile::modernDecorated: return ModernThemeControls::glassyButtonSize(args);
    case Profile::flatAccent:
    case Profile::essentialOutline: return FlatThemeControls::glassyButtonSize(args);
  }
  return FlatThemeControls::glassyButtonSize(args);
}

void paint(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
           const ControlState& state) {
  switch (ctx.profile()) {
    case Profile::modernDecorated: ModernThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::classicDecorated: ClassicThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::folioEditorial: FolioThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::highContrast: HighContrastThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::terraceLayered: TerraceThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::flatAccent:
    case Profile::essentialOutline: FlatThemeControls::paintLowGPUFlatButton(p, bounds, ctx, args, state); return;
  }
}

bool tracksHover(const ThemeContext& ctx) { return ctx.profile() == Profile::highContrast; }

int pressEasingMs(const ThemeContext& ctx) { return ctx.profile() == Profile::modernDecorated ? 100 : 0; }

}  // namespace GlassyButtonStyle

namespace SelectableOptionButtonStyle {
namespace {
OptionButtonLayout layoutFor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  switch (ctx.profile()) {
    case Profile::classicDecorated: return ClassicThemeControls::optionButtonLayout(args);
    case Profile::folioEditorial: return FolioThemeControls::optionButtonLayout(args);
    case Profile::highContrast: return HighContrastThemeControls::optionButtonLayout(args);
    case Profile::terraceLayered: return TerraceThemeControls::optionButtonLayout(args);
    default: return effectiveLayout(args);
  }
}
// The style hands the metrics' corner radius to the body when metrics are given.
SelectableOptionButtonArgs forBody(const SelectableOptionButtonArgs& args) {
  SelectableOptionButtonArgs a = args;
  if (a.layoutMetrics) a.cornerRadius = a.layoutMetrics->cornerRadius;
  return a;
}
}  // namespace

QSizeF size(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  const SelectableOptionButtonArgs a = forBody(args);
  return optionButtonSize(a, layoutFor(ctx, a));
}

void paint(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const SelectableOptionButtonArgs& args,
           const ControlState& state) {
  const SelectableOptionButtonArgs a = forBody(args);
  if (!state.enabled) return paintDisabled(p, bounds, ctx, a, [&](QPainter& q, const SelectableOptionButtonArgs& body) { paint(q, bounds, ctx, body, {}); });
  switch (ctx.profile()) {
    case Profile::classicDecorated: ClassicThemeControls::paintOptionButton(p, bounds, ctx, a, state); return;
    case Profile::folioEditorial: FolioThemeControls::paintOptionButton(p, bounds, ctx, a, state); return;
    case Profile::highContrast: HighContrastThemeControls::paintOptionButton(p, bounds, ctx, a, state); return;
    case Profile::terraceLayered: TerraceThemeControls::paintOptionButton(p, bounds, ctx, a, state); return;
    case Profile::modernDecorated: ModernThemeControls::paintOptionButton(p, bounds, ctx, a, state); return;
    case Profile::flatAccent:
    case Profile::essentialOutline: FlatThemeControls::paintOptionButton(p, bounds, ctx, a, state); return;
  }
}

void paintDisabled(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const SelectableOptionButtonArgs& args,
                   const std::function<void(QPainter&, const SelectableOptionButtonArgs&)>& paintBody) {
  // The theme's own body at rest, without the accent fill that marks the button to press (a
  // selected one keeps the theme's selected edge), and no label of its own...
  SelectableOptionButtonArgs body = args;
  body.showsAccentFill = false;
  body.label.clear();
  // ...drawn on a layer first, so the label can be measured against the fill this body really has
  // (each theme fills its options differently)...
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  const QRect area = bounds.toAlignedRect().adjusted(-4, -4, 4, 4);
  QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    QPainter q(&layer);
    q.setRenderHints(p.renderHints());
    q.translate(-area.topLeft());
    paintBody(q, body);
  }
  p.drawImage(area.topLeft(), layer);
  const QPoint middle = ((bounds.center() - QPointF(area.topLeft())) * dpr).toPoint();
  const QColor fill = ThemePaint::composited(layer.pixelColor(middle), ctx.k.background);
  // ...then the label in the theme's disabled text colour where the body would have put it, made
  // to read on that fill: disabled is shown by the quieter colour, not by text nobody can read.
  const QColor label = ThemePaint::readableText(ThemePaint::composited(ctx.k.textDisabled, fill), fill, 3.0);
  paintOptionLabel(p, bounds, args, layoutFor(ctx, args).font, label);
}

QColor labelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args) {
  const SelectableOptionButtonArgs a = forBody(args);
  switch (ctx.profile()) {
    case Profile::classicDecorated: return ClassicThemeControls::optionLabelColor(ctx, a);
    case Profile::folioEditorial: return FolioThemeControls::optionLabelColor(ctx, a);
    case Profile::highContrast: return HighContrastThemeControls::optionLabelColor(ctx, a);
    case Profile::terraceLayered: return TerraceThemeControls::optionLabelColor(ctx, a);
    case Profile::modernDecorated: return ModernThemeControls::optionLabelColor(ctx, a);
    case Profile::flatAccent:
    case Profile::essentialOutline: return FlatThemeControls::optionLabelColor(ctx, a);
  }
  return ctx.k.textPrimary;
}

bool tracksHover(const ThemeContext& ctx) { return ctx.profile() == Profile::highContrast; }
bool easesPress(const ThemeContext& ctx) {
  return ctx.profile() == Profile::classicDecorated || ctx.profile() == Profile::modernDecorated;
}

OptionButtonLayout effectiveLayout(const SelectableOptionButtonArgs& args) { return compactAwareOptionButtonLayout(args); }

}  // namespace SelectableOptionButtonStyle

namespace ThemedToggleStyleBody {

SwitchBody switchBody(const ThemeContext& ctx) {
  switch (ctx.d.effects.togglePresentation) {
    case QuilloraUIThemeTogglePresentation::classicPill: return SwitchBody::classicPill;
    case QuilloraUIThemeTogglePresentation::rectTrack: return SwitchBody::rectTrack;
    case QuilloraUIThemeTogglePresentation::borderedSwitch: return SwitchBody::borderedSwitch;
    case QuilloraUIThemeTogglePresentation::pill:
      if (ctx.profile() == Profile::folioEditorial) return SwitchBody::folioPill;
      if (ctx.profile() == Profile::modernDecorated) return SwitchBody::modernPill;
      return SwitchBody::flatPill;
  }
  return SwitchBody::flatPill;
}

}  // namespace ThemedToggleStyleBody

namespace QuilloraSelectorIconButtonStyle {
namespace {
bool usesTileGradient(const ThemeContext& ctx) {
  return ctx.d.effects.usesGradients &&
         (ctx.profile() == Profile::modernDecorated || ctx.profile() == Profile::classicDecorated);
}
QColor tileAccent(const ThemeContext& ctx, const IconButtonArgs& args) {
  return ctx.d.effects.settingsIconMode == QuilloraSettingsIconMode::essential ? ctx.d.colors.accent : args.accent;
}
}  // namespace

QColor iconColor(const ThemeContext& ctx, const IconButtonArgs& args, const ControlState& state) {
  if (ctx.profile() == Profile::highContrast) return HighContrastThemeControls::iconButtonForeground(ctx, state);
  return args.isProminent ? QColor(Qt::white) : ctx.d.colors.primaryText;
}

double tileStrokeWidth(const ThemeContext& ctx, const IconButtonArgs& args) {
  if (ctx.profile() == Profile::classicDecorated) return args.isProminent ? 1.5 : 1.25;
  return ctx.d.borders.controlStrokeWidth;
}

double opacity(const ControlState& state) { return state.pressed || !state.enabled ? 0.9 : 1.0; }

void paintTile(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const IconButtonArgs& args,
               const ControlState& state) {
  if (ctx.profile() == Profile::highContrast) {
    HighContrastThemeControls::paintIconButtonBackground(p, bounds, ctx, args.cornerRadius, state);
    return;
  }
  const bool g = usesTileGradient(ctx);
  const QColor a = tileAccent(ctx, args);
  const QRectF tile(bounds.center() - QPointF(args.width / 2, args.height / 2), QSizeF(args.width, args.height));
  const QColor base = args.isProminent ? a : ctx.d.colors.cardBackground;
  const bool shadowed = !ctx.d.shadows.layers.isEmpty();
  const QColor shadow = args.isProminent ? atPercent(a, 20) : atPercent(Qt::black, 5);
  const QColor stroke = args.isProminent ? (g ? atPercent(a, 30) : a) : ctx.d.colors.border;
  const double width = tileStrokeWidth(ctx, args);
  const double reach = std::max(ThemeChromeCache::shadowReach(3, 0, 1), width);
  ThemeChromeCache::Key key("icon-tile");
  key << args.width << args.height << args.cornerRadius << args.isProminent << shadowed << shadow << g << base
      << stroke << width;
  ThemeChromeCache::paint(p, tile.adjusted(-reach, -reach, reach, reach), key, [&](QPainter& q) {
    const QPainterPath shape = ThemePaint::roundedRect(tile, args.cornerRadius);
    if (shadowed) ThemePaint::shadow(q, shape, shadow, args.isProminent ? 3 : 1, 0, 1);
    ThemePaint::fill(q, shape, g ? ThemePaint::diagonalGradient(tile, {base, atPercent(base, 80)}) : QBrush(base));
    ThemePaint::stroke(q, shape, stroke, width);
  });
}

}  // namespace QuilloraSelectorIconButtonStyle
