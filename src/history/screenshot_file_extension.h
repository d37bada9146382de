#pragma once

#include <QString>
#include <optional>

// Helpers kept with the capture history for naming screenshot files. Without a name they read
// the "ScreenshotFormat" setting.
QString screenshotFileExtension(const std::optional<QString>& formatName = std::nullopt);
bool screenshotFormatNeedsPNGBridge(const std::optional<QString>& formatName = std::nullopt);
