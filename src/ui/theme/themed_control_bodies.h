#pragma once

#include "ui/theme/theme_context.h"

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The per-theme bodies of buttons, option buttons and switches: each paints the whole control
// into `bounds` (label included). Views never call them directly; the generic styles
// (themed_control_styles.h) pick the body by chrome profile or toggle presentation.

// Shared by the option-button bodies: the label font and paddings after metrics and defaults.
struct OptionButtonLayout {
  QFont font;
  double verticalPadding = 12;
  double horizontalPadding = 10;
};
QSizeF optionButtonSize(const SelectableOptionButtonArgs& args, const OptionButtonLayout& layout);
// The demi-bold label at its metrics or 14 (11 in a circle), padded 12 × 10 unless metrics say.
OptionButtonLayout standardOptionButtonLayout(const SelectableOptionButtonArgs& args);
// As the standard layout, but a compact button takes 12 and is padded 6 × 8.
OptionButtonLayout compactAwareOptionButtonLayout(const SelectableOptionButtonArgs& args);
// A button's size around its label in `font`: padded 16 × 8, or 10 × 5 when compact.
QSizeF glassyButtonLabelSize(const QFont& font, const GlassyButtonArgs& args);
// A plain button's edge is all that tells it from the window, the sidebar or the card it sits on:
// the theme's `border` (its hue kept) made opaque and darkened or lightened until it stands out
// from each of them at 3:1 and more. Thin edges are drawn inside the button, on whole pixels: a hairline
// centred on the edge is two half-covered pixels that fade back toward the ground.
QColor plainButtonEdge(const ThemeContext& ctx, const QColor& border);
// Shape S of an option button: a 44 × 44 circle centred in bounds, or RR(cornerRadius).
QPainterPath optionButtonShape(const QRectF& bounds, const SelectableOptionButtonArgs& args);
// The label, one line; in a circle it shrinks to at most 65 % of its size to fit 44 points.
void paintOptionLabel(QPainter& p, const QRectF& bounds, const SelectableOptionButtonArgs& args, QFont font,
                      const QBrush& brush);

namespace ClassicThemeControls {
QSizeF glassyButtonSize(const GlassyButtonArgs& args);
void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state);
OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args);
void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state);
// The colour the body draws the option's label in (what labels laid over the option take).
QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
}  // namespace ClassicThemeControls

namespace FolioThemeControls {
QSizeF glassyButtonSize(const GlassyButtonArgs& args);
void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state);
OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args);
void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state);
// The colour the body draws the option's label in (what labels laid over the option take).
QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
}  // namespace FolioThemeControls

namespace HighContrastThemeControls {
QSizeF glassyButtonSize(const GlassyButtonArgs& args);
void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state);
OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args);
void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state);
// The colour the body draws the option's label in (what labels laid over the option take).
QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
// Icon button: label (an icon drawn by the caller in `iconColor`) padded 6 × 4.
QColor iconButtonForeground(const ThemeContext& ctx, const ControlState& state);
void paintIconButtonBackground(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, double cornerRadius,
                               const ControlState& state);
}  // namespace HighContrastThemeControls

// The terrace theme's button (14-point label padded 16 × 10, compact 12 padded 10 × 6, radius 8)
// and option button (the standard layout; isCompact does not apply).
namespace TerraceThemeControls {
QFont glassyButtonFont(const GlassyButtonArgs& args);
QSizeF glassyButtonSize(const GlassyButtonArgs& args);
void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state);
OptionButtonLayout optionButtonLayout(const SelectableOptionButtonArgs& args);
void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state);
// The colour the body draws the option's label in (what labels laid over the option take).
QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
}  // namespace TerraceThemeControls

// The flat themes' button (performance, essential).
namespace FlatThemeControls {
QSizeF glassyButtonSize(const GlassyButtonArgs& args);
void paintLowGPUFlatButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                           const ControlState& state);
}  // namespace FlatThemeControls

// The modern glass plate (padded 16 × 8, radius 16; compact 10 × 5, radius 12) with room for its
// two shadows around it; pressed, it eases to 0.95 of its size (`state.pressedAmount`).
struct GlassyPlateMetrics {
  double horizontalPadding, verticalPadding, cornerRadius;
  double outerShadowRadius, outerShadowY, innerShadowRadius, innerShadowY;
};
namespace ModernThemeControls {
GlassyPlateMetrics glassyPlateMetrics(const GlassyButtonArgs& args);
QMarginsF glassyShadowRoom(const GlassyButtonArgs& args);
QSizeF glassyButtonSize(const GlassyButtonArgs& args);
// The plate inside the button's bounds (the shadows' room taken off).
QRectF glassyPlateRect(const QRectF& bounds, const GlassyButtonArgs& args);
void paintGlassyButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx, const GlassyButtonArgs& args,
                       const ControlState& state);
}  // namespace ModernThemeControls

// The modern option button: gradient fill, hairline or 2-point outline, a soft outer shadow and a
// pressed look eased over 0.12 s (`state.pressedAmount`). Sized by the style's size rules.
namespace ModernThemeControls {
void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state);
// The colour the body draws the option's label in (what labels laid over the option take).
QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
}

// The option button of the flat-accent and essential-outline profiles: flat fills, the theme's
// own accent under the essential theme. Sized by the style's size rules.
namespace FlatThemeControls {
void paintOptionButton(QPainter& p, const QRectF& bounds, const ThemeContext& ctx,
                       const SelectableOptionButtonArgs& args, const ControlState& state);
// The colour the body draws the option's label in (what labels laid over the option take).
QColor optionLabelColor(const ThemeContext& ctx, const SelectableOptionButtonArgs& args);
}

// Switches. `thumbPosition` runs from 0 (off) to 1 (on), `trackOn` likewise for the track fill;
// both equal the value when nothing animates.
enum class SwitchBody { modernPill, flatPill, classicPill, folioPill, borderedSwitch, rectTrack };
struct SwitchGeometry {
  QSizeF track;
  double trackRadius;
  QSizeF thumb;
  double thumbRadius;  // a circle when thumbRadius is half the thumb
  double travel;       // thumb offset from the centre, ±
};
SwitchGeometry switchGeometry(SwitchBody body);
void paintSwitch(QPainter& p, const QRectF& trackRect, const ThemeContext& ctx, SwitchBody body, bool isOn,
                 double thumbPosition, double trackOn, bool enabled);
