#pragma once

#include <QList>
#include <QString>
#include <optional>

// How a redaction hides what lies beneath it. Stored as its integer raw value.
enum class RedactionMode { pixelate = 0, blur = 1, solid = 2 };

namespace RedactionModes {

QList<RedactionMode> allCases();
inline int rawValue(RedactionMode mode) { return static_cast<int>(mode); }
// 0, 1 and 2 only.
std::optional<RedactionMode> fromRawValue(int rawValue);
QString title(RedactionMode mode);

}  // namespace RedactionModes
