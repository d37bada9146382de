#pragma once

#include "ui/theme/themed_control_bodies.h"

#include <functional>

// The generic styles: each builds nothing of its own but picks the body of the current theme.
namespace GlassyButtonStyle {
QSizeF size(const ThemeContext& ctx, const GlassyButtonArgs& args);
void paint(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
           const ControlState& state);
// Whether the body shows hovering (the high-contrast one) or eases its press (the flat one
// where the theme animates), so the widget tracks only what shows.
bool tracksHover(const ThemeContext& ctx);
// The glass plate eases into and out of its pressed size over 0.1 s; the other bodies jump.
int pressEasingMs(const ThemeContext& ctx);
}  // namespace GlassyButtonStyle

namespace SelectableOptionButtonStyle {
QSizeF size(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
void paint(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const SelectableOptionButtonArgs& args,
           const ControlState& state);
// A disabled option: the body `paintBody` draws at rest without the accent fill and without its
// label, then the label in the theme's disabled text colour (pushed until it reads at 3:1 on that
// body). paint() does this for a disabled state; a button drawn by one theme's body whatever the
// theme passes that body.
void paintDisabled(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const SelectableOptionButtonArgs& args,
                   const std::function<void(QPainter&, const SelectableOptionButtonArgs&)>& paintBody);
bool tracksHover(const ThemeContext& ctx);
// The colour the theme's body draws the label in: what texts laid over an option take to read
// as its own label does.
QColor labelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
// The classic and modern bodies ease their pressed opacity out over 0.12 s.
bool easesPress(const ThemeContext& ctx);
// The size rules: the metrics' font size and paddings when given; else 14 (11 in a circle) padded
// 12 × 10, or compact 12 (11 in a circle) padded 6 × 8.
OptionButtonLayout effectiveLayout(const SelectableOptionButtonArgs& args);
}  // namespace SelectableOptionButtonStyle

namespace ThemedToggleStyleBody {
// The switch of the theme (the on/off circles are chosen by the setting, before this).
SwitchBody switchBody(const ThemeContext& ctx);
}  // namespace ThemedToggleStyleBody

struct IconButtonArgs {
  bool isProminent = false;
  QColor accent;
  double cornerRadius = 6;
  double width = 28;
  double height = 24;
  double iconPointSize = 16;
};

// The small square icon button beside selectors and in rows: the icon on a themed tile of a fixed
// size, plain or accent-filled. Under high contrast its own body draws it (the prominence, accent
// and sizes do not apply there).
namespace QuilloraSelectorIconButtonStyle {
QColor iconColor(const ThemeContext& ctx, const IconButtonArgs& args, const ControlState& state);
// The tile (and for high contrast its hover and pressed shades) in `bounds`, the icon's colour
// returned for the caller to draw the symbol in.
void paintTile(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const IconButtonArgs& args,
               const ControlState& state);
// The stroke width of the regular tile: 1.5 / 1.25 under the classic profile, else the theme's.
double tileStrokeWidth(const ThemeContext& ctx, const IconButtonArgs& args);
// Pressed, or disabled at rest: 0.9.
double opacity(const ControlState& state);
}  // namespace QuilloraSelectorIconButtonStyle
