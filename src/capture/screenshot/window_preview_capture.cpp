#include "capture/screenshot/window_preview_capture.h"

#include "capture/screenshot/sck_still_capture.h"

#include <QMutex>

namespace {
QMutex g_rendererLock;
WindowPreviewCapture::OwnWindowRenderer g_renderer;
}  // namespace

void WindowPreviewCapture::setOwnWindowRenderer(OwnWindowRenderer renderer) {
  QMutexLocker lock(&g_rendererLock);
  g_renderer = std::move(renderer);
}

std::optional<QImage> captureWindowPreviewImage(quint32 windowID) {
  if (std::optional<QImage> image = SCKWindowStillCapture::captureCGImageBlocking(windowID, std::nullopt)) return image;
  WindowPreviewCapture::OwnWindowRenderer renderer;
  {
    QMutexLocker lock(&g_rendererLock);
    renderer = g_renderer;
  }
  if (renderer) {
    if (std::optional<QImage> image = renderer(windowID); image && !image->isNull()) return image;
  }
  return std::nullopt;
}
