#include "guide/panels/options/quillora_screenshot_mode.h"

#include <array>
#include <utility>

namespace quillora_screenshot_mode_detail {

const std::array<std::pair<QuilloraScreenshotMode, const char*>, 6>& screenshotModeNames() {
  static const std::array<std::pair<QuilloraScreenshotMode, const char*>, 6> names{{
      {QuilloraScreenshotMode::selection, "selection"},
      {QuilloraScreenshotMode::fullscreen, "fullscreen"},
      {QuilloraScreenshotMode::window, "window"},
      {QuilloraScreenshotMode::multiWindow, "multiWindow"},
      {QuilloraScreenshotMode::currentDisplay, "currentDisplay"},
      {QuilloraScreenshotMode::allDisplays, "allDisplays"},
  }};
  return names;
}

}  // namespace quillora_screenshot_mode_detail

namespace QuilloraScreenshotModes {

QString rawValue(QuilloraScreenshotMode mode) {
  for (const auto& [value, name] : quillora_screenshot_mode_detail::screenshotModeNames())
    if (value == mode) return QString::fromLatin1(name);
  return {};
}

std::optional<QuilloraScreenshotMode> fromRawValue(const QString& rawValue) {
  for (const auto& [value, name] : quillora_screenshot_mode_detail::screenshotModeNames())
    if (rawValue == QLatin1String(name)) return value;
  return std::nullopt;
}

}  // namespace QuilloraScreenshotModes
