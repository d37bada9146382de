#include "capture_targets/window_picker_thumbnail_loader.h"

#include "capture/screenshot/sck_still_capture.h"
#include "capture/screenshot/window_preview_capture.h"
#include "platform/foundation/scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <cmath>

namespace {

int roundedPixels(double value) { return qMax(1, int(std::lround(value))); }

// The finished picture of one capture step: downscaled when it is larger than the step allows.
QImage fitted(const QImage& image, int maxPixels) {
  if (auto smaller = WindowPickerThumbnailLoader::downscaled(image, maxPixels)) return *smaller;
  return image;
}

}  // namespace

WindowPickerThumbnailLoader::Capturer WindowPickerThumbnailLoader::Capturer::standard() {
  Capturer c;
  c.still = [](quint32 windowID, int maxPixels) {
    return SCKWindowStillCapture::captureCGImageBlocking(windowID, maxPixels);
  };
  c.ownWindow = [](quint32 windowID) { return WindowPreviewCapture::renderOwnWindow(windowID); };
  return c;
}

WindowPickerThumbnailLoader::WindowPickerThumbnailLoader(QObject* parent)
    : WindowPickerThumbnailLoader(Capturer::standard(), Scheduler::main(), parent) {}

WindowPickerThumbnailLoader::WindowPickerThumbnailLoader(Capturer capturer, Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_capturer(std::move(capturer)), m_scheduler(scheduler) {}

std::optional<QImage> WindowPickerThumbnailLoader::thumbnail(quint32 windowID) const {
  if (auto it = m_thumbnails.constFind(windowID); it != m_thumbnails.constEnd()) return *it;
  if (auto it = m_staleDisplayThumbnails.constFind(windowID); it != m_staleDisplayThumbnails.constEnd()) return *it;
  return std::nullopt;
}

bool WindowPickerThumbnailLoader::isLoading(quint32 windowID) const {
  if (thumbnail(windowID)) return false;
  if (m_inFlight == windowID) return true;
  for (const PendingRequest& r : m_pendingQueue)
    if (r.windowID == windowID) return true;
  return false;
}

void WindowPickerThumbnailLoader::request(quint32 windowID, bool isRetry) {
  if (m_thumbnails.contains(windowID) || m_inFlight == windowID) return;
  for (const PendingRequest& r : m_pendingQueue)
    if (r.windowID == windowID) return;
  if (isRetry) m_pendingQueue.prepend({windowID, true});
  else m_pendingQueue.append({windowID, false});
  processNext();
}

void WindowPickerThumbnailLoader::invalidate(const QSet<quint32>& windowIDs) {
  for (const quint32 id : windowIDs)
    if (auto it = m_thumbnails.constFind(id); it != m_thumbnails.constEnd()) m_staleDisplayThumbnails.insert(id, *it);
  for (const quint32 id : windowIDs) {
    m_thumbnails.remove(id);
    m_failedWindowIDs.remove(id);
    m_pendingQueue.removeIf([id](const PendingRequest& r) { return r.windowID == id; });
  }
  emit changed();
  for (const quint32 id : windowIDs) request(id, false);
}

void WindowPickerThumbnailLoader::forget(const QSet<quint32>& windowIDs) {
  for (const quint32 id : windowIDs) {
    m_thumbnails.remove(id);
    m_staleDisplayThumbnails.remove(id);
    m_failedWindowIDs.remove(id);
    m_pendingQueue.removeIf([id](const PendingRequest& r) { return r.windowID == id; });
  }
  emit changed();
}

void WindowPickerThumbnailLoader::updateShareableWindows(const QHash<quint32, ShareableWindow>& windows,
                                                         const QSet<quint32>& removing) {
  for (const quint32 id : removing) m_scWindowsByID.remove(id);
  for (auto it = windows.constBegin(); it != windows.constEnd(); ++it) m_scWindowsByID.insert(it.key(), it.value());
}

void WindowPickerThumbnailLoader::reset() {
  ++m_generation;
  m_pendingQueue.clear();
  m_inFlight.reset();
  m_thumbnails.clear();
  m_staleDisplayThumbnails.clear();
  m_failedWindowIDs.clear();
  m_scWindowsByID.clear();
  m_isProcessing = false;
  emit changed();
}

void WindowPickerThumbnailLoader::processNext() {
  if (m_isProcessing || m_pendingQueue.isEmpty()) return;
  const PendingRequest next = m_pendingQueue.takeFirst();
  m_isProcessing = true;
  m_inFlight = next.windowID;
  const qint64 generation = m_generation;
  const bool shareable = m_scWindowsByID.contains(next.windowID);
  const QRect frame = shareable ? m_scWindowsByID.value(next.windowID).frame.toAlignedRect() : QRect();
  const Capturer capturer = m_capturer;
  QPointer<WindowPickerThumbnailLoader> self(this);
  // The loader lives on as long as its owner; a capture that ends after it is gone is dropped.
  QThreadPool::globalInstance()->start([self, capturer, next, generation, shareable, frame] {
    std::optional<QImage> image;
    if (capturer.desktopCut) {
      if (!frame.isEmpty())
        if (auto cut = capturer.desktopCut(frame, kDirectMaxPixels); cut && !cut->isNull()) image = fitted(*cut, kDirectMaxPixels);
    } else if (shareable && capturer.still) {
      if (auto still = capturer.still(next.windowID, kDirectMaxPixels); still && !still->isNull())
        image = fitted(*still, kDirectMaxPixels);
    }
    if (!image && capturer.still && !capturer.desktopCut) {
      if (auto still = capturer.still(next.windowID, kFallbackMaxPixels); still && !still->isNull())
        image = fitted(*still, kFallbackMaxPixels);
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, capturer, next, generation, image]() mutable {
          if (!self) return;
          if (!image && capturer.ownWindow && generation == self->m_generation) {
            if (auto own = capturer.ownWindow(next.windowID); own && !own->isNull()) image = fitted(*own, kFallbackMaxPixels);
          }
          self->finish(next.windowID, std::move(image), generation, next.isRetry);
        },
        Qt::QueuedConnection);
  });
}

void WindowPickerThumbnailLoader::finish(quint32 windowID, std::optional<QImage> image, qint64 generation, bool isRetry) {
  if (generation != m_generation) {
    processNext();
    return;
  }
  m_inFlight.reset();
  m_isProcessing = false;
  if (image) {
    m_failedWindowIDs.remove(windowID);
    m_thumbnails.insert(windowID, *image);
    m_staleDisplayThumbnails.remove(windowID);
    emit changed();
  } else if (isRetry) {
    m_failedWindowIDs.insert(windowID);
    emit changed();
  } else {
    QPointer<WindowPickerThumbnailLoader> self(this);
    m_scheduler.after(kRetryDelayMs, [self, windowID, generation] {
      if (self && self->m_generation == generation) self->request(windowID, true);
    }, this);
  }
  processNext();
}

std::optional<QImage> WindowPickerThumbnailLoader::downscaled(const QImage& image, int maxPixelDimension) {
  const int w = image.width();
  const int h = image.height();
  if (w <= 0 || h <= 0) return std::nullopt;
  const double s = qMin(double(maxPixelDimension) / w, double(maxPixelDimension) / h);
  if (s >= 1) return std::nullopt;
  return image.scaled(roundedPixels(w * s), roundedPixels(h * s), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
