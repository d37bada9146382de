#include "history/recent_capture_thumbnails.h"

#include "history/capture_image_decoding.h"
#include "platform/media/video_frame_grabber.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>

RecentCaptureThumbnailStyle RecentCaptureThumbnailStyle::forKind(CaptureHistoryItem::Kind kind) {
  switch (kind) {
    case CaptureHistoryItem::Kind::screenshot:
      return {QStringLiteral("photo"), true, QStringLiteral("Preview screenshot\u2026")};
    case CaptureHistoryItem::Kind::recording:
      return {QStringLiteral("film"), false, QStringLiteral("Preview recording\u2026")};
    case CaptureHistoryItem::Kind::webCapture: break;
  }
  return {QStringLiteral("globe"), true, QStringLiteral("Preview web capture\u2026")};
}

namespace RecentCaptureThumbnails {

QImage makeImageThumbnail(const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  // Scaled smoothly, a picture with a colour table (a 1-bit palette PNG) keeps its table and comes
  // out as dithered noise: scaled in true colour instead.
  QImage source = image.colorCount() > 0 || image.depth() < 24
                      ? image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                      : image;
  source.setDevicePixelRatio(1);
  const QSize cover = source.size().scaled(kSide, kSide, Qt::KeepAspectRatioByExpanding);
  const QImage scaled = source.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QRect middle((scaled.width() - kSide) / 2, (scaled.height() - kSide) / 2, kSide, kSide);
  return scaled.copy(middle);
}

std::optional<QImage> makeVideoThumbnail(const QString& path) {
  const auto frame = VideoFrameGrabber::frame(path, {0.5, 0.05, 0.0}, QSize(kSide, kSide));
  if (!frame) return std::nullopt;
  const QImage view(reinterpret_cast<const uchar*>(frame->pixels.constData()), frame->size.width(),
                    frame->size.height(), frame->size.width() * 4, QImage::Format_RGB32);
  return view.copy();  // owns its pixels beyond the frame
}

std::optional<QImage> makeThumbnail(const QString& path, bool isScreenshotLike) {
  if (!isScreenshotLike) return makeVideoThumbnail(path);
  const QImage image = loadImageAtPointSize(path);
  if (image.isNull()) return std::nullopt;
  QImage thumbnail = makeImageThumbnail(image);
  if (thumbnail.isNull()) return std::nullopt;
  return thumbnail;
}

}  // namespace RecentCaptureThumbnails

RecentCaptureThumbnailLoader::RecentCaptureThumbnailLoader(QObject* parent) : QObject(parent) {
  m_pool.setMaxThreadCount(2);
  m_pool.setThreadPriority(QThread::LowPriority);
}

RecentCaptureThumbnailLoader::~RecentCaptureThumbnailLoader() {
  m_pool.clear();
  m_pool.waitForDone(5000);
}

RecentCaptureThumbnailLoader& RecentCaptureThumbnailLoader::shared() {
  static auto* loader = new RecentCaptureThumbnailLoader;
  return *loader;
}

RecentCaptureThumbnailLoader::State RecentCaptureThumbnailLoader::state(const QString& id) const {
  const auto it = m_entries.constFind(id);
  return it == m_entries.constEnd() ? State::none : it->state;
}

QImage RecentCaptureThumbnailLoader::image(const QString& id) const {
  const auto it = m_entries.constFind(id);
  return it == m_entries.constEnd() ? QImage() : it->image;
}

void RecentCaptureThumbnailLoader::request(const QString& id, const QString& path, bool isScreenshotLike) {
  {
    QMutexLocker lock(&m_onScreenMutex);
    m_onScreen.insert(id);
  }
  Entry& entry = m_entries[id];
  touch(id);
  if (entry.state != State::none) return;
  entry.state = State::loading;
  entry.generation = ++m_nextGeneration;
  const quint64 generation = entry.generation;
  QPointer<RecentCaptureThumbnailLoader> self(this);
  m_pool.start([self, this, id, path, isScreenshotLike, generation] {
    bool wanted;
    {
      QMutexLocker lock(&m_onScreenMutex);
      wanted = m_onScreen.contains(id);
    }
    std::optional<QImage> result;
    if (wanted) result = RecentCaptureThumbnails::makeThumbnail(path, isScreenshotLike);
    QMetaObject::invokeMethod(
        this,
        [self, id, generation, result = std::move(result), wanted]() mutable {
          if (self) self->finish(id, generation, std::move(result), !wanted);
        },
        Qt::QueuedConnection);
  });
  evict();
}

void RecentCaptureThumbnailLoader::finish(const QString& id, quint64 generation, std::optional<QImage> result,
                                          bool skipped) {
  const auto it = m_entries.find(id);
  if (it == m_entries.end() || it->generation != generation || it->state != State::loading) return;
  if (skipped) {
    m_entries.erase(it);
    m_recency.removeOne(id);
    return;
  }
  it->state = result ? State::ready : State::failed;
  it->image = result ? *result : QImage();
  emit thumbnailReady(id);
}

void RecentCaptureThumbnailLoader::setOnScreen(const QSet<QString>& ids) {
  QMutexLocker lock(&m_onScreenMutex);
  m_onScreen = ids;
}

void RecentCaptureThumbnailLoader::invalidate(const QString& id) {
  m_entries.remove(id);
  m_recency.removeOne(id);
}

void RecentCaptureThumbnailLoader::clear() {
  m_entries.clear();
  m_recency.clear();
}

bool RecentCaptureThumbnailLoader::waitForIdle(int timeoutMs) { return m_pool.waitForDone(timeoutMs); }

void RecentCaptureThumbnailLoader::touch(const QString& id) {
  m_recency.removeOne(id);
  m_recency.append(id);
}

void RecentCaptureThumbnailLoader::evict() {
  // A running job keeps its entry; its result is simply not kept once it is gone.
  while (m_recency.size() > kCapacity) m_entries.remove(m_recency.takeFirst());
}
