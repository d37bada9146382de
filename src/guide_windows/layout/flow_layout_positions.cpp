#include "guide_windows/layout/flow_layout_positions.h"

#include <algorithm>

FlowLayoutPositions flowLayoutPositions(const QList<QSize>& sizes, std::optional<int> proposedWidth, int spacing) {
  FlowLayoutPositions result;
  int x = 0, y = 0, lineHeight = 0, widest = 0;
  for (const QSize& size : sizes) {
    if (x > 0 && proposedWidth && x + size.width() > *proposedWidth) {
      y += lineHeight + spacing;
      lineHeight = 0;
      x = 0;
    }
    result.positions << QPoint(x, y);
    lineHeight = std::max(lineHeight, size.height());
    x += size.width() + spacing;
    widest = std::max(widest, x - spacing);
  }
  result.size = sizes.isEmpty() ? QSize(0, 0) : QSize(widest, y + lineHeight);
  return result;
}
