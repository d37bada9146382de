#include "ui/kit/toolkit_window_tool.h"

#include <algorithm>

namespace ToolkitWindowSizing {

QSizeF minimumSize(ToolkitWindowTool tool) {
  switch (tool) {
    case ToolkitWindowTool::converter: return {520, 420};
    case ToolkitWindowTool::toolsHub: return {360, 280};
    case ToolkitWindowTool::quickActions: return {360, 320};
    case ToolkitWindowTool::textToSpeech: return {520, 420};
    case ToolkitWindowTool::batchConverter: return {380, 320};
    case ToolkitWindowTool::mediaStudio: return {640, 560};
  }
  return {};
}

std::optional<QSizeF> grownContentSize(const QSizeF& content, const QSizeF& minimum) {
  // Half a unit of shortfall is rounding, never a reason to resize.
  constexpr double kTolerance = 0.5;
  const bool shortWidth = minimum.width() - content.width() > kTolerance;
  const bool shortHeight = minimum.height() - content.height() > kTolerance;
  if (!shortWidth && !shortHeight) return std::nullopt;
  return QSizeF(std::max(content.width(), minimum.width()), std::max(content.height(), minimum.height()));
}

}  // namespace ToolkitWindowSizing
