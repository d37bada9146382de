#pragma once

#include <QSizeF>
#include <optional>

// The tool windows that keep a minimum content size of their own, whatever their content asks.
enum class ToolkitWindowTool { converter, toolsHub, quickActions, textToSpeech, batchConverter, mediaStudio };

namespace ToolkitWindowSizing {

// converter 520 × 420, toolsHub 360 × 280, quickActions 360 × 320, textToSpeech 520 × 420,
// batchConverter 380 × 320, mediaStudio 640 × 560.
QSizeF minimumSize(ToolkitWindowTool tool);

// The content size a window of `content` must grow to for `minimum`: only a dimension short by
// more than half a unit grows, to the minimum; nothing when neither is.
std::optional<QSizeF> grownContentSize(const QSizeF& content, const QSizeF& minimum);

}  // namespace ToolkitWindowSizing
