#include "settings_window/window/settings_window_shell_modifiers.h"

#include "ui/theme/theme_paint.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace SettingsWindowShellShadowModifier {

QList<Layer> layers(const QuilloraSettingsWindowShellMetrics& metrics, ColorScheme scheme) {
  const bool dark = scheme == ColorScheme::dark;
  if (metrics.useDoubleShadow) return {{dark ? 0.25 : 0.14, 12, 0, 6}, {dark ? 0.10 : 0.06, 3, 0, 2}};
  if (metrics.useSingleShadow) return {{dark ? 0.18 : 0.08, 8, 0, 4}};
  return {};
}

void paint(QPainter& p, const QPainterPath& shape, const QuilloraSettingsWindowShellMetrics& metrics,
           ColorScheme scheme) {
  for (const Layer& layer : layers(metrics, scheme)) {
    QColor black(Qt::black);
    black.setAlphaF(float(layer.opacity));
    ThemePaint::shadow(p, shape, black, layer.radius, layer.dx, layer.dy);
  }
}

}  // namespace SettingsWindowShellShadowModifier

namespace OptionalBrightnessModifier {

QColor apply(const QColor& color, std::optional<double> delta) {
  if (!delta || !color.isValid()) return color;
  float h = 0, s = 0, v = 0, a = 0;
  color.toHsv().getHsvF(&h, &s, &v, &a);
  const float raised = std::clamp(v + float(*delta), 0.0f, 1.0f);
  QColor result = QColor::fromHsvF(h, s, raised, a);
  return result.toRgb();
}

}  // namespace OptionalBrightnessModifier
