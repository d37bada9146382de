#include "web/recording/views/web_recording_tab_thumbnail_loader.h"

#include <QPixmap>
#include <QTimer>
#include <algorithm>

WebRecordingTabThumbnailLoader::WebRecordingTabThumbnailLoader(QObject* parent) : QObject(parent) {}

std::optional<QImage> WebRecordingTabThumbnailLoader::thumbnail(const QUuid& tabID) const {
  auto it = m_thumbnails.constFind(tabID);
  if (it == m_thumbnails.constEnd()) return std::nullopt;
  return *it;
}

bool WebRecordingTabThumbnailLoader::isLoading(const QUuid& tabID) const {
  if (m_thumbnails.contains(tabID)) return false;
  if (m_inFlight.contains(tabID)) return true;
  return std::any_of(m_pendingQueue.cbegin(), m_pendingQueue.cend(),
                     [&](const PendingRequest& request) { return request.tabID == tabID; });
}

void WebRecordingTabThumbnailLoader::requestThumbnail(const QUuid& tabID, QWidget* webView) {
  if (m_thumbnails.contains(tabID) || isLoading(tabID)) return;
  m_pendingQueue.append(PendingRequest{tabID, webView});
  pumpQueue();
}

void WebRecordingTabThumbnailLoader::beginGeneration() {
  ++m_generation;
  m_pendingQueue.clear();
  m_inFlight.clear();
  // Pictures not taken yet are not taken at all; one being taken is dropped by its generation.
  m_tasks.clear();
}

void WebRecordingTabThumbnailLoader::reset() {
  beginGeneration();
  if (m_thumbnails.isEmpty()) return;
  m_thumbnails.clear();
  emit thumbnailsChanged();
}

void WebRecordingTabThumbnailLoader::pumpQueue() {
  while (m_inFlight.size() < kMaxInFlight && !m_pendingQueue.isEmpty()) {
    const PendingRequest request = m_pendingQueue.takeFirst();
    m_inFlight.insert(request.tabID);
    m_tasks.append(Task{request.tabID, request.webView, m_generation});
  }
  scheduleNextCapture();
}

void WebRecordingTabThumbnailLoader::scheduleNextCapture() {
  if (m_captureScheduled || m_tasks.isEmpty()) return;
  m_captureScheduled = true;
  // One picture per turn of the event loop: grabbing renders the page, which takes a frame.
  QPointer<WebRecordingTabThumbnailLoader> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    self->m_captureScheduled = false;
    if (self->m_tasks.isEmpty()) return;
    const Task task = self->m_tasks.takeFirst();
    const std::optional<QImage> image =
        self->snapshotter ? self->snapshotter(task.webView) : captureSnapshot(task.webView);
    if (!self) return;
    self->completeRequest(task.tabID, image, task.generation);
    self->scheduleNextCapture();
  });
}

void WebRecordingTabThumbnailLoader::completeRequest(const QUuid& tabID, const std::optional<QImage>& image,
                                                     int generation) {
  // A task of an earlier generation does not free a slot of this one.
  if (generation == m_generation) m_inFlight.remove(tabID);
  if (image && generation == m_generation) {
    m_thumbnails.insert(tabID, *image);
    emit thumbnailsChanged();
  }
  pumpQueue();
}

std::optional<QImage> WebRecordingTabThumbnailLoader::captureSnapshot(QWidget* webView) {
  if (!webView) return std::nullopt;
  const QSize size = webView->size();
  if (size.width() <= 1 || size.height() <= 1) return std::nullopt;
  const double scale = std::min(double(kMaxWidth) / size.width(), 1.0);
  const int width = std::max(1, int(size.width() * scale));
  QImage image = webView->grab().toImage();
  if (image.isNull()) return std::nullopt;
  image.setDevicePixelRatio(1.0);
  if (image.width() != width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
  return image;
}
