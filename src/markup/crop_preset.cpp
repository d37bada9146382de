#include "markup/crop_preset.h"

#include "platform/foundation/user_defaults.h"

#include <QCoreApplication>

namespace CropPresets {

QList<CropPreset> allCases() {
  return {CropPreset::freeform, CropPreset::original, CropPreset::square,
          CropPreset::ratio4x3, CropPreset::ratio3x2, CropPreset::ratio16x9};
}

QString rawValue(CropPreset preset) {
  switch (preset) {
    case CropPreset::freeform: return QStringLiteral("freeform");
    case CropPreset::original: return QStringLiteral("original");
    case CropPreset::square: return QStringLiteral("square");
    case CropPreset::ratio4x3: return QStringLiteral("ratio4x3");
    case CropPreset::ratio3x2: return QStringLiteral("ratio3x2");
    case CropPreset::ratio16x9: return QStringLiteral("ratio16x9");
  }
  return QStringLiteral("freeform");
}

std::optional<CropPreset> fromRawValue(const QString& raw) {
  for (CropPreset preset : allCases()) {
    if (rawValue(preset) == raw) return preset;
  }
  return std::nullopt;
}

QString title(CropPreset preset) {
  switch (preset) {
    case CropPreset::freeform: return QCoreApplication::translate("CropPreset", "Freeform");
    case CropPreset::original: return QCoreApplication::translate("CropPreset", "Original Ratio");
    case CropPreset::square: return QCoreApplication::translate("CropPreset", "1 : 1 (Square)");
    case CropPreset::ratio4x3: return QCoreApplication::translate("CropPreset", "4 : 3");
    case CropPreset::ratio3x2: return QCoreApplication::translate("CropPreset", "3 : 2");
    case CropPreset::ratio16x9: return QCoreApplication::translate("CropPreset", "16 : 9");
  }
  return {};
}

std::optional<double> aspectRatio(CropPreset preset, QSizeF imageSize) {
  switch (preset) {
    case CropPreset::freeform: return std::nullopt;
    case CropPreset::original:
      if (!(imageSize.height() > 0)) return std::nullopt;
      return imageSize.width() / imageSize.height();
    case CropPreset::square: return 1.0;
    case CropPreset::ratio4x3: return 4.0 / 3.0;
    case CropPreset::ratio3x2: return 3.0 / 2.0;
    case CropPreset::ratio16x9: return 16.0 / 9.0;
  }
  return std::nullopt;
}

CropPreset storedPreset(const UserDefaults& defaults) {
  return fromRawValue(defaults.stringOr(kLastPresetKey, {})).value_or(CropPreset::freeform);
}

void storePreset(UserDefaults& defaults, CropPreset preset) { defaults.set(kLastPresetKey, rawValue(preset)); }

bool storedSnapEnabled(const UserDefaults& defaults) { return defaults.boolOr(kSnapEnabledKey, true); }

}  // namespace CropPresets
