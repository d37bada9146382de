#include "platform/capture/portal/portal_capture_stream.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/capture_share.h"
#include "platform/capture/capture_stream_state.h"
#include "platform/capture/portal/desktop_share_stream.h"
#include "platform/foundation/log.h"

#include <algorithm>
#include <cmath>

namespace PortalCaptureStream {

QRect regionInPicture(const QRectF& sourceRect, const QSize& displaySize, const QSize& pictureSize) {
  if (sourceRect.isEmpty() || displaySize.isEmpty() || pictureSize.isEmpty()) return {};
  const double sx = double(pictureSize.width()) / displaySize.width();
  const double sy = double(pictureSize.height()) / displaySize.height();
  const QRectF scaled(sourceRect.x() * sx, sourceRect.y() * sy, sourceRect.width() * sx, sourceRect.height() * sy);
  const QRect whole(int(std::lround(scaled.x())), int(std::lround(scaled.y())), int(std::lround(scaled.width())),
                    int(std::lround(scaled.height())));
  return whole.intersected(QRect(QPoint(0, 0), pictureSize));
}

}  // namespace PortalCaptureStream

namespace {

// Set by the desktop's stream (on its own thread) when it ends; holds no reference to the
// stream, so that the stream is never let go on its own thread.
struct PortalStreamEndSignal {
  std::mutex mutex;
  QString reason;
  std::atomic<bool> ended{false};
};

class PortalStreamRunner {
 public:
  explicit PortalStreamRunner(std::shared_ptr<CaptureStream::State> state) : m_state(std::move(state)) {}
  void run(CaptureStream::Completion startCompletion);

 private:
  QString prepare();
  void loop();
  void tick(int64_t tickNs);
  CaptureStream::Completion finish();

  std::shared_ptr<CaptureStream::State> m_state;
  CaptureContentFilter m_filter;
  CaptureStreamConfiguration m_configuration;
  std::shared_ptr<DesktopShareStream> m_share;
  std::shared_ptr<PortalStreamEndSignal> m_end = std::make_shared<PortalStreamEndSignal>();
  int m_endToken = 0;
  QSize m_pictureSize;  // the region was placed for this size of the display's picture
  QRect m_region;       // display streams with a sourceRect: the part of the picture taken
  quint64 m_taken = 0;  // the serial of the desktop's picture the last tick took
  qint64 m_passedOver = 0;  // pictures of the desktop's that came and went between two ticks
  // The region as cut from the picture `m_cutSerial`: a tick that repeats that picture hands on
  // the very same buffer, which the movie then converts only once.
  PixelBuffer m_cut;
  quint64 m_cutSerial = 0;
};

QString PortalStreamRunner::prepare() {
  {
    std::lock_guard lock(m_state->mutex);
    m_filter = m_state->filter;
    m_state->filterChanged = false;
    m_configuration = m_state->configuration;
  }
  if (m_configuration.fps < 1 || m_configuration.fps > 120)
    return QStringLiteral("invalid frame rate %1 (1…120)").arg(m_configuration.fps);
  const bool display = m_filter.kind == CaptureContentFilter::Kind::display;
  m_share = display ? m_filter.display.sharedStream : m_filter.window.sharedStream;
  if (!m_share && !display)
    return QStringLiteral("window %1 was not shared by the desktop: on this desktop a window to record is chosen in "
                          "the desktop's own chooser")
        .arg(m_filter.window.windowID);
  if (!m_share) {
    // A display nobody asked the desktop for yet: asked now, for this stream alone.
    CaptureShare::Request request;
    request.displays = {m_filter.display};
    request.showsCursor = m_configuration.showsCursor;
    request.fps = m_configuration.fps;
    const CaptureShare::Grant grant = CaptureShare::request(request);
    if (!grant.ok() || grant.displays.isEmpty())
      return grant.reason.isEmpty() ? QStringLiteral("the desktop shared nothing") : grant.reason;
    m_share = grant.displays.first().sharedStream;
  }
  if (!m_share) return QStringLiteral("the desktop shared nothing");
  if (const std::optional<QString> ended = m_share->endReason()) return *ended;

  if (display && m_configuration.sourceRect) {
    const PixelBuffer first = m_share->latest().pixels;
    m_pictureSize = QSize(first.width(), first.height());
    m_region = PortalCaptureStream::regionInPicture(*m_configuration.sourceRect, m_filter.display.frame.size(),
                                                    m_pictureSize);
    if (m_region.isEmpty())
      return QStringLiteral("the region (%1, %2, %3×%4) lies outside display %5")
          .arg(m_configuration.sourceRect->x())
          .arg(m_configuration.sourceRect->y())
          .arg(m_configuration.sourceRect->width())
          .arg(m_configuration.sourceRect->height())
          .arg(m_filter.display.displayID);
  }
  if (display && (!m_filter.excludedApplications.isEmpty() || !m_filter.excludedWindows.isEmpty() ||
                  !CaptureExclusionRegistry::shared().isEmpty()))
    qlog(QStringLiteral("⚠️ CaptureStream: this desktop records every window it shows - %1 excluded application(s) "
                        "and our own windows stay in the picture")
             .arg(m_filter.excludedApplications.size()));
  m_share->beginUse();
  std::weak_ptr<PortalStreamEndSignal> weak = m_end;
  m_endToken = m_share->addEndObserver([weak](const QString& reason) {
    auto end = weak.lock();
    if (!end) return;
    std::lock_guard lock(end->mutex);
    end->reason = reason;
    end->ended = true;
  });
  // It may have ended before the observer was in place.
  if (const std::optional<QString> ended = m_share->endReason()) return *ended;
  return {};
}

void PortalStreamRunner::run(CaptureStream::Completion startCompletion) {
  const QString error = prepare();
  if (!error.isEmpty()) {
    const CaptureStream::Completion stopCompletion = finish();
    m_state->post([state = m_state, startCompletion, stopCompletion, error] {
      state->reap();
      if (startCompletion) startCompletion(error);
      if (stopCompletion) stopCompletion(QStringLiteral("the stream did not start: ") + error);
    });
    return;
  }
  m_state->running = true;
  m_state->post([startCompletion] {
    if (startCompletion) startCompletion(QString());
  });
  loop();

  QString endError;
  if (m_end->ended) {
    std::lock_guard lock(m_end->mutex);
    endError = m_end->reason;
  }
  if (m_passedOver > 0)
    qlog(QStringLiteral("⚠️ CaptureStream: %1 picture(s) of the desktop's came faster than the frame rate took them").arg(m_passedOver));
  const qint64 dropped = m_share->droppedPictures();
  if (dropped > 0)
    qlog(QStringLiteral("⚠️ CaptureStream: %1 picture(s) of the desktop's came while every buffer was taken").arg(dropped));
  CaptureFrame stopped;
  stopped.status = CaptureFrame::Status::stopped;
  CaptureStream::FrameHandler handler;
  CaptureStream::Completion onError;
  {
    std::lock_guard lock(m_state->mutex);
    handler = m_state->handler;
    onError = m_state->onStoppedWithError;
  }
  const CaptureStream::Completion stopCompletion = finish();
  m_state->post([handler, stopped, stopCompletion, onError, endError] {
    if (handler) handler(stopped);
    if (stopCompletion) stopCompletion(QString());
    else if (!endError.isEmpty() && onError) onError(endError);
  });
}

// Lets go of the desktop's stream (the desktop's session closes with its last stream, and its
// "sharing" indicator goes) and says the thread is done; returns the stop request to answer.
CaptureStream::Completion PortalStreamRunner::finish() {
  if (m_share && m_endToken) {
    m_share->removeEndObserver(m_endToken);
    m_share->endUse();
  }
  m_cut = PixelBuffer();
  m_share.reset();
  m_filter.display.sharedStream.reset();
  m_filter.window.sharedStream.reset();
  std::lock_guard lock(m_state->mutex);
  m_state->filter.display.sharedStream.reset();
  m_state->filter.window.sharedStream.reset();
  CaptureStream::Completion stopCompletion = std::move(m_state->stopCompletion);
  m_state->stopCompletion = nullptr;
  m_state->running = false;
  m_state->threadFinished = true;
  m_state->ended.notify_all();
  return stopCompletion;
}

void PortalStreamRunner::loop() {
  CaptureStreamTicks::runTicks(*m_state, m_configuration.fps, [this] { return !m_end->ended; },
                               [this](int64_t deadline) { tick(deadline); });
}

// Each tick hands on the newest picture the desktop sent, stamped with the tick's time: the same
// one again while the desktop sends nothing new.
void PortalStreamRunner::tick(int64_t tickNs) {
  const DesktopShareStream::Picture picture = m_share->next(m_taken, &m_passedOver);
  m_taken = std::max(m_taken, picture.serial);
  m_share->noteTaken(picture.serial, tickNs);
  if (picture.serial == 0 || picture.pixels.isNull()) {
    m_state->failed.fetch_add(1);
    return;
  }
  PixelBuffer pixels = picture.pixels;
  if (!m_region.isEmpty()) {
    const QSize size(pixels.width(), pixels.height());
    // A display whose picture changed size (its mode changed) keeps the same part of it.
    if (size != m_pictureSize) {
      m_pictureSize = size;
      m_region = PortalCaptureStream::regionInPicture(*m_configuration.sourceRect, m_filter.display.frame.size(), size);
      if (m_region.isEmpty()) {
        m_state->failed.fetch_add(1);
        return;
      }
      m_cut = PixelBuffer();
    }
    if (!m_cut.isNull() && m_cutSerial == picture.serial) {
      pixels = m_cut;
    } else {
      uint8_t* first = pixels.data() + size_t(m_region.y()) * size_t(pixels.bytesPerRow()) + size_t(m_region.x()) * 4;
      pixels = PixelBuffer::wrapBGRA(first, m_region.width(), m_region.height(), pixels.bytesPerRow(),
                                     std::make_shared<PixelBuffer>(picture.pixels));
      m_cut = pixels;
      m_cutSerial = picture.serial;
    }
  }
  CaptureFrame frame;
  frame.sample.pixels = pixels;
  frame.sample.timings = {SampleTiming{MediaTime::invalid(), MediaTime(tickNs, MediaTime::kHostTimescale),
                                       MediaTime::invalid()}};
  frame.contentRect = QRectF(0, 0, pixels.width(), pixels.height());
  frame.scaleFactor = 1.0;
  CaptureStream::FrameHandler handler;
  {
    std::lock_guard lock(m_state->mutex);
    handler = m_state->handler;
  }
  if (!handler) return;
  m_state->delivered.fetch_add(1);
  m_state->post([handler, frame] { handler(frame); });
}

}  // namespace

void runPortalCaptureStream(std::shared_ptr<CaptureStream::State> state, CaptureStream::Completion startCompletion) {
  PortalStreamRunner(std::move(state)).run(std::move(startCompletion));
}
