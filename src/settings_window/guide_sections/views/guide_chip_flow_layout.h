#pragma once

#include "guide_windows/layout/views/flow_layout.h"

// The wrapping row of the guide chips: from the leading edge, a new line when the next chip would
// pass the width; every chip at its ideal size, `spacing` between chips and between lines.
class GuideChipFlowLayout : public FlowLayout {
 public:
  explicit GuideChipFlowLayout(int spacing, QWidget* parent = nullptr) : FlowLayout(spacing, parent) {}

  // One origin per chip and the size taken; `proposedWidth` none puts every chip on one line.
  static FlowLayoutPositions arrange(const QList<QSize>& sizes, std::optional<int> proposedWidth, int spacing) {
    return flowLayoutPositions(sizes, proposedWidth, spacing);
  }
};
