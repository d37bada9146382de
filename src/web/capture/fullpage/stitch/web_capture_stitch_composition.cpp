// The stitched image: each band copied row by row from its tile (no scaling, no conversion
// beyond the canvas format), seams cross-faded in legacy stitching, red markers on request.
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The canvas takes the tiles' own premultiplied 32-bit layout, so bands copy without conversion.
QImage::Format canvasFormat(const QList<WebCaptureCapturedTile>& tiles) {
  if (!tiles.isEmpty() && tiles.first().image.format() == QImage::Format_ARGB32_Premultiplied)
    return QImage::Format_ARGB32_Premultiplied;
  return QImage::Format_RGBA8888_Premultiplied;
}

// Tiles in the canvas format, converted once per drawing (already-matching tiles are shared).
class CanvasTiles {
 public:
  CanvasTiles(const QList<WebCaptureCapturedTile>& tiles, QImage::Format format) : m_format(format) {
    for (const WebCaptureCapturedTile& tile : tiles) m_source.insert(tile.metadata.index, &tile);
  }
  const QImage* image(qint64 index) {
    if (const auto it = m_converted.constFind(index); it != m_converted.constEnd()) return &*it;
    const WebCaptureCapturedTile* tile = m_source.value(index);
    if (!tile || tile->image.isNull()) return nullptr;
    return &*m_converted.insert(index, tile->image.convertToFormat(m_format));
  }

 private:
  QImage::Format m_format;
  QHash<qint64, const WebCaptureCapturedTile*> m_source;
  QHash<qint64, QImage> m_converted;
};

bool blendSeams(QImage& canvas, CanvasTiles& tiles, QList<WebCaptureStitchEntry> entries,
                const QMap<qint64, WebCaptureStitchBoundarySelection>& selections) {
  std::stable_sort(entries.begin(), entries.end(), [](const WebCaptureStitchEntry& a, const WebCaptureStitchEntry& b) {
    return a.adjustedPhysicalY < b.adjustedPhysicalY;
  });
  const qint64 W = canvas.width(), H = canvas.height();
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
    const WebCaptureStitchEntry& a = entries[i];
    const WebCaptureStitchEntry& b = entries[i + 1];
    const auto selection = selections.constFind(b.tileIndex);
    if (selection == selections.constEnd() || selection->previousTileIndex != a.tileIndex) continue;
    const qint64 r = selection->blendRadius;
    const QImage* upper = tiles.image(a.tileIndex);
    const QImage* lower = tiles.image(b.tileIndex);
    if (r <= 0 || !upper || !lower) continue;
    const qint64 start = std::max<qint64>({selection->boundaryY - r, a.adjustedPhysicalY, b.adjustedPhysicalY, 0});
    const qint64 end = std::min<qint64>({selection->boundaryY + r, a.adjustedPhysicalY + upper->height(),
                                         b.adjustedPhysicalY + lower->height(), H});
    const qint64 width = std::min<qint64>({upper->width(), W, lower->width()});
    if (start >= end || width <= 0) continue;
    const qint64 n = end - start, den = std::max<qint64>(1, n - 1);
    for (qint64 k = 0; k < n; ++k) {
      const qint64 y = start + k;
      const qint64 upperRow = y - a.adjustedPhysicalY, lowerRow = y - b.adjustedPhysicalY;
      if (upperRow < 0 || upperRow >= upper->height() || lowerRow < 0 || lowerRow >= lower->height()) return false;
      painter.setOpacity(1.0);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(QRect(0, int(y), int(width), 1), *upper, QRect(0, int(upperRow), int(width), 1));
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.setOpacity(double(k) / double(den));
      painter.drawImage(QRect(0, int(y), int(width), 1), *lower, QRect(0, int(lowerRow), int(width), 1));
    }
  }
  return true;
}

}  // namespace

namespace WebCaptureStitchAssembly {

std::optional<QImage> composeStitchedImage(const QList<WebCaptureCapturedTile>& tiles, const WebCaptureStitchPlan& plan,
                                           const QMap<qint64, WebCaptureStitchBoundarySelection>& selections,
                                           bool markers, bool blend, const CanvasAllocator& allocate) {
  const qint64 W = plan.outputWidth, H = plan.outputHeight;
  if (W <= 0 || H <= 0 || W > INT_MAX || H > INT_MAX) return std::nullopt;
  // A canvas the system refuses (a very tall page at a high scale) is a failed stitch, not a crash.
  const QImage::Format format = canvasFormat(tiles);
  QImage canvas = allocate ? allocate(QSize(int(W), int(H)), format) : QImage(int(W), int(H), format);
  if (canvas.isNull()) return std::nullopt;
  // Rows no band covers stay transparent; the others are written once, by their band (a tall
  // canvas is hundreds of megabytes: clearing it all first would double the writing).
  std::vector<bool> covered(size_t(H), false);
  CanvasTiles canvasTiles(tiles, format);
  for (const WebCaptureStitchEntry& entry : plan.entries) {
    const QImage* tile = canvasTiles.image(entry.tileIndex);
    if (!tile) return std::nullopt;
    const WebCapturePixelRect& source = entry.sourceRect;
    if (source.x < 0 || source.y < 0 || source.width <= 0 || source.height <= 0 ||
        source.x + source.width > tile->width() || source.y + source.height > tile->height())
      return std::nullopt;
    const qint64 firstRow = H - entry.drawRect.y - entry.drawRect.height;
    const qint64 columns = std::min<qint64>(source.width, W - entry.drawRect.x);
    for (qint64 row = 0; row < source.height; ++row) {
      const qint64 canvasRow = firstRow + row;
      if (canvasRow < 0 || canvasRow >= H || columns <= 0) continue;
      uchar* line = canvas.scanLine(int(canvasRow));
      if (!covered[size_t(canvasRow)]) std::memset(line, 0, size_t(canvas.bytesPerLine()));
      covered[size_t(canvasRow)] = true;
      std::memcpy(line + entry.drawRect.x * 4, tile->constScanLine(int(source.y + row)) + source.x * 4,
                  size_t(columns) * 4);
    }
  }
  for (qint64 row = 0; row < H; ++row)
    if (!covered[size_t(row)]) std::memset(canvas.scanLine(int(row)), 0, size_t(canvas.bytesPerLine()));
  if (blend && !blendSeams(canvas, canvasTiles, plan.entries, selections)) return std::nullopt;
  if (markers) {
    QPainter painter(&canvas);
    QColor red(255, 59, 48);
    red.setAlphaF(0.85f);
    for (const qint64 b : plan.boundaries) {
      const qint64 lowerEdgeFromBottom = std::max<qint64>(0, std::min(H - b - 1, H - 1));
      const qint64 top = H - lowerEdgeFromBottom - 2;  // rows b − 1 and b, clipped to the canvas
      painter.fillRect(QRect(0, int(top), int(W), 2), red);
    }
  }
  canvas.setDevicePixelRatio(std::max(1.0, plan.scale));
  return canvas;
}

}  // namespace WebCaptureStitchAssembly
