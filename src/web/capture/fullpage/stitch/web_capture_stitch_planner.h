#pragma once

#include "web/capture/fullpage/stitch/web_capture_tile_records.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

// Rows, offsets and heights are physical pixel rows of the stitched image (document rows); rows
// inside a tile count from the tile's top. Nothing here keeps state between calls.

struct WebCapturePixelRect {
  qint64 x = 0;
  qint64 y = 0;
  qint64 width = 0;
  qint64 height = 0;
  bool operator==(const WebCapturePixelRect&) const = default;
  QString description() const;  // "WebCapturePixelRect(x: 0, y: 10, width: 5, height: 6)"
};

// One band of one tile placed on the canvas. `drawRect.y` is measured from the canvas bottom.
struct WebCaptureStitchEntry {
  qint64 tileIndex = 0;
  WebCapturePixelRect sourceRect;
  WebCapturePixelRect drawRect;
  qint64 adjustedPhysicalY = 0;
  qint64 alignmentOffset = 0;
  qint64 overlapWithPrevious = 0;
  bool operator==(const WebCaptureStitchEntry&) const = default;
};

// A seam chosen inside the overlap of two neighbouring tiles.
struct WebCaptureStitchBoundarySelection {
  qint64 previousTileIndex = 0;
  qint64 currentTileIndex = 0;
  qint64 boundaryY = 0;
  qint64 fallbackBoundaryY = 0;
  qint64 averageDistance = 0;
  qint64 sampleCount = 0;
  qint64 blendRadius = 0;
  bool operator==(const WebCaptureStitchBoundarySelection&) const = default;
};

struct WebCaptureStitchPlan {
  double scale = 1;
  qint64 outputWidth = 1;
  qint64 outputHeight = 1;
  QList<WebCaptureStitchEntry> entries;  // in tile order
  QList<qint64> boundaries;              // one seam row per consecutive pair, strictly increasing
};

using WebCaptureRowCrops = QMap<qint64, qint64>;  // tile index → rows

namespace WebCaptureStitchPlanner {

// "No score": the largest signed 64-bit value, as the diagnostic lines print it.
inline constexpr qint64 kNoScore = std::numeric_limits<qint64>::max();

QList<WebCaptureTileMetadata> sortedByPhysicalY(QList<WebCaptureTileMetadata> tiles);

struct Stride {
  qint64 stride = 1;          // rows between two tile tops, at least 1
  qint64 viewportPixels = 0;  // the viewport height in pixels
};
Stride strideInPixels(qint64 overlapPixels, double viewportHeight, double scale);

// Scroll offsets (points) for the tile loop; never empty, the last one bottom-aligned.
QList<double> scrollStops(qint64 overlapPixels, double documentHeight, double viewportHeight, double maxScrollY,
                          double scale);

struct AlignmentResult {
  qint64 offset = 0;
  qint64 bestScore = kNoScore;
  qint64 zeroScore = kNoScore;
  qint64 samples = 0;
};
// The vertical offset (from…to) that best lays the lower image (expected top row `lowerTop`) on
// the upper one (top row `upperTop`); legacy smart stitching only.
AlignmentResult alignmentOffset(const QImage& upper, qint64 upperTop, const QImage& lower, qint64 lowerTop,
                                qint64 documentHeight, qint64 from, qint64 to);

// The row inside the overlap where the lower tile takes over most invisibly, or none.
std::optional<WebCaptureStitchBoundarySelection> selectBoundary(const QImage& upper, qint64 upperIndex,
                                                                qint64 upperTop, const QImage& lower,
                                                                qint64 lowerIndex, qint64 lowerTop,
                                                                qint64 documentHeight);

// Half-height of the cross-fade around a seam `edge` rows from the overlap's nearer end.
qint64 blendRadius(qint64 overlap, qint64 bestScore, qint64 edge);

struct PlanInput {
  QList<WebCaptureTileMetadata> tiles;
  qint64 overlapPixels = 0;
  QMap<qint64, qint64> seams;  // lower tile index → selected seam row
  WebCaptureRowCrops headerCrops;
  WebCaptureRowCrops footerCrops;
  double pageWidth = 1;   // points
  double pageHeight = 1;  // points
  double scale = 1;
  double viewportHeight = 0;  // points
};
WebCaptureStitchPlan plan(const PlanInput& input);

struct AdjustedTile {
  WebCaptureTileMetadata metadata;
  qint64 adjustedTopY = 0;
  qint64 alignmentOffset = 0;
};
QList<qint64> legacyBoundaries(const QList<AdjustedTile>& tiles, qint64 canvasHeight,
                               const QMap<qint64, qint64>& seams);
WebCaptureStitchPlan legacyPlan(const QList<WebCaptureTileMetadata>& tiles, const QMap<qint64, qint64>& offsets,
                                const QMap<qint64, qint64>& seams, double pageWidth, double pageHeight, double scale);

// --- Repeated chrome -------------------------------------------------------------------------

// One keyed hash per row: `rowCount` rows from the top (or from the bottom, entry 0 the last row),
// `columnCount` sampled columns per row. Empty for an unreadable image.
QList<qint64> rowHashes(const QImage& image, qint64 rowCount, qint64 columnCount, bool fromTop);
qint64 matchingPrefixLength(const QList<qint64>& a, const QList<qint64>& b);
bool isStructuredBand(const QList<qint64>& hashes, qint64 rowCount);

struct RepeatedChrome {
  WebCaptureRowCrops headerCrops;
  WebCaptureRowCrops footerCrops;
  QSet<qint64> droppedTiles;
  QStringList notes;
};
// `images`: the tiles' bitmaps by index, read only to confirm a duplicate pixel for pixel.
RepeatedChrome detectRepeatedChrome(const QList<WebCaptureTileMetadata>& tiles,
                                    const QMap<qint64, QList<qint64>>& topHashes,
                                    const QMap<qint64, qint64>& fingerprints, qint64 stride,
                                    const QMap<qint64, QList<qint64>>& bottomHashes,
                                    const QMap<qint64, QImage>& images = {});

// The crops that cut something away: each is kept only as far as the neighbouring tile shows the
// same page rows (past that, nothing could stand in for the cut rows and a hole would open), and
// only where the two tiles differ there (rows both show alike repeat nothing). The notes of the
// crops that go are removed.
struct ConfirmedCrops {
  WebCaptureRowCrops headerCrops;
  WebCaptureRowCrops footerCrops;
};
ConfirmedCrops confirmCrops(const QList<WebCaptureTileMetadata>& tiles, const QMap<qint64, QImage>& images,
                            const WebCaptureRowCrops& headerCrops, const WebCaptureRowCrops& footerCrops,
                            QStringList& notes);

struct KeptTiles {
  QList<WebCaptureTileMetadata> tiles;
  qint64 removedRows = 0;
};
KeptTiles removingDroppedTiles(const QList<WebCaptureTileMetadata>& tiles, const QSet<qint64>& dropped);

}  // namespace WebCaptureStitchPlanner
