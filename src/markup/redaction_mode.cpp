#include "markup/redaction_mode.h"

namespace RedactionModes {

QList<RedactionMode> allCases() { return {RedactionMode::pixelate, RedactionMode::blur, RedactionMode::solid}; }

std::optional<RedactionMode> fromRawValue(int value) {
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<RedactionMode>(value);
}

QString title(RedactionMode mode) {
  switch (mode) {
    case RedactionMode::pixelate: return QStringLiteral("Pixelate");
    case RedactionMode::blur: return QStringLiteral("Blur");
    case RedactionMode::solid: return QStringLiteral("Solid");
  }
  return {};
}

}  // namespace RedactionModes
