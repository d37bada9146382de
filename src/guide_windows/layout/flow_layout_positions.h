#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <optional>

// Where a wrapping row puts its pieces: left to right, a new line when the next piece would pass
// the width. A piece that begins a line never wraps, even when it is wider than the width.
struct FlowLayoutPositions {
  QList<QPoint> positions;  // top-left of each piece, relative to the layout's origin
  QSize size;               // widest right edge, bottom of the last line; 0×0 without pieces
};

// `proposedWidth` none: unbounded, everything on one line. The same `spacing` separates pieces
// of a line and the lines; pieces of a line are top-aligned.
FlowLayoutPositions flowLayoutPositions(const QList<QSize>& sizes, std::optional<int> proposedWidth, int spacing);
