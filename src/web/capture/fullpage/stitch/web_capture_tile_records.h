#pragma once

#include <QImage>
#include <QtGlobal>

// A tall page is captured as a column of overlapping viewport images. Positions appear twice: as
// scroll offsets in points (the page's unit) and as document rows in physical pixels (the images').

struct WebCapturePixelSize {
  qint64 width = 0;
  qint64 height = 0;
  bool operator==(const WebCapturePixelSize&) const = default;
};

struct WebCaptureTileMetadata {
  qint64 index = 0;              // 0, 1, 2 … in the order of the scroll stops
  double requestedScrollY = 0;   // points
  double actualScrollY = 0;      // points, as the page reported it for the tile
  qint64 physicalY = 0;          // document row of the tile image's first row
  WebCapturePixelSize imagePixelSize;
  bool operator==(const WebCaptureTileMetadata&) const = default;
};

// A tile as the tile loop holds it, before its document row is known.
struct WebCaptureRawTile {
  qint64 index = 0;
  double requestedScrollY = 0;
  double actualScrollY = 0;
  QImage image;  // shared, never copied: the loop, the tiles and the drawing hold one bitmap
};

// A tile placed on the page's rows.
struct WebCaptureCapturedTile {
  WebCaptureTileMetadata metadata;
  QImage image;

  // `physicalY` = actualScrollY × scale to the nearest row (halves away from zero).
  static WebCaptureCapturedTile fromRaw(const WebCaptureRawTile& raw, double scale);
};
