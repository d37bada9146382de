#include "platform/capture/capture_stream.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/capture_stream_exclusions.h"
#include "platform/capture/composite_window_reader.h"
#include "platform/capture/capture_stream_state.h"
#include "platform/capture/portal/portal_capture_stream.h"
#include "platform/desktop/desktop_session.h"
#include "platform/capture/xcb_capture_connection.h"
#include "platform/capture/xcb_reply.h"
#include "platform/foundation/scheduler.h"

#include <xcb/xcb.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

using quillora::xcb::Reply;

// How long clients get to repaint what the redirect newly exposed before a window is read.
constexpr int kStreamRepaintGraceMs = 150;
// Bounded teardown: how long a stream's end may take before its connection is cut.
constexpr int kTeardownWaitMs = 2000;


QString rectText(const QRectF& r) {
  return QStringLiteral("(%1, %2, %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

CaptureContentFilter CaptureContentFilter::forDisplay(const ShareableDisplay& display,
                                                      const QList<ShareableApplication>& excludedApplications,
                                                      const QList<quint32>& excludedWindows) {
  CaptureContentFilter filter;
  filter.kind = Kind::display;
  filter.display = display;
  filter.excludedApplications = excludedApplications;
  filter.excludedWindows = excludedWindows;
  return filter;
}

CaptureContentFilter CaptureContentFilter::forWindow(const ShareableWindow& window) {
  CaptureContentFilter filter;
  filter.kind = Kind::window;
  filter.window = window;
  return filter;
}

namespace {

// Everything the capture thread keeps between ticks.
class StreamRunner {
 public:
  StreamRunner(std::shared_ptr<CaptureStream::State> state) : m_state(std::move(state)) {}

  void run(CaptureStream::Completion startCompletion);

 private:
  QString prepare();
  void warmSlots();
  void loop();
  void tick(int64_t tickNs);
  bool displayUnchanged();
  bool windowUnchanged();
  bool captureDisplay(QSize& size, std::shared_ptr<XcbCaptureConnection::ShmSegment>& used,
                      PixelBuffer& fallback);
  bool captureWindow(QSize& size, std::shared_ptr<XcbCaptureConnection::ShmSegment>& used,
                     PixelBuffer& fallback);
  void drainEvents();
  void noteRead(int64_t sentNs);
  std::shared_ptr<XcbCaptureConnection::ShmSegment> freeSlot(size_t bytes);
  void deliver(const PixelBuffer& pixels, int64_t tickNs);
  CaptureStream::Completion finish();

  std::shared_ptr<CaptureStream::State> m_state;
  std::unique_ptr<XcbCaptureConnection> m_x;
  CaptureContentFilter m_filter;
  CaptureStreamConfiguration m_configuration;
  QRect m_captureRect;  // display streams: root pixels
  std::vector<std::shared_ptr<XcbCaptureConnection::ShmSegment>> m_slots;
  std::unique_ptr<PixelBufferPool> m_fallbackPool;
  StreamExclusions m_exclusions;
  int m_registryToken = 0;
  QString m_endError;

  CompositeWindowPixmap m_window;  // window streams

  // The picture the last read made, handed on again by a tick with nothing new on the screen (or
  // in the window), which the writer then repeats without converting or encoding it, and where
  // the pointer was drawn into it; for a window stream, where the window was.
  PixelBuffer m_last;
  XcbCaptureConnection::CursorPlace m_lastCursor;
  QPoint m_lastOrigin;
};

QString StreamRunner::prepare() {
  m_x = std::make_unique<XcbCaptureConnection>();
  if (!m_x->isConnected()) return QStringLiteral("no connection to the X server");
  {
    std::lock_guard lock(m_state->mutex);
    m_state->socket = xcb_get_file_descriptor(m_x->connection());
    m_filter = m_state->filter;
    m_state->filterChanged = false;
    m_configuration = m_state->configuration;
  }
  if (m_configuration.fps < 1 || m_configuration.fps > 120)
    return QStringLiteral("invalid frame rate %1 (1…120)").arg(m_configuration.fps);
  m_configuration.queueDepth = std::clamp(m_configuration.queueDepth, 1, 16);
  m_slots.resize(size_t(m_configuration.queueDepth));
  xcb_connection_t* c = m_x->connection();

  if (m_filter.kind == CaptureContentFilter::Kind::display) {
    const QRect display = m_filter.display.frame.intersected(m_x->screenRect());
    if (display.isEmpty())
      return QStringLiteral("display %1 is not on the screen").arg(m_filter.display.displayID);
    QRect rect = display;
    if (m_configuration.sourceRect) {
      const QRectF local = *m_configuration.sourceRect;
      rect = local.translated(display.topLeft()).toAlignedRect().intersected(display);
      if (local.isEmpty() || rect.isEmpty())
        return QStringLiteral("the region %1 lies outside display %2")
            .arg(rectText(local))
            .arg(m_filter.display.displayID);
    }
    m_captureRect = rect;
    // Our own windows are painted over every frame; what lies beneath them is read again only
    // where it was drawn into.
    m_x->keepBeneathAcrossFrames();
    m_x->watchScreen();
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, m_x->root(), XCB_CW_EVENT_MASK, &mask);
    return {};
  }

  const xcb_window_t client = m_filter.window.windowID;
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, client), nullptr));
  if (!attributes || client == XCB_WINDOW_NONE)
    return QStringLiteral("window %1 does not exist").arg(m_filter.window.windowID);
  if (attributes->map_state != XCB_MAP_STATE_VIEWABLE)
    return QStringLiteral("window %1 is not on screen").arg(m_filter.window.windowID);
  if (!m_x->hasComposite()) return QStringLiteral("the X server has no Composite extension");
  m_x->prepareRedirect();
  if (!m_x->isRedirected()) return QStringLiteral("the windows cannot be redirected for capture");
  m_window.watch(*m_x, client, true);
  m_x->watchScreen(client);
  // What was hidden under other windows reaches the pixmaps once their clients have repainted.
  Reply<xcb_get_input_focus_reply_t> roundTrip(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  const qint64 since = m_x->msSinceRedirect();
  if (since >= 0 && since < kStreamRepaintGraceMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(kStreamRepaintGraceMs - since));
  if (!m_window.ensure(*m_x)) return QStringLiteral("window %1 cannot be captured").arg(m_filter.window.windowID);
  return {};
}

void StreamRunner::run(CaptureStream::Completion startCompletion) {
  const QString error = prepare();
  if (!error.isEmpty()) {
    // A stop asked for while the start was still under way is answered too, after the start.
    const CaptureStream::Completion stopCompletion = finish();
    m_state->post([state = m_state, startCompletion, stopCompletion, error] {
      state->reap();
      if (startCompletion) startCompletion(error);
      if (stopCompletion) stopCompletion(QStringLiteral("the stream did not start: ") + error);
    });
    return;
  }
  // Before the start is told, so that a recording's time starts with frames coming in.
  warmSlots();
  std::weak_ptr<CaptureStream::State> weak = m_state;
  m_registryToken = CaptureExclusionRegistry::shared().addObserver([weak] {
    if (auto state = weak.lock()) state->exclusionsDirty = true;
  });
  m_state->running = true;
  m_state->post([startCompletion] {
    if (startCompletion) startCompletion(QString());
  });
  loop();
  CaptureExclusionRegistry::shared().removeObserver(m_registryToken);

  // The stopped-status frame, then whoever asked for the stop (or the stop handler).
  CaptureFrame stopped;
  stopped.status = CaptureFrame::Status::stopped;
  CaptureStream::FrameHandler handler;
  CaptureStream::Completion onError;
  {
    std::lock_guard lock(m_state->mutex);
    handler = m_state->handler;
    onError = m_state->onStoppedWithError;
  }
  const QString endError = m_endError;
  const CaptureStream::Completion stopCompletion = finish();
  m_state->post([handler, stopped, stopCompletion, onError, endError] {
    if (handler) handler(stopped);
    if (stopCompletion) stopCompletion(QString());
    else if (!endError.isEmpty() && onError) onError(endError);
  });
}

// Ends the thread's use of the connection and says so; returns the stop request to answer (taken
// in the same hold of the lock, so that a stop can never slip in unanswered).
CaptureStream::Completion StreamRunner::finish() {
  if (m_x) m_window.release(*m_x);
  std::lock_guard lock(m_state->mutex);
  CaptureStream::Completion stopCompletion = std::move(m_state->stopCompletion);
  m_state->stopCompletion = nullptr;
  m_state->socket = -1;
  m_x.reset();  // buffers still with the consumer keep their memory
  m_state->running = false;
  m_state->threadFinished = true;
  m_state->ended.notify_all();
  return stopCompletion;
}

// The first read into a fresh shared-memory buffer is many times slower than later ones: the X
// server faults its pages in one by one as it writes them, and so do we as the consumer first
// looks at them; for a full screen that is a frame time or more on each side. Taken while
// recording, such a read holds up the ticks after it, and while they are caught up the frame just
// read is still with the consumer, so the next tick needs yet another fresh buffer, and so on.
// A consumer that takes frames as they come keeps using two buffers: those get their first read,
// and our first look, before the first tick.
constexpr size_t kWarmSlots = 2;

void StreamRunner::warmSlots() {
  const bool display = m_filter.kind == CaptureContentFilter::Kind::display;
  if (!m_x->hasShm() || !m_x->usableDepth(display ? m_x->screen()->root_depth : m_window.depth())) return;
  const QSize size = display ? m_captureRect.size() : m_window.size();
  const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  for (size_t i = 0; i < std::min(m_slots.size(), kWarmSlots) && !m_state->stopRequested; ++i) {
    auto& slot = m_slots[i];
    if (!slot) slot = m_x->createShmSegment(bytes);
    if (!slot) return;
    if (display) m_x->readInto(m_x->root(), m_captureRect, *slot);
    else m_window.read(*m_x, QRect(QPoint(), size), *slot);
    const auto* pages = static_cast<const volatile uint8_t*>(slot->address);
    uint8_t seen = 0;
    for (size_t at = 0; at < bytes; at += page) seen ^= pages[at];
    (void)seen;
  }
}

void StreamRunner::loop() {
  CaptureStreamTicks::runTicks(*m_state, m_configuration.fps, [this] { return m_endError.isEmpty(); },
                               [this](int64_t deadline) { tick(deadline); });
}

// A read the X server answered only after a whole frame's time makes the ticks after it late:
// counted apart, so that a busy server is told from a starved capture thread.
void StreamRunner::noteRead(int64_t sentNs) {
  if (CaptureStreamTicks::monotonicNs() - sentNs >= 1'000'000'000 / m_configuration.fps) m_state->slowReads.fetch_add(1);
}

void StreamRunner::drainEvents() {
  while (xcb_generic_event_t* event = m_x->pollEvent()) {
    const uint8_t type = event->response_type & 0x7f;
    if (m_filter.kind == CaptureContentFilter::Kind::display) {
      switch (type) {
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
          m_state->exclusionsDirty = true;
          break;
        default:
          break;
      }
    } else if (m_window.handle(event)) {
      m_endError = QStringLiteral("window %1 was closed").arg(m_window.window());
    }
    std::free(event);
  }
}

std::shared_ptr<XcbCaptureConnection::ShmSegment> StreamRunner::freeSlot(size_t bytes) {
  for (auto& slot : m_slots) {
    if (slot && slot.use_count() > 1) continue;  // still with the consumer
    if (!slot || slot->size < bytes) {
      if (slot) m_x->detachShmSegment(*slot);  // a size change must not leave the old one on the server
      slot = m_x->createShmSegment(bytes);
    }
    return slot;
  }
  return nullptr;
}

// Whether the tick's picture is the last one again: nothing drawn on the captured part of the
// screen since it was read, the pointer drawn where it was with the same sprite, the windows left
// out standing as they did over what they covered. The pointer's answer (or a round trip without
// it) comes after every damage event the server sent before it, so that whatever was drawn before
// the tick is known at the tick.
bool StreamRunner::displayUnchanged() {
  if (m_state->exclusionsDirty.exchange(false)) {
    QList<quint32> windows = CaptureExclusionRegistry::shared().windows();
    windows += m_filter.excludedWindows;
    m_exclusions.refresh(*m_x, windows, m_filter.excludedApplications);
    m_x->forgetBeneath();
    m_last = {};
  }
  XcbCaptureConnection::CursorPlace cursor;
  const int64_t sentNs = CaptureStreamTicks::monotonicNs();
  if (m_configuration.showsCursor) cursor = m_x->fetchCursor();
  else m_x->sync();
  noteRead(sentNs);  // a held server holds the tick up here as it would hold a read
  const auto drawnIn = [&](const XcbCaptureConnection::CursorPlace& place) {
    return place.shown && place.rect.intersects(m_captureRect);
  };
  const bool cursorMoved = cursor != m_lastCursor && (drawnIn(cursor) || drawnIn(m_lastCursor));
  m_lastCursor = cursor;
  if (!m_last.isNull() && !cursorMoved && !m_x->screenDrawnWithin(m_captureRect) &&
      !(m_exclusions.meets(m_captureRect) && m_x->beneathDrawn()))
    return true;
  m_last = {};  // its buffer may be the one this read needs
  return false;
}

// The same for a window stream: nothing drawn into the window since it was read, the window
// where it was, at its size, in the same frame, and the pointer drawn as it was over it.
bool StreamRunner::windowUnchanged() {
  if (m_last.isNull()) return false;
  XcbCaptureConnection::CursorPlace cursor;
  const int64_t sentNs = CaptureStreamTicks::monotonicNs();
  if (m_configuration.showsCursor) cursor = m_x->fetchCursor();
  else m_x->sync();
  noteRead(sentNs);
  const bool drawn = m_x->screenDrawnWithin(QRect(QPoint(), m_window.size()));
  drainEvents();  // what the round trip brought in about the window's place and size
  const QRect place(m_window.rootOrigin(), m_window.size());
  const auto drawnIn = [&](const XcbCaptureConnection::CursorPlace& at) { return at.shown && at.rect.intersects(place); };
  const bool cursorMoved = cursor != m_lastCursor && (drawnIn(cursor) || drawnIn(m_lastCursor));
  m_lastCursor = cursor;
  if (!drawn && !cursorMoved && m_endError.isEmpty() && m_window.isViewable() && m_window.isCurrent() &&
      m_window.rootOrigin() == m_lastOrigin)
    return true;
  m_last = {};  // its buffer may be the one this read needs
  return false;
}

bool StreamRunner::captureDisplay(QSize& size, std::shared_ptr<XcbCaptureConnection::ShmSegment>& used,
                                  PixelBuffer& fallback) {
  size = m_captureRect.size();
  const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
  const bool viaShm = m_x->hasShm() && m_x->usableDepth(m_x->screen()->root_depth);
  if (viaShm) {
    used = freeSlot(bytes);
    if (!used) {
      m_state->exhausted.fetch_add(1);
      return false;
    }
  }
  // What is drawn from here on shows in the next tick's picture.
  m_x->resetScreenDrawn();
  const int64_t sentNs = CaptureStreamTicks::monotonicNs();
  QImage image;
  if (viaShm) {
    const bool read = m_x->readInto(m_x->root(), m_captureRect, *used);
    noteRead(sentNs);
    if (!read) return false;
    image = QImage(static_cast<uchar*>(used->address), size.width(), size.height(), size.width() * 4,
                   QImage::Format_RGB32);
  } else {
    if (!m_fallbackPool || m_fallbackPool->width() != size.width() || m_fallbackPool->height() != size.height())
      m_fallbackPool = std::make_unique<PixelBufferPool>(size.width(), size.height(), PixelBuffer::Format::bgra,
                                                         m_configuration.queueDepth);
    fallback = m_fallbackPool->create();
    if (fallback.isNull()) {
      m_state->exhausted.fetch_add(1);
      return false;
    }
    const QImage read = m_x->getImage(m_x->root(), m_x->screen()->root_depth, m_captureRect);
    if (read.isNull()) return false;
    image = QImage(fallback.data(), size.width(), size.height(), fallback.bytesPerRow(), QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) std::memcpy(image.scanLine(y), read.constScanLine(y), size_t(size.width()) * 4);
  }
  if (m_exclusions.meets(m_captureRect)) m_x->paintOver(image, m_captureRect, m_exclusions.stack(), m_exclusions.tops());
  if (m_configuration.showsCursor) m_x->drawCursor(image, m_captureRect.topLeft());
  return true;
}

bool StreamRunner::captureWindow(QSize& size, std::shared_ptr<XcbCaptureConnection::ShmSegment>& used,
                                 PixelBuffer&) {
  if (!m_window.isViewable() || !m_window.ensure(*m_x)) return false;
  if (!m_x->usableDepth(m_window.depth()) || !m_x->hasShm()) return false;
  size = m_window.size();
  used = freeSlot(size_t(size.width()) * size_t(size.height()) * 4);
  if (!used) {
    m_state->exhausted.fetch_add(1);
    return false;
  }
  if (m_configuration.showsCursor) m_x->requestCursor();
  // What is drawn into the window from here on shows in the next tick's picture.
  m_x->resetScreenDrawn();
  const int64_t sentNs = CaptureStreamTicks::monotonicNs();
  const bool read = m_window.read(*m_x, QRect(QPoint(), size), *used);
  noteRead(sentNs);
  if (!read) return false;
  if (m_configuration.showsCursor) {
    QImage image(static_cast<uchar*>(used->address), size.width(), size.height(), size.width() * 4,
                 QImage::Format_RGB32);
    m_x->drawCursor(image, m_window.rootOrigin());
  }
  return true;
}

// The frame is stamped with its tick's time, not the moment of its read: a tick taken on time is
// read at once, and ticks caught up after a slow read keep their spacing in the movie instead of
// bunching up behind it.
void StreamRunner::tick(int64_t tickNs) {
  drainEvents();
  if (!m_endError.isEmpty()) return;
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->filterChanged) {
      // The target stays; what the stream leaves out follows the new filter.
      m_filter.excludedApplications = m_state->filter.excludedApplications;
      m_filter.excludedWindows = m_state->filter.excludedWindows;
      m_filter.includeMenuBar = m_state->filter.includeMenuBar;
      m_state->filterChanged = false;
      m_state->exclusionsDirty = true;
    }
  }
  const bool display = m_filter.kind == CaptureContentFilter::Kind::display;
  const bool unchanged = display ? displayUnchanged() : windowUnchanged();
  if (!m_endError.isEmpty()) return;
  if (unchanged) {
    if (xcb_connection_has_error(m_x->connection())) {
      m_endError = QStringLiteral("the connection to the X server was lost");
      return;
    }
    deliver(m_last, tickNs);
    return;
  }
  QSize size;
  std::shared_ptr<XcbCaptureConnection::ShmSegment> used;
  PixelBuffer fallback;
  const int64_t exhaustedBefore = m_state->exhausted.load();
  const bool captured = display ? captureDisplay(size, used, fallback) : captureWindow(size, used, fallback);
  if (xcb_connection_has_error(m_x->connection())) {
    m_endError = QStringLiteral("the connection to the X server was lost");
    return;
  }
  if (!captured) {
    // A tick whose buffers were all busy is counted as such; any other that read nothing too.
    if (m_state->exhausted.load() == exhaustedBefore) m_state->failed.fetch_add(1);
    return;
  }
  PixelBuffer pixels = used ? PixelBuffer::wrapBGRA(static_cast<uint8_t*>(used->address), size.width(), size.height(),
                                                    size.width() * 4, used)
                            : fallback;
  used.reset();
  m_last = pixels;
  if (!display) m_lastOrigin = m_window.rootOrigin();
  deliver(pixels, tickNs);
}

void StreamRunner::deliver(const PixelBuffer& pixels, int64_t tickNs) {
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

CaptureStream::CaptureStream(const CaptureContentFilter& filter, const CaptureStreamConfiguration& configuration)
    : m_state(std::make_shared<State>()) {
  m_state->filter = filter;
  m_state->configuration = configuration;
}

CaptureStream::~CaptureStream() {
  m_state->stopAtNs = 0;
  m_state->stopRequested = true;
  std::unique_lock lock(m_state->mutex);
  m_state->stopCompletion = nullptr;
  m_state->handler = nullptr;
  m_state->onStoppedWithError = nullptr;
  if (!m_state->ended.wait_for(lock, std::chrono::milliseconds(kTeardownWaitMs), [&] { return m_state->threadFinished; })) {
    // Stuck in a round trip (a grabbed server): cut the connection so that it fails at once.
    if (m_state->socket >= 0) ::shutdown(m_state->socket, SHUT_RDWR);
    m_state->ended.wait_for(lock, std::chrono::milliseconds(kTeardownWaitMs), [&] { return m_state->threadFinished; });
  }
  if (!m_state->threadFinished && m_state->thread.joinable()) {
    m_state->thread.detach();  // it holds its own state and ends once its connection fails
    return;
  }
  lock.unlock();
  m_state->reap();
}

void CaptureStream::addStreamOutput(SerialQueue* queue, FrameHandler handler) {
  std::lock_guard lock(m_state->mutex);
  m_state->queue = queue;
  m_state->handler = std::move(handler);
}

void CaptureStream::setStopHandler(Completion onStoppedWithError) {
  std::lock_guard lock(m_state->mutex);
  m_state->onStoppedWithError = std::move(onStoppedWithError);
}

void CaptureStream::startCapture(Completion completion) {
  m_state->reap();
  std::unique_lock lock(m_state->mutex);
  if (m_state->thread.joinable() || !m_state->threadFinished) {
    lock.unlock();
    m_state->post([completion] {
      if (completion) completion(QStringLiteral("the stream is already running"));
    });
    return;
  }
  m_state->stopRequested = false;
  m_state->stopAtNs = 0;
  m_state->lastTickNs = 0;
  m_state->threadFinished = false;
  m_state->exclusionsDirty = true;
  auto state = m_state;
  // Where only the desktop can read its pixels, its portal's stream of the target is read instead.
  const bool portal = DesktopSession::isWayland() || m_state->filter.display.sharedStream ||
                      m_state->filter.window.sharedStream;
  m_state->thread = std::thread([state, completion, portal] {
    if (portal) runPortalCaptureStream(state, completion);
    else StreamRunner(state).run(completion);
  });
}

void CaptureStream::stopCapture(Completion completion, int64_t ticksBeforeNs) {
  std::unique_lock lock(m_state->mutex);
  if (m_state->threadFinished) {
    lock.unlock();
    m_state->post([completion] {
      if (completion) completion(QStringLiteral("the stream is not running"));
    });
    return;
  }
  if (m_state->stopCompletion && completion) {
    // A second stop while the first is under way: both are answered.
    m_state->stopCompletion = [first = std::move(m_state->stopCompletion), second = std::move(completion)](
                                  const QString& error) {
      first(error);
      second(error);
    };
  } else if (completion) {
    m_state->stopCompletion = std::move(completion);
  }
  m_state->stopAtNs = ticksBeforeNs;
  m_state->stopRequested = true;
}

void CaptureStream::updateContentFilter(const CaptureContentFilter& filter) {
  std::lock_guard lock(m_state->mutex);
  m_state->filter.excludedApplications = filter.excludedApplications;
  m_state->filter.excludedWindows = filter.excludedWindows;
  m_state->filter.includeMenuBar = filter.includeMenuBar;
  m_state->filterChanged = true;
}

bool CaptureStream::isRunning() const { return m_state->running; }
int64_t CaptureStream::deliveredFrames() const { return m_state->delivered; }
int64_t CaptureStream::lateTicks() const { return m_state->late; }
int64_t CaptureStream::poolExhaustedTicks() const { return m_state->exhausted; }
int64_t CaptureStream::failedTicks() const { return m_state->failed; }
int64_t CaptureStream::slowReads() const { return m_state->slowReads; }
int64_t CaptureStream::lastTickNs() const { return m_state->lastTickNs; }
int64_t CaptureStream::tickBoundaryFromNs(int64_t ns) const {
  // The ticks keep to one grid from the first on (a late stream skips ticks, never moves them).
  const int64_t last = m_state->lastTickNs.load();
  int fps = 0;
  {
    std::lock_guard lock(m_state->mutex);
    fps = m_state->configuration.fps;
  }
  if (last <= 0 || fps < 1 || ns <= last) return ns;
  const int64_t interval = 1'000'000'000 / fps;
  return last + (ns - last + interval - 1) / interval * interval;
}
int64_t CaptureStream::skippedTicks() const { return m_state->late + m_state->exhausted + m_state->failed; }

namespace CaptureStreamTicks {

int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleepUntilNs(int64_t deadline) {
  timespec at{};
  at.tv_sec = time_t(deadline / 1'000'000'000);
  at.tv_nsec = long(deadline % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

namespace {
// A tick must have the processor the moment its deadline comes, also on a machine whose few
// cores the encoder keeps busy: a fine timer slack, and a short scheduling slice, with which a
// waking tick preempts a running encoder thread instead of waiting for its slice to run out.
// Neither needs privileges; a kernel without per-thread slices keeps the default one.
constexpr uint64_t kTickSliceNs = 300'000;

// The kernel's sched_attr (its uapi header clashes with glibc's <sched.h>).
struct SchedAttr {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;
  uint64_t deadline;
  uint64_t period;
};

}  // namespace

void favourTickThread() {
  prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
  const pid_t self = pid_t(syscall(SYS_gettid));
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, id_t(self));
  if (errno != 0) return;
  SchedAttr attr{};
  attr.size = sizeof attr;
  attr.policy = SCHED_OTHER;
  attr.nice = nice;
  attr.runtime = kTickSliceNs;
  syscall(SYS_sched_setattr, self, &attr, 0U);
}

void runTicks(CaptureStream::State& state, int fps, const std::function<bool()>& goOn,
              const std::function<void(int64_t deadline)>& tick) {
  favourTickThread();
  const int64_t interval = 1'000'000'000 / fps;
  // At a low rate one tick's own period is already longer than the bound.
  const int64_t catchUp = std::max(interval, kCatchUpNs);
  int64_t deadline = monotonicNs();
  // A stop with an instant still takes the ticks due before it: a stream behind its ticks (a
  // loaded machine) would otherwise end its picture before the moment the recording ends at.
  const auto ended = [&] { return state.stopRequested && deadline >= state.stopAtNs.load(); };
  while (!ended() && goOn()) {
    const int64_t now = monotonicNs();
    if (now < deadline) {
      sleepUntilNs(std::min(deadline, now + kStopCheckNs));
      continue;
    }
    if (now - deadline >= catchUp) {
      while (now >= deadline + interval) {
        state.late.fetch_add(1);
        state.lastTickNs.store(deadline);
        deadline += interval;
      }
    }
    tick(deadline);
    state.lastTickNs.store(deadline);
    deadline += interval;
  }
}

}  // namespace CaptureStreamTicks
