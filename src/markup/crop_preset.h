#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

class UserDefaults;

// The crop editor's aspect-ratio presets. The order of allCases() is behaviour: the toolbar lists
// them in it, the digit keys 1–6 pick by it and R cycles through it.
enum class CropPreset { freeform, original, square, ratio4x3, ratio3x2, ratio16x9 };

namespace CropPresets {

inline const QString kLastPresetKey = QStringLiteral("annotationLastCropPreset");
inline const QString kSnapEnabledKey = QStringLiteral("annotationCropSnapEnabled");

QList<CropPreset> allCases();
QString rawValue(CropPreset preset);
// Exact match, case included.
std::optional<CropPreset> fromRawValue(const QString& raw);
QString title(CropPreset preset);
// Width ÷ height; none for freeform, and for original on an image with no height.
std::optional<double> aspectRatio(CropPreset preset, QSizeF imageSize);

// The stored preset (anything unreadable is freeform) and the snapping switch (default on).
CropPreset storedPreset(const UserDefaults& defaults);
void storePreset(UserDefaults& defaults, CropPreset preset);
bool storedSnapEnabled(const UserDefaults& defaults);

}  // namespace CropPresets
