#pragma once

#include "settings_window/window/quillora_settings_window_shell_metrics.h"
#include "ui/theme/quillora_ui_theme_definition.h"

#include <QColor>
#include <QList>
#include <optional>

class QPainter;
class QPainterPath;

// The settings window shell's drop shadow: two layers for the standard frame style, one for
// reduced and open, none for light; darker in the dark scheme.
namespace SettingsWindowShellShadowModifier {

struct Layer {
  double opacity = 0;
  double radius = 0;
  double dx = 0;
  double dy = 0;
  bool operator==(const Layer&) const = default;
};

// Outer layer first.
QList<Layer> layers(const QuilloraSettingsWindowShellMetrics& metrics, ColorScheme scheme);
// Each layer of `shape` in black (pre-blurred, cached by size), outer first.
void paint(QPainter& p, const QPainterPath& shape, const QuilloraSettingsWindowShellMetrics& metrics,
           ColorScheme scheme);

}  // namespace SettingsWindowShellShadowModifier

// "Brightness + d": the colour's HSV value raised by d (lowered for a negative d), kept within
// range; hue, saturation and alpha stay. No delta leaves the colour as it is.
namespace OptionalBrightnessModifier {
QColor apply(const QColor& color, std::optional<double> delta);
}
