#pragma once

#include "ui/theme/themed_control_bodies.h"

// The generic styles: each builds nothing of its own but picks the body of the current theme.
namespace GlassyButtonStyle {
QSizeF size(const ThemeContext& ctx, const GlassyButtonArgs& args);
void paint(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
           const ControlState& state);
// Whether the body shows hovering (the high-contrast one) or eases its press (the flat one
// where the theme animates), so the widget tracks only what shows.
bool tracksHover(const ThemeContext& ctx);
}  // namespace GlassyButtonStyle

namespace SelectableOptionButtonStyle {
QSizeF size(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
void paint(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const SelectableOptionButtonArgs& args,
           const ControlState& state);
bool tracksHover(const ThemeContext& ctx);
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

namespace QuilloraSelectorIconButtonStyle {
QColor foreground(const ThemeContext& ctx, const ControlState& state);
void paintBackground(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, double cornerRadius,
                     const ControlState& state);
}  // namespace QuilloraSelectorIconButtonStyle
