#include "capture/screenshot/window_preview_capture.h"

#include "capture/screenshot/sck_still_capture.h"
#include "platform/capture/x11_window_list.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <memory>

namespace {
QMutex g_rendererLock;
WindowPreviewCapture::OwnWindowRenderer g_renderer;

WindowPreviewCapture::OwnWindowRenderer installedRenderer() {
  QMutexLocker lock(&g_rendererLock);
  return g_renderer;
}

// One rendering asked from another thread: the asker waits on `done` with a time limit and the
// main thread fills `image` only while the asker still waits.
struct OwnWindowRendering {
  QMutex lock;
  std::optional<QImage> image;
  bool abandoned = false;
  QSemaphore done;
};
}  // namespace

void WindowPreviewCapture::setOwnWindowRenderer(OwnWindowRenderer renderer) {
  QMutexLocker lock(&g_rendererLock);
  g_renderer = std::move(renderer);
}

std::optional<QImage> WindowPreviewCapture::renderOwnWindow(quint32 windowID) {
  const OwnWindowRenderer renderer = installedRenderer();
  QCoreApplication* app = QCoreApplication::instance();
  if (!renderer || !app) return std::nullopt;
  if (QThread::currentThread() == app->thread()) {
    std::optional<QImage> image = renderer(windowID);
    if (image && image->isNull()) return std::nullopt;
    return image;
  }
  auto rendering = std::make_shared<OwnWindowRendering>();
  QMetaObject::invokeMethod(app, [rendering, renderer, windowID] {
    {
      QMutexLocker lock(&rendering->lock);
      if (rendering->abandoned) return;
    }
    std::optional<QImage> image = renderer(windowID);
    QMutexLocker lock(&rendering->lock);
    if (image && !image->isNull()) rendering->image = std::move(image);
    rendering->done.release();
  }, Qt::QueuedConnection);
  const bool finished = rendering->done.tryAcquire(1, kOwnWindowRenderTimeoutMs);
  QMutexLocker lock(&rendering->lock);
  if (!finished) {
    rendering->abandoned = true;
    return std::nullopt;
  }
  return rendering->image;
}

std::optional<QImage> WindowPreviewCapture::captureImage(quint32 windowID) {
  if (std::optional<QImage> image = SCKWindowStillCapture::captureCGImageBlocking(windowID, std::nullopt)) return image;
  return renderOwnWindow(windowID);
}

std::optional<qint32> WindowPreviewCapture::ownerProcessID(quint32 windowID) {
  const WindowServerSnapshot snapshot = X11WindowList::read();
  const WindowServerWindow* window = snapshot.window(windowID);
  if (!window || window->pid == 0) return std::nullopt;
  return window->pid;
}

QHash<quint32, QString> WindowPreviewCapture::onScreenTitles(const QSet<quint32>& windowIDs) {
  QHash<quint32, QString> titles;
  if (windowIDs.isEmpty()) return titles;
  for (const WindowServerWindow& window : X11WindowList::read().windows)
    if (window.onScreen && windowIDs.contains(window.id)) titles.insert(window.id, window.title);
  return titles;
}

std::optional<QImage> captureWindowPreviewImage(quint32 windowID) { return WindowPreviewCapture::captureImage(windowID); }
