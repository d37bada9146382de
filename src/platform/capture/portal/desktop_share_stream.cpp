#include "platform/capture/portal/desktop_share_stream.h"

#include "platform/capture/pipewire/pipewire_stream.h"
#include "platform/capture/stream_pointer.h"
#include "platform/media/media_time.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Buffers a stream may have out at once: the newest few (DesktopShareStream::kBacklog + 1), those
// the recordings' queues still hold (eight each), and one being filled.
constexpr int kShareStreamPictureBuffers = DesktopShareStream::kBacklog + 1 + 8 + 1;

}  // namespace

struct DesktopShareStream::State {
  mutable std::mutex mutex;
  std::condition_variable pictured;
  DesktopShareStream::Options options;
  std::optional<QPoint> desktopOrigin;  // where a display stream's pixels sit on the desktop
  std::optional<QSize> desktopSize;     // and how large they are there (a scaled display's differ)
  Picture latest;
  std::deque<Picture> recent;  // the newest kBacklog + 1 pictures, oldest first
  std::unique_ptr<PixelBufferPool> pool;
  std::atomic<qint64> dropped{0};

  // The test session's witness of what the desktop sent: with QUILLORA_TEST_PICTURE_PROBE naming
  // a file that holds a rectangle of the stream's picture ("x y width height"), each picture the
  // desktop sends is appended as that rectangle in grey, one byte a pixel, to the file of that
  // name with ".grey" after it. A test then tells a picture the desktop never sent from one we
  // lost on the way to the movie (a compositor records its stream when it has time to, and on a
  // busy machine a client's frame can come and go on the screen before it does).
  QRect probe;
  std::unique_ptr<QFile> probeOut;
  // Beside it, ".trace": a line for each picture as it came ("sent" or "pointer", its serial, the
  // steady clock's nanoseconds) and for each tick of a reader ("taken", the serial, the tick's).
  std::mutex traceMutex;
  std::unique_ptr<QFile> probeTrace;
  void trace(const char* what, quint64 serial, qint64 ns);

  // The pointer as drawn into `latest`: where, and the pixels it covers there, so that a move
  // without a new picture redraws it from the picture as it was.
  quint64 drawnCursorSerial = 0;
  QRect cursorArea;
  QImage underCursor;
  QPoint lastCropOrigin;

  std::optional<QString> endReason;
  std::vector<std::pair<int, std::function<void(const QString&)>>> endObservers;
  int nextToken = 1;

  void onFrame(const PipeWireFrameView& view);
  void openProbe();
  void writeProbe(const PixelBuffer& pixels);
  void drawCursor(const PixelBuffer& pixels, const QPoint& cropOrigin, const PipeWireCursor& cursor);
  void end(const QString& reason);
};

namespace {

QImage shareStreamImage(const PixelBuffer& pixels) {
  return QImage(pixels.data(), pixels.width(), pixels.height(), pixels.bytesPerRow(), QImage::Format_RGB32);
}

}  // namespace

void DesktopShareStream::State::drawCursor(const PixelBuffer& pixels, const QPoint& cropOrigin,
                                           const PipeWireCursor& cursor) {
  cursorArea = QRect();
  underCursor = QImage();
  if (!cursor.known || cursor.image.isNull()) return;
  QImage image = shareStreamImage(pixels);
  const QPoint at = cursor.position - cropOrigin - cursor.hotspot;
  const QRect area = QRect(at, cursor.image.size()).intersected(image.rect());
  if (area.isEmpty()) return;
  underCursor = image.copy(area);
  cursorArea = area;
  QPainter painter(&image);
  painter.drawImage(at, cursor.image);
}

void DesktopShareStream::State::openProbe() {
  if (qEnvironmentVariable("QUILLORA_TEST_SESSION") != QLatin1String("1")) return;
  const QString path = qEnvironmentVariable("QUILLORA_TEST_PICTURE_PROBE");
  if (path.isEmpty()) return;
  // A witness is a small band: a rectangle past 1024 px a side, or a file that is not a plain
  // one (a FIFO would hold the stream's start), is no witness.
  if (!QFileInfo(path).isFile()) return;
  QFile rectangle(path);
  if (!rectangle.open(QIODevice::ReadOnly)) return;
  const QList<QByteArray> numbers = rectangle.read(64).simplified().split(' ');
  if (numbers.size() != 4) return;
  const QRect asked(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
  if (asked.width() > 1024 || asked.height() > 1024) return;
  probe = asked;
  probeOut = std::make_unique<QFile>(path + QStringLiteral(".grey"));
  if (probe.isEmpty() || !probeOut->open(QIODevice::WriteOnly | QIODevice::Append)) {
    probeOut.reset();
    return;
  }
  probeTrace = std::make_unique<QFile>(path + QStringLiteral(".trace"));
  if (!probeTrace->open(QIODevice::WriteOnly | QIODevice::Append)) probeTrace.reset();
}

void DesktopShareStream::State::trace(const char* what, quint64 serial, qint64 ns) {
  if (!probeTrace) return;
  std::lock_guard lock(traceMutex);
  probeTrace->write(QByteArray(what) + ' ' + QByteArray::number(serial) + ' ' + QByteArray::number(ns) + '\n');
  probeTrace->flush();
}

void DesktopShareStream::State::writeProbe(const PixelBuffer& pixels) {
  if (!probeOut) return;
  const QImage image = shareStreamImage(pixels);
  QByteArray grey(qsizetype(probe.width()) * probe.height(), '\0');
  for (int y = 0; y < probe.height(); ++y)
    for (int x = 0; x < probe.width(); ++x) {
      const QPoint at = probe.topLeft() + QPoint(x, y);
      if (image.rect().contains(at)) grey[qsizetype(y) * probe.width() + x] = char(qGray(image.pixel(at)));
    }
  probeOut->write(grey);
  probeOut->flush();
}

void DesktopShareStream::State::onFrame(const PipeWireFrameView& view) {
  const QPoint cropOrigin = view.hasPicture() ? view.crop.topLeft() : QPoint();
  if (view.cursor && view.cursor->known && desktopOrigin && !view.bufferSize.isEmpty()) {
    QPoint local = view.cursor->position;
    if (QRect(QPoint(0, 0), view.bufferSize).contains(local)) {
      if (desktopSize && *desktopSize != view.bufferSize)
        local = QPoint(local.x() * desktopSize->width() / view.bufferSize.width(),
                       local.y() * desktopSize->height() / view.bufferSize.height());
      StreamPointer::report(*desktopOrigin + local);
    }
  }
  const bool cursorMoved = options.drawsCursor && view.cursor && view.cursor->serial != drawnCursorSerial;
  if (!view.hasPicture() && !cursorMoved) return;

  std::unique_lock lock(mutex);
  const Picture previous = latest;
  lock.unlock();
  const QSize size = view.hasPicture() ? view.crop.size() : QSize(previous.pixels.width(), previous.pixels.height());
  if (size.isEmpty()) return;  // the pointer moved before the first picture
  if (!pool || pool->width() != size.width() || pool->height() != size.height())
    pool = std::make_unique<PixelBufferPool>(size.width(), size.height(), PixelBuffer::Format::bgra, kShareStreamPictureBuffers);
  PixelBuffer next = pool->create();
  if (next.isNull()) {
    dropped.fetch_add(1);
    return;
  }
  QPoint origin = cropOrigin;
  if (view.hasPicture()) {
    PipeWirePixels::copyToBGRA(view.pixels, view.stride, view.format, next.data(), next.bytesPerRow(), size);
  } else {
    // The same picture with the pointer elsewhere: the last one, without the pointer where it was.
    for (int y = 0; y < size.height(); ++y)
      std::memcpy(next.data() + size_t(y) * size_t(next.bytesPerRow()),
                  previous.pixels.data() + size_t(y) * size_t(previous.pixels.bytesPerRow()), size_t(size.width()) * 4);
    if (!underCursor.isNull()) {
      QImage image = shareStreamImage(next);
      QPainter painter(&image);
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.drawImage(cursorArea.topLeft(), underCursor);
    }
    origin = lastCropOrigin;
  }
  if (view.hasPicture()) lastCropOrigin = cropOrigin;
  if (options.drawsCursor && view.cursor) {
    drawCursor(next, origin, *view.cursor);
    drawnCursorSerial = view.cursor->serial;
  }
  if (view.hasPicture()) writeProbe(next);
  lock.lock();
  latest = Picture{next, previous.serial + 1};
  recent.push_back(latest);
  while (recent.size() > size_t(kBacklog + 1)) recent.pop_front();
  const quint64 serial = latest.serial;
  lock.unlock();
  if (probeTrace)
    trace(view.hasPicture() ? "sent" : "pointer", serial, MediaTime::hostNow().convertScale(MediaTime::kHostTimescale).value());
  pictured.notify_all();
}

void DesktopShareStream::State::end(const QString& reason) {
  std::vector<std::pair<int, std::function<void(const QString&)>>> observers;
  {
    std::lock_guard lock(mutex);
    if (endReason) return;
    endReason = reason;
    observers = endObservers;
  }
  pictured.notify_all();
  for (const auto& [token, observer] : observers) observer(reason);
}

std::shared_ptr<DesktopShareStream> DesktopShareStream::open(std::shared_ptr<PortalScreenCast> session,
                                                             const PortalScreenCast::Stream& stream, int remoteFd,
                                                             const Options& options, QString* error) {
  std::shared_ptr<DesktopShareStream> share(new DesktopShareStream());
  share->m_session = std::move(session);
  share->m_stream = stream;
  share->m_state = std::make_shared<State>();
  share->m_state->options = options;
  share->m_state->openProbe();
  if (stream.sourceType != PortalScreenCast::window) {
    share->m_state->desktopOrigin = stream.position;
    share->m_state->desktopSize = stream.size;
  }
  share->m_pipeWire = std::make_unique<PipeWireStream>();
  std::weak_ptr<State> weak = share->m_state;
  PipeWireStream::Options pipeWireOptions;
  pipeWireOptions.maxFps = options.maxFps;
  const bool started = share->m_pipeWire->start(
      remoteFd, stream.nodeId, pipeWireOptions,
      [weak](const PipeWireFrameView& view) {
        if (auto state = weak.lock()) state->onFrame(view);
      },
      [weak](const QString& reason) {
        if (auto state = weak.lock()) state->end(reason);
      },
      error);
  if (!started) return nullptr;
  return share;
}

DesktopShareStream::~DesktopShareStream() {
  if (m_pipeWire) m_pipeWire->stop();  // no picture arrives after this
}


bool DesktopShareStream::waitForPicture(int timeoutMs, QString* error) {
  std::unique_lock lock(m_state->mutex);
  const bool pictured = m_state->pictured.wait_for(lock, std::chrono::milliseconds(std::max(1, timeoutMs)), [this] {
    return m_state->latest.serial > 0 || m_state->endReason.has_value();
  });
  if (m_state->latest.serial > 0) return true;
  if (error)
    *error = m_state->endReason ? *m_state->endReason
                                : QStringLiteral("the desktop sent no picture within %1 s").arg(timeoutMs / 1000.0);
  (void)pictured;
  return false;
}

DesktopShareStream::Picture DesktopShareStream::latest() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->latest;
}

DesktopShareStream::Picture DesktopShareStream::next(quint64 after, qint64* passedOver) const {
  std::lock_guard lock(m_state->mutex);
  const std::deque<Picture>& recent = m_state->recent;
  for (const Picture& picture : recent) {
    if (picture.serial <= after) continue;
    if (passedOver && after > 0) *passedOver += qint64(picture.serial - after - 1);
    return picture;
  }
  return m_state->latest;
}

bool DesktopShareStream::usesDmaBuf() const {
  std::lock_guard lock(const_cast<std::mutex&>(m_useLock));
  return m_pipeWire && m_pipeWire->usesDmaBuf();
}

qint64 DesktopShareStream::droppedPictures() const { return m_state->dropped.load(); }

void DesktopShareStream::noteTaken(quint64 serial, qint64 tickNs) const { m_state->trace("taken", serial, tickNs); }

std::optional<QString> DesktopShareStream::endReason() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->endReason;
}

int DesktopShareStream::addEndObserver(std::function<void(const QString&)> observer) {
  std::lock_guard lock(m_state->mutex);
  const int token = m_state->nextToken++;
  m_state->endObservers.emplace_back(token, std::move(observer));
  return token;
}

void DesktopShareStream::removeEndObserver(int token) {
  std::lock_guard lock(m_state->mutex);
  auto& observers = m_state->endObservers;
  observers.erase(std::remove_if(observers.begin(), observers.end(), [token](const auto& entry) { return entry.first == token; }),
                  observers.end());
}

void DesktopShareStream::end(const QString& reason) { m_state->end(reason); }

void DesktopShareStream::beginUse() {
  std::lock_guard lock(m_useLock);
  ++m_users;
}

void DesktopShareStream::endUse() {
  std::unique_ptr<PipeWireStream> stopping;
  std::shared_ptr<PortalScreenCast> session;
  {
    std::lock_guard lock(m_useLock);
    if (m_users == 0 || --m_users > 0) return;
    stopping = std::move(m_pipeWire);
    session = std::move(m_session);
  }
  if (stopping) stopping->stop();
  m_state->end(QStringLiteral("the recording of it ended"));
}
