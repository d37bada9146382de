#include "web/capture/fullpage/stitch/web_capture_tile_records.h"

#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"

WebCaptureCapturedTile WebCaptureCapturedTile::fromRaw(const WebCaptureRawTile& raw, double scale) {
  WebCaptureCapturedTile tile;
  tile.metadata.index = raw.index;
  tile.metadata.requestedScrollY = raw.requestedScrollY;
  tile.metadata.actualScrollY = raw.actualScrollY;
  tile.metadata.physicalY = webCaptureNear(raw.actualScrollY * scale);
  tile.metadata.imagePixelSize = {raw.image.width(), raw.image.height()};
  tile.image = raw.image;
  return tile;
}
