#pragma once

#include "web/capture/fullpage/stitch/web_capture_section_ledger.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_planner.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The snapshot service's stitching steps: measures of single images, the passes over neighbouring
// tiles, the section-ledger merge, the plan's log, the drawing and the final assembly. Every
// diagnostic line goes through `logDiagnostic`.
namespace WebCaptureStitchAssembly {

// Fraction 0…1 of about 512 sampled pixels that are near black; 0 unless 32 bits per pixel.
double darkPixelFraction(const QImage& image);
// A keyed hash of the byte length and about 512 sampled bytes; 0 when there are none.
qint64 imageFingerprint(const QImage& image);
// "Quillora WebCapture: " + message, only when diagnostics are on.
void logDiagnostic(bool enabled, const QString& message);

// Legacy smart stitching: offset by lower tile index, stored only when confident.
QMap<qint64, qint64> computeAlignmentOffsets(const QList<WebCaptureCapturedTile>& tiles, bool diagnostics,
                                             qint64 searchPixels, bool enabled, double pageHeight, double scale);
// Whether an alignment result is worth applying (score gain against no offset).
bool isConfidentAlignment(const WebCaptureStitchPlanner::AlignmentResult& result);
QMap<qint64, WebCaptureStitchBoundarySelection> selectBoundaries(const QList<WebCaptureCapturedTile>& tiles,
                                                                  const QMap<qint64, qint64>& offsets,
                                                                  bool diagnostics, double pageHeight, double scale);

struct MergedCrops {
  WebCaptureRowCrops headerCrops;
  WebCaptureRowCrops footerCrops;
};
MergedCrops mergeSectionLedgerCrops(const WebCaptureRowCrops& headerCrops, const WebCaptureRowCrops& footerCrops,
                                    const WebCaptureRowCrops& leadingCrops, const WebCaptureRowCrops& trailingCrops,
                                    const QSet<qint64>& keptTiles, QStringList& notes);

void logStitchPlan(const WebCaptureStitchPlan& plan, bool diagnostics);

// Memory for a canvas of the size and format asked; a plain image when none is given.
using CanvasAllocator = std::function<QImage(QSize, QImage::Format)>;

// The plan drawn from the tiles; none when the canvas cannot be made or an entry's tile, band or
// blend row is missing (the capture's "snapshot stitch failed").
std::optional<QImage> composeStitchedImage(const QList<WebCaptureCapturedTile>& tiles, const WebCaptureStitchPlan& plan,
                                           const QMap<qint64, WebCaptureStitchBoundarySelection>& selections,
                                           bool markers, bool blend, const CanvasAllocator& allocate = {});

struct AssemblyInput {
  QList<WebCaptureRawTile> rawTiles;
  qint64 overlapPixels = 0;
  double effectiveViewportHeight = 0;  // points
  double pageWidth = 1;                // points
  double measuredPageHeight = 1;       // points
  double pageHeight = 1;               // points
  double finalScrollHeight = 0;        // points; NaN when unknown
  double loopScale = 0;                // the page's devicePixelRatio the loop scrolled with
  double viewWidth = 0;                // the web view's width in points
  double windowScale = 2;              // the window's device pixel ratio (2 without a window)
  bool diagnostics = false;
  bool markers = false;
  qint64 alignmentSearchPixels = 3;
  bool legacySmartStitching = false;
  // What the page's own scans saw, one ledger per tile index (current stitching uses its crops).
  QList<WebCaptureTileSectionLedger> sectionLedgers;
  // Where the page's canvas (often a hundred megabytes) is made.
  CanvasAllocator canvasAllocator;
};
struct AssemblyResult {
  std::optional<QImage> image;  // none: the snapshot could not be stitched
  QStringList notes;            // appended to the capture's rendering problems
};
double assemblyScale(const AssemblyInput& input);
AssemblyResult assembleFullPageImage(const AssemblyInput& input);

}  // namespace WebCaptureStitchAssembly
