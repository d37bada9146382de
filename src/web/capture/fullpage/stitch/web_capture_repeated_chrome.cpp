// What the page repeated across its tiles: duplicate tiles (a viewport that did not scroll),
// sticky or fixed headers at the tops of tiles and footers at their bottoms, found from row
// hashes, and the notes that tell the user what was removed.
#include "web/capture/fullpage/stitch/web_capture_pixel_reader.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_hash.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_planner.h"

#include <algorithm>
#include <cstdlib>

namespace {

qint64 leadingRun(const QList<qint64>& hashes) {
  qint64 run = 0;
  while (run < hashes.size() && hashes[run] == hashes[0]) ++run;
  return run;
}

qint64 leadingEqual(const QList<qint64>& a, const QList<qint64>& b) {
  qint64 k = 0;
  const qint64 shorter = std::min(a.size(), b.size());
  while (k < shorter && a[k] == b[k]) ++k;
  return k;
}

// A fingerprint samples about 512 bytes: two mostly blank tiles of a sparse page can share one.
// A tile is a duplicate only when its pixels equal the other tile's.
bool samePixels(const QImage& a, const QImage& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return false;
  const bool sameLayout = a.format() == b.format() && a.depth() == 32;
  const QImage x = sameLayout ? a : a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const QImage y = sameLayout ? b : b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const qsizetype rowBytes = qsizetype(x.width()) * 4;
  for (int row = 0; row < x.height(); ++row)
    if (memcmp(x.constScanLine(row), y.constScanLine(row), size_t(rowBytes)) != 0) return false;
  return true;
}

// Whether `rows` rows of `a` from row `aTop` and of `b` from `bTop` show something different:
// at least 1 % of every other pixel off by more than a rendering's noise in some channel.
bool bandsDiffer(const QImage& a, qint64 aTop, const QImage& b, qint64 bTop, qint64 rows) {
  const auto x = WebCapturePixelReader::make(a);
  const auto y = WebCapturePixelReader::make(b);
  if (!x || !y || rows <= 0) return false;
  const qint64 width = std::min(x->width(), y->width());
  if (aTop < 0 || bTop < 0 || aTop + rows > x->height() || bTop + rows > y->height()) return false;
  constexpr int kNoise = 24;
  qint64 compared = 0, different = 0;
  for (qint64 row = 0; row < rows; ++row) {
    for (qint64 column = 0; column < width; column += 2) {
      const uchar* p = x->pixel(column, aTop + row);
      const uchar* q = y->pixel(column, bTop + row);
      ++compared;
      if (std::abs(p[x->red()] - q[y->red()]) > kNoise || std::abs(p[x->green()] - q[y->green()]) > kNoise ||
          std::abs(p[x->blue()] - q[y->blue()]) > kNoise)
        ++different;
    }
  }
  return compared > 0 && different * 100 >= compared;
}

void dropNotes(QStringList& notes, const QStringList& dropped) {
  notes.erase(std::remove_if(notes.begin(), notes.end(), [&](const QString& note) { return dropped.contains(note); }),
              notes.end());
}

}  // namespace

namespace WebCaptureStitchPlanner {

ConfirmedCrops confirmCrops(const QList<WebCaptureTileMetadata>& unsorted, const QMap<qint64, QImage>& images,
                            const WebCaptureRowCrops& headerCrops, const WebCaptureRowCrops& footerCrops,
                            QStringList& notes) {
  ConfirmedCrops result;
  const QList<WebCaptureTileMetadata> tiles = sortedByPhysicalY(unsorted);
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    const WebCaptureTileMetadata& tile = tiles[i];
    const qint64 top = tile.physicalY, bottom = tile.physicalY + tile.imagePixelSize.height;
    // The header: the tile above shows the same page rows down to its own bottom.
    if (const qint64 crop = headerCrops.value(tile.index, 0); crop > 0) {
      const WebCaptureTileMetadata* upper = i > 0 ? &tiles[i - 1] : nullptr;
      // The seam stays a row inside the rows both tiles show.
      const qint64 shared = upper ? upper->physicalY + upper->imagePixelSize.height - top - 1 : 0;
      const qint64 rows = std::min({crop, shared, tile.imagePixelSize.height - 1});
      if (rows > 0 && bandsDiffer(images.value(tile.index), 0, images.value(upper->index), top - upper->physicalY, rows)) {
        result.headerCrops.insert(tile.index, rows);
      } else {
        dropNotes(notes, {QStringLiteral("Repeated sticky or fixed header cropped from tile %1.").arg(tile.index),
                          QStringLiteral("Clipped header removed from tile %1.").arg(tile.index)});
      }
    }
    // The footer: the tile below shows the same page rows up from its own top.
    if (const qint64 crop = footerCrops.value(tile.index, 0); crop > 0) {
      const WebCaptureTileMetadata* lower = i + 1 < tiles.size() ? &tiles[i + 1] : nullptr;
      const qint64 shared = lower ? bottom - lower->physicalY - 1 : 0;
      const qint64 rows = std::min({crop, shared, tile.imagePixelSize.height - 1});
      if (rows > 0 && bandsDiffer(images.value(tile.index), tile.imagePixelSize.height - rows,
                                  images.value(lower->index), bottom - rows - lower->physicalY, rows)) {
        result.footerCrops.insert(tile.index, rows);
      } else {
        dropNotes(notes, {QStringLiteral("Repeated sticky or fixed footer cropped from tile %1.").arg(tile.index)});
      }
    }
  }
  return result;
}


QList<qint64> rowHashes(const QImage& image, qint64 rowCount, qint64 columnCount, bool fromTop) {
  const auto reader = WebCapturePixelReader::make(image);
  if (!reader) return {};
  const qint64 width = reader->width(), height = reader->height();
  const qint64 count = std::min(height, std::max<qint64>(rowCount, 0));
  if (count == 0 || width == 0) return {};
  const qint64 step = columnCount <= 0 ? width : width < columnCount ? 1 : width / columnCount;
  QList<qint64> hashes;
  hashes.reserve(count);
  QList<quint64> words;
  for (qint64 e = 0; e < count; ++e) {
    const qint64 row = fromTop ? e : height - 1 - e;
    words.clear();
    for (qint64 x = 0; x < width; x += step) {
      const uchar* p = reader->pixel(x, row);
      words.append(quint64(p[reader->red()]) * 65536 + quint64(p[reader->green()]) * 256 + quint64(p[reader->blue()]));
    }
    hashes.append(WebCaptureStitchHash::of(words.constData(), size_t(words.size()) * sizeof(quint64)));
  }
  return hashes;
}

qint64 matchingPrefixLength(const QList<qint64>& a, const QList<qint64>& b) {
  if (a.isEmpty() || b.isEmpty()) return 0;
  const qint64 count = leadingEqual(a, b);
  if (count == a.size() || count == b.size()) return 0;
  return count >= 4 ? count : 0;
}

bool isStructuredBand(const QList<qint64>& hashes, qint64 rowCount) {
  if (rowCount < 4 || rowCount >= hashes.size()) return false;
  return leadingRun(hashes) <= rowCount;
}

RepeatedChrome detectRepeatedChrome(const QList<WebCaptureTileMetadata>& unsorted,
                                    const QMap<qint64, QList<qint64>>& topHashes,
                                    const QMap<qint64, qint64>& fingerprints, qint64 stride,
                                    const QMap<qint64, QList<qint64>>& bottomHashes,
                                    const QMap<qint64, QImage>& images) {
  RepeatedChrome result;
  const QList<WebCaptureTileMetadata> tiles = sortedByPhysicalY(unsorted);
  if (tiles.isEmpty()) return result;
  const WebCaptureTileMetadata& first = tiles.first();
  const QList<qint64> firstTop = topHashes.value(first.index);
  const QList<qint64> firstBottom = bottomHashes.value(first.index);
  const qint64 firstRun = firstTop.isEmpty() ? 0 : leadingRun(firstTop);

  for (qsizetype i = 1; i < tiles.size(); ++i) {
    const WebCaptureTileMetadata& tile = tiles[i];
    const qint64 c = tile.physicalY;
    const WebCaptureTileMetadata* prev = nullptr;
    for (qsizetype j = 0; j < tiles.size(); ++j)
      if (tiles[j].physicalY < c) prev = &tiles[j];

    if (prev) {
      const qint64 a = fingerprints.value(prev->index, 0), b = fingerprints.value(tile.index, 0);
      const qint64 gap = c - prev->physicalY;
      const bool spaced = stride <= 1 ? gap > 0 : gap >= stride / 2;
      if (a != 0 && a == b && spaced && samePixels(images.value(prev->index), images.value(tile.index))) {
        result.droppedTiles.insert(tile.index);
        result.notes.append(QStringLiteral("Duplicated block removed from tile %1.").arg(tile.index));
        continue;
      }
    }

    const QList<qint64> current = topHashes.value(tile.index);
    const QList<qint64> prevTop = prev ? topHashes.value(prev->index) : QList<qint64>();
    const qint64 a = matchingPrefixLength(firstTop, current);
    const qint64 b = matchingPrefixLength(prevTop, current);
    const qint64 l = std::max(a, b);
    if (l > 0 && isStructuredBand(a < b ? prevTop : firstTop, l)) {
      result.headerCrops.insert(tile.index, l);
      result.notes.append(firstRun >= 8 && l < firstRun
                              ? QStringLiteral("Clipped header removed from tile %1.").arg(tile.index)
                              : QStringLiteral("Repeated sticky or fixed header cropped from tile %1.").arg(tile.index));
    }
  }

  if (tiles.size() >= 2 && !bottomHashes.isEmpty() && bottomHashes.contains(tiles[1].index)) {
    const QList<qint64> secondBottom = bottomHashes.value(tiles[1].index);
    for (qsizetype i = 1; i < tiles.size(); ++i) {
      const WebCaptureTileMetadata& tile = tiles[i];
      const QList<qint64> current = bottomHashes.value(tile.index);
      const QList<qint64>& ref = tile.index == first.index ? secondBottom : firstBottom;
      const qint64 k = current.isEmpty() || ref.isEmpty() ? 0 : leadingEqual(current, ref);
      if (k >= 4 && k < current.size() && k < ref.size() && isStructuredBand(current, k)) {
        result.footerCrops.insert(tile.index, k);
        if (tile.index != first.index)
          result.notes.append(QStringLiteral("Repeated sticky or fixed footer cropped from tile %1.").arg(tile.index));
      }
    }
  }
  return result;
}

KeptTiles removingDroppedTiles(const QList<WebCaptureTileMetadata>& unsorted, const QSet<qint64>& dropped) {
  KeptTiles result;
  const QList<WebCaptureTileMetadata> tiles = sortedByPhysicalY(unsorted);
  qint64 previousRow = 0;
  for (qsizetype i = 0; i < tiles.size(); ++i) {
    const qint64 y = tiles[i].physicalY;
    if (i > 0 && dropped.contains(tiles[i].index)) {
      result.removedRows += std::max<qint64>(0, y - previousRow);
    } else {
      WebCaptureTileMetadata kept = tiles[i];
      kept.physicalY = y - result.removedRows;
      result.tiles.append(kept);
    }
    previousRow = y;
  }
  return result;
}

}  // namespace WebCaptureStitchPlanner
