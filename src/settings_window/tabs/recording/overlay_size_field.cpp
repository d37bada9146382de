#include "settings_window/tabs/recording/overlay_size_field.h"

#include <algorithm>
#include <cmath>

namespace OverlaySizeField {

std::optional<double> parse(const QString& text, double lower, double upper) {
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (!ok || std::isnan(number)) return std::nullopt;
  return std::clamp(number, lower, upper);
}

QString display(double value) { return QString::number(static_cast<qint64>(std::round(value))); }

}  // namespace OverlaySizeField
