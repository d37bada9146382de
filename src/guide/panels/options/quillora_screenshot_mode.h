#pragma once

#include <QString>
#include <optional>

// The screenshot capture types, in declaration order. Their raw values are what other programs
// pass to the screenshot action and what the hot-key table's actions are named after.
enum class QuilloraScreenshotMode { selection, fullscreen, window, multiWindow, currentDisplay, allDisplays };

namespace QuilloraScreenshotModes {
QString rawValue(QuilloraScreenshotMode mode);
std::optional<QuilloraScreenshotMode> fromRawValue(const QString& rawValue);
}  // namespace QuilloraScreenshotModes
