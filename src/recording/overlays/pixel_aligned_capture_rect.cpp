#include "recording/overlays/pixel_aligned_capture_rect.h"

#include <algorithm>
#include <cmath>

PixelAlignedCaptureRect pixelAlignedCaptureRect(const QSizeF& displaySize, std::optional<double> screenScale,
                                                const QRectF& rect) {
  const double scale = screenScale && *screenScale > 0 && *screenScale <= 4 ? *screenScale : 2.0;
  const long long displayWidth = std::max(1LL, std::llround(displaySize.width() * scale));
  const long long displayHeight = std::max(1LL, std::llround(displaySize.height() * scale));

  long long left = std::clamp<long long>(std::llround(std::floor(rect.left() * scale)), 0, displayWidth - 1);
  long long top = std::clamp<long long>(std::llround(std::floor(rect.top() * scale)), 0, displayHeight - 1);
  long long right = std::clamp<long long>(std::llround(std::ceil((rect.left() + rect.width()) * scale)), left + 1,
                                          displayWidth);
  long long bottom = std::clamp<long long>(std::llround(std::ceil((rect.top() + rect.height()) * scale)), top + 1,
                                           displayHeight);

  auto evenEdge = [](long long start, long long& end, long long extent) {
    const long long size = end - start;
    if (size > 1 && size % 2 != 0) end = end + 1 <= extent ? end + 1 : end - 1;
  };
  evenEdge(left, right, displayWidth);
  evenEdge(top, bottom, displayHeight);
  auto evenSize = [](long long size) {
    size = std::max(2LL, size);
    size -= size % 2;
    return std::min(16384LL, size);
  };
  const long long width = evenSize(right - left);
  const long long height = evenSize(bottom - top);
  if (left + width > displayWidth) left = std::max(0LL, displayWidth - width);
  if (top + height > displayHeight) top = std::max(0LL, displayHeight - height);

  PixelAlignedCaptureRect result;
  result.pixelRect = QRect(int(left), int(top), int(width), int(height));
  result.pointRect = QRectF(left / scale, top / scale, width / scale, height / scale);
  result.pixelWidth = int(width);
  result.pixelHeight = int(height);
  result.scale = scale;
  return result;
}
