#include "ui/theme/themed_control_styles.h"

#include "ui/theme/theme_paint.h"

using Profile = QuilloraUIThemeChromeProfile;

namespace GlassyButtonStyle {

QSizeF size(const ThemeContext& ctx, const GlassyButtonArgs& args) {
  switch (ctx.profile()) {
    case Profile::classicDecorated: return ClassicThemeControls::glassyButtonSize(args);
    case Profile::folioEditorial: return FolioThemeControls::glassyButtonSize(args);
    case Profile::highContrast: return HighContrastThemeControls::glassyButtonSize(args);
    case Profile::terraceLayered: return TerraceThemeControls::glassyButtonSize(args);
    default: return FlatThemeControls::glassyButtonSize(args);
  }
}

void paint(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
           const ControlState& state) {
  switch (ctx.profile()) {
    case Profile::modernDecorated: PlainThemeControls::paintModernGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::classicDecorated: ClassicThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::folioEditorial: FolioThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::highContrast: HighContrastThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::terraceLayered: TerraceThemeControls::paintGlassyButton(p, bounds, ctx, args, state); return;
    case Profile::flatAccent:
    case Profile::essentialOutline: FlatThemeControls::paintLowGPUFlatButton(p, bounds, ctx, args, state); return;
  }
}

bool tracksHover(const ThemeContext& ctx) { return ctx.profile() == Profile::highContrast; }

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

QColor foreground(const ThemeContext& ctx, const ControlState& state) {
  if (ctx.profile() == Profile::highContrast) return HighContrastThemeControls::iconButtonForeground(ctx, state);
  return state.hovered || state.pressed ? ctx.k.iconHover : ctx.k.iconDefault;
}

void paintBackground(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, double cornerRadius,
                     const ControlState& state) {
  if (ctx.profile() == Profile::highContrast) {
    HighContrastThemeControls::paintIconButtonBackground(p, bounds, ctx, cornerRadius, state);
    return;
  }
  if (state.pressed || state.hovered)
    ThemePaint::fill(p, ThemePaint::roundedRect(bounds, cornerRadius),
                     state.pressed ? ctx.k.activeSurface : ctx.k.hoverSurface);
}

}  // namespace QuilloraSelectorIconButtonStyle
