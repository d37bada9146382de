#include "platform/capture/pipewire/pipewire_stream.h"

#include "platform/foundation/log.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <linux/dma-buf.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>

namespace {

std::once_flag g_pipeWireInitialised;

void initialisePipeWire() {
  std::call_once(g_pipeWireInitialised, [] { pw_init(nullptr, nullptr); });
}

qint64 pipeWireNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct PipeWireFormatMapping {
  spa_video_format spa;
  PipeWirePixelFormat ours;
};

// BGRx first: what compositors send most, and what we hand on without reordering.
constexpr PipeWireFormatMapping kPipeWireFormats[] = {
    {SPA_VIDEO_FORMAT_BGRx, PipeWirePixelFormat::bgrx}, {SPA_VIDEO_FORMAT_BGRA, PipeWirePixelFormat::bgra},
    {SPA_VIDEO_FORMAT_RGBx, PipeWirePixelFormat::rgbx}, {SPA_VIDEO_FORMAT_RGBA, PipeWirePixelFormat::rgba},
    {SPA_VIDEO_FORMAT_xRGB, PipeWirePixelFormat::xrgb}, {SPA_VIDEO_FORMAT_ARGB, PipeWirePixelFormat::argb},
    {SPA_VIDEO_FORMAT_xBGR, PipeWirePixelFormat::xbgr}, {SPA_VIDEO_FORMAT_ABGR, PipeWirePixelFormat::abgr},
    {SPA_VIDEO_FORMAT_RGB, PipeWirePixelFormat::rgb},   {SPA_VIDEO_FORMAT_BGR, PipeWirePixelFormat::bgr},
};
constexpr int kPipeWireFormatCount = int(sizeof(kPipeWireFormats) / sizeof(kPipeWireFormats[0]));

std::optional<PipeWirePixelFormat> pipeWireFormatFor(uint32_t format) {
  for (const PipeWireFormatMapping& mapping : kPipeWireFormats)
    if (uint32_t(mapping.spa) == format) return mapping.ours;
  return std::nullopt;
}

// The one DMA-BUF layout we can read with the processor: rows one after the other.
constexpr uint64_t kPipeWireLinearModifier = 0;  // DRM_FORMAT_MOD_LINEAR

// Space for the cursor metadata of a pointer up to 64x64 (its bitmap follows the header).
constexpr uint32_t kPipeWireCursorMetaSize = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 64 * 64 * 4;

// The formats we take, for the stream's EnumFormat: one object with the linear modifier (DMA-BUF
// a producer may offer instead of shared memory) and one without (shared memory).
//
// With keepsAlpha, the layouts with alpha come first: a window's own stream carries its
// client-side shadow, transparent, only in their alpha.
const spa_pod* pipeWireEnumFormat(spa_pod_builder* builder, bool dmaBuf, int maxFps, bool keepsAlpha) {
  spa_pod_frame frame{};
  spa_pod_builder_push_object(builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
  spa_pod_builder_add(builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                      SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
  spa_pod_builder_prop(builder, SPA_FORMAT_VIDEO_format, 0);
  spa_pod_frame choice{};
  spa_pod_builder_push_choice(builder, &choice, SPA_CHOICE_Enum, 0);
  spa_video_format order[kPipeWireFormatCount];
  int n = 0;
  for (int pass = keepsAlpha ? 0 : 1; pass < 2; ++pass)
    for (const PipeWireFormatMapping& mapping : kPipeWireFormats)
      if (!keepsAlpha || PipeWirePixels::hasAlpha(mapping.ours) == (pass == 0)) order[n++] = mapping.spa;
  spa_pod_builder_id(builder, order[0]);  // the default
  for (int i = 0; i < n; ++i) spa_pod_builder_id(builder, order[i]);
  spa_pod_builder_pop(builder, &choice);
  if (dmaBuf) {
    spa_pod_builder_prop(builder, SPA_FORMAT_VIDEO_modifier, SPA_POD_PROP_FLAG_MANDATORY);
    spa_pod_builder_long(builder, int64_t(kPipeWireLinearModifier));
  }
  const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                      maxSize = SPA_RECTANGLE(16384, 16384);
  const spa_fraction defaultRate = SPA_FRACTION(30, 1), minRate = SPA_FRACTION(0, 1), maxRate = SPA_FRACTION(1000, 1);
  spa_pod_builder_add(builder, SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
                      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate), 0);
  if (maxFps > 0) {
    const spa_fraction most = SPA_FRACTION(uint32_t(maxFps), 1), least = SPA_FRACTION(1, 1);
    spa_pod_builder_add(builder, SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&most, &least, &most), 0);
  }
  return static_cast<const spa_pod*>(spa_pod_builder_pop(builder, &frame));
}

// A DMA-BUF plane mapped for reading, with the kernel's start and end of access around the read.
class PipeWireDmaBufRead {
 public:
  PipeWireDmaBufRead(int fd, size_t length) : m_fd(fd), m_length(length) {
    m_address = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (m_address == MAP_FAILED) {
      m_address = nullptr;
      return;
    }
    sync(DMA_BUF_SYNC_START);
  }
  ~PipeWireDmaBufRead() {
    if (!m_address) return;
    sync(DMA_BUF_SYNC_END);
    ::munmap(m_address, m_length);
  }
  PipeWireDmaBufRead(const PipeWireDmaBufRead&) = delete;
  PipeWireDmaBufRead& operator=(const PipeWireDmaBufRead&) = delete;
  const uint8_t* data() const { return static_cast<const uint8_t*>(m_address); }

 private:
  void sync(uint64_t when) {
    dma_buf_sync request{};
    request.flags = when | DMA_BUF_SYNC_READ;
    while (::ioctl(m_fd, DMA_BUF_IOCTL_SYNC, &request) < 0 && (errno == EINTR || errno == EAGAIN)) {
    }
  }
  int m_fd;
  size_t m_length;
  void* m_address = nullptr;
};

}  // namespace

struct PipeWireStream::Private {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook coreListener{};
  spa_hook streamListener{};
  int pendingFd = -1;  // closed by us when the core never took it

  FrameHandler onFrame;
  EndHandler onEnd;
  Options options;
  std::optional<PipeWirePixelFormat> format;
  QSize size;
  std::atomic_bool dmaBuf{false};
  bool cursorNegotiated = false;
  PipeWireCursor cursor;
  quint64 sequence = 0;
  std::atomic_bool ended{false};
  std::atomic<int> state{PW_STREAM_STATE_UNCONNECTED};
  std::atomic<int> buffers{0};
  std::atomic<int> withoutPicture{0};
  std::atomic<int> unreadable{0};

  static void onCoreError(void* data, uint32_t id, int /*seq*/, int /*res*/, const char* message) {
    auto* self = static_cast<Private*>(data);
    if (id == PW_ID_CORE) self->end(QStringLiteral("PipeWire: %1").arg(QString::fromUtf8(message)));
  }

  static void onStateChanged(void* data, pw_stream_state /*old*/, pw_stream_state state, const char* error) {
    auto* self = static_cast<Private*>(data);
    self->state = state;
    if (state == PW_STREAM_STATE_ERROR)
      self->end(QStringLiteral("the stream failed: %1").arg(QString::fromUtf8(error ? error : "unknown error")));
    else if (state == PW_STREAM_STATE_UNCONNECTED)
      self->end(QStringLiteral("the desktop ended the stream"));
  }

  static void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* self = static_cast<Private*>(data);
    if (id != SPA_PARAM_Format || !param) return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    self->format = pipeWireFormatFor(info.format);
    self->size = QSize(int(info.size.width), int(info.size.height));
    if (!self->format) {
      self->end(QStringLiteral("the stream offers no format we can read"));
      return;
    }
    // A format with a modifier is the DMA-BUF one (only the linear modifier was offered).
    self->dmaBuf = spa_pod_find_prop(param, nullptr, SPA_FORMAT_VIDEO_modifier) != nullptr;
    const int dataTypes = self->dmaBuf ? (1 << SPA_DATA_DmaBuf) : ((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd));
    // The buffers, with the crop region, the header and the pointer's metadata.
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[4];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
        SPA_POD_CHOICE_RANGE_Int(4, 2, 16), SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(dataTypes)));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(kPipeWireCursorMetaSize, sizeof(spa_meta_cursor), kPipeWireCursorMetaSize)));
    pw_stream_update_params(self->stream, params, 4);
  }

  static void onProcess(void* data) {
    auto* self = static_cast<Private*>(data);
    // In order: a picture queued behind a cursor-only update (or before one) keeps its place.
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream)) {
      ++self->buffers;
      self->deliver(buffer->buffer);
      pw_stream_queue_buffer(self->stream, buffer);
    }
  }

  // Takes what the buffer says of the pointer into `cursor`; whether it said anything.
  bool readCursor(spa_buffer* buffer) {
    const auto* meta = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (!meta) return false;
    cursorNegotiated = true;
    if (!spa_meta_cursor_is_valid(meta)) return false;  // nothing new
    bool changed = !cursor.known;
    cursor.known = true;
    const QPoint position(meta->position.x, meta->position.y);
    if (position != cursor.position) {
      cursor.position = position;
      changed = true;
    }
    if (meta->bitmap_offset >= sizeof(spa_meta_cursor)) {
      const auto* bitmap = SPA_PTROFF(meta, meta->bitmap_offset, const spa_meta_bitmap);
      const std::optional<PipeWirePixelFormat> bitmapFormat = pipeWireFormatFor(bitmap->format);
      const QSize bitmapSize(int(bitmap->size.width), int(bitmap->size.height));
      if (bitmap->format != 0) {
        QImage picture;
        if (bitmapFormat && bitmap->offset >= sizeof(spa_meta_bitmap) && !bitmapSize.isEmpty() &&
            bitmap->stride >= bitmapSize.width() * PipeWirePixels::bytesPerPixel(*bitmapFormat)) {
          const auto* pixels = SPA_PTROFF(bitmap, bitmap->offset, const uint8_t);
          picture = PipeWirePixels::toImage(pixels, bitmap->stride, *bitmapFormat, bitmapSize);
          // The pointer's pictures carry their alpha (premultiplied, as compositors draw them).
          picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        }
        cursor.image = picture;  // null: the pointer has no picture now (hidden)
        cursor.hotspot = QPoint(meta->hotspot.x, meta->hotspot.y);
        changed = true;
      }
    }
    if (changed) ++cursor.serial;
    return changed;
  }

  void deliver(spa_buffer* buffer) {
    const bool cursorChanged = readCursor(buffer);
    if (!format || !onFrame || buffer->n_datas < 1) return;
    PipeWireFrameView view;
    view.format = *format;
    view.bufferSize = size;
    view.cursor = cursorNegotiated ? &cursor : nullptr;
    const spa_meta_header* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    view.timestampNs = header && header->pts > 0 ? qint64(header->pts) : pipeWireNowNs();

    const spa_data& plane = buffer->datas[0];
    const bool corrupted = (plane.chunk && (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) ||
                           (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED));
    const bool picture = plane.chunk && plane.chunk->size > 0 && !corrupted;  // else cursor-only
    if (!picture) {
      ++withoutPicture;
      if (cursorChanged) onFrame(view);
      return;
    }
    const int bytes = PipeWirePixels::bytesPerPixel(*format);
    const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : size.width() * bytes;
    const qint64 needed = qint64(stride) * size.height();
    std::unique_ptr<PipeWireDmaBufRead> mapped;
    const uint8_t* base = static_cast<const uint8_t*>(plane.data);
    qint64 available = plane.maxsize;
    uint32_t offset = plane.chunk->offset % std::max<uint32_t>(plane.maxsize, 1);
    if (plane.type == SPA_DATA_DmaBuf) {
      // Ours to map: PipeWire maps shared memory only.
      offset = plane.chunk->offset;
      available = qint64(offset) + needed;
      mapped = std::make_unique<PipeWireDmaBufRead>(int(plane.fd), size_t(available));
      base = mapped->data();
    }
    if (!base || size.isEmpty() || stride < size.width() * bytes || offset + needed > available) {
      ++unreadable;
      return;
    }

    QRect crop(QPoint(0, 0), size);
    const auto* region = static_cast<const spa_meta_region*>(
        spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
    if (region && spa_meta_region_is_valid(region)) {
      const QRect declared(region->region.position.x, region->region.position.y, int(region->region.size.width),
                           int(region->region.size.height));
      crop = declared.intersected(crop);
      if (crop.isEmpty()) {
        ++unreadable;
        return;
      }
    }
    view.crop = crop;
    view.stride = stride;
    view.pixels = base + offset + qint64(crop.y()) * stride + qint64(crop.x()) * bytes;
    view.sequence = ++sequence;
    onFrame(view);
  }

  static const pw_core_events& coreEvents() {
    static const pw_core_events events = [] {
      pw_core_events e{};
      e.version = PW_VERSION_CORE_EVENTS;
      e.error = &onCoreError;
      return e;
    }();
    return events;
  }

  static const pw_stream_events& streamEvents() {
    static const pw_stream_events events = [] {
      pw_stream_events e{};
      e.version = PW_VERSION_STREAM_EVENTS;
      e.state_changed = &onStateChanged;
      e.param_changed = &onParamChanged;
      e.process = &onProcess;
      return e;
    }();
    return events;
  }

  void end(const QString& reason) {
    if (ended.exchange(true)) return;
    if (onEnd) onEnd(reason);
  }

  void teardown() {
    if (loop) pw_thread_loop_stop(loop);
    if (stream) {
      spa_hook_remove(&streamListener);
      pw_stream_destroy(stream);
      stream = nullptr;
    }
    if (core) {
      spa_hook_remove(&coreListener);
      pw_core_disconnect(core);
      core = nullptr;
    }
    if (context) {
      pw_context_destroy(context);
      context = nullptr;
    }
    if (loop) {
      pw_thread_loop_destroy(loop);
      loop = nullptr;
    }
    if (pendingFd >= 0) {
      ::close(pendingFd);
      pendingFd = -1;
    }
  }
};

PipeWireStream::PipeWireStream() : d(std::make_unique<Private>()) {}

PipeWireStream::~PipeWireStream() { stop(); }

bool PipeWireStream::isRunning() const { return d->stream && !d->ended; }

bool PipeWireStream::usesDmaBuf() const { return d->dmaBuf; }

QString PipeWireStream::account() const {
  if (!d) return QStringLiteral("no stream");
  // The format is the stream thread's: read while it holds still.
  if (d->loop) pw_thread_loop_lock(d->loop);
  const auto unlock = qScopeGuard([this] {
    if (d->loop) pw_thread_loop_unlock(d->loop);
  });
  return QStringLiteral("state %1, %2 buffer(s): %3 without a picture, %4 unreadable; format %5")
      .arg(QString::fromUtf8(pw_stream_state_as_string(pw_stream_state(d->state.load()))))
      .arg(d->buffers.load())
      .arg(d->withoutPicture.load())
      .arg(d->unreadable.load())
      .arg(d->format ? QStringLiteral("%1x%2%3").arg(d->size.width()).arg(d->size.height()).arg(d->dmaBuf ? QStringLiteral(" DMA-BUF") : QString())
                     : QStringLiteral("not settled"));
}

bool PipeWireStream::start(int remoteFd, quint32 nodeId, const Options& options, FrameHandler onFrame, EndHandler onEnd,
                           QString* error) {
  stop();
  initialisePipeWire();
  d = std::make_unique<Private>();
  d->pendingFd = remoteFd;
  d->options = options;
  d->onFrame = std::move(onFrame);
  d->onEnd = std::move(onEnd);
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    d->teardown();
    return false;
  };
  d->loop = pw_thread_loop_new("quillora-pipewire", nullptr);
  if (!d->loop) return fail(QStringLiteral("could not make PipeWire's thread"));
  d->context = pw_context_new(pw_thread_loop_get_loop(d->loop), nullptr, 0);
  if (!d->context) return fail(QStringLiteral("could not make a PipeWire context"));
  if (pw_thread_loop_start(d->loop) < 0) return fail(QStringLiteral("could not start PipeWire's thread"));

  pw_thread_loop_lock(d->loop);
  // From here the core owns the descriptor.
  d->core = pw_context_connect_fd(d->context, d->pendingFd, nullptr, 0);
  d->pendingFd = -1;
  if (!d->core) {
    pw_thread_loop_unlock(d->loop);
    return fail(QStringLiteral("could not connect to the desktop's PipeWire remote"));
  }
  pw_core_add_listener(d->core, &d->coreListener, &Private::coreEvents(), d.get());
  d->stream = pw_stream_new(d->core, "Quillora capture",
                            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                              PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  if (!d->stream) {
    pw_thread_loop_unlock(d->loop);
    return fail(QStringLiteral("could not make a PipeWire stream"));
  }
  pw_stream_add_listener(d->stream, &d->streamListener, &Private::streamEvents(), d.get());

  uint8_t buffer[2048];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_pod* params[2] = {pipeWireEnumFormat(&builder, true, options.maxFps, options.keepsAlpha),
                              pipeWireEnumFormat(&builder, false, options.maxFps, options.keepsAlpha)};
  // A stream whose node goes away has ended: it is never moved to another one.
  const int connected = pw_stream_connect(
      d->stream, PW_DIRECTION_INPUT, nodeId,
      pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_DONT_RECONNECT), params,
      2);
  pw_thread_loop_unlock(d->loop);
  if (connected < 0) return fail(QStringLiteral("could not connect to the stream's node %1").arg(nodeId));
  return true;
}

void PipeWireStream::stop() {
  if (!d) return;
  d->ended = true;  // our own stop is no end to report
  d->teardown();    // joins the stream's thread first: no handler runs after this
}

std::optional<PipeWireFrame> PipeWireStream::firstFrame(int remoteFd, quint32 nodeId, int timeoutMs, QString* error,
                                                        bool keepsAlpha) {
  struct Waiter {
    QMutex lock;
    QSemaphore done;
    std::optional<PipeWireFrame> frame;
    QString ended;
    bool finished = false;
  };
  auto waiter = std::make_shared<Waiter>();
  PipeWireStream stream;
  const bool started = stream.start(
      remoteFd, nodeId, Options{.maxFps = 0, .keepsAlpha = keepsAlpha},
      [waiter, keepsAlpha](const PipeWireFrameView& view) {
        if (!view.hasPicture()) return;
        QMutexLocker lock(&waiter->lock);
        if (waiter->finished) return;
        PipeWireFrame frame;
        frame.image = PipeWirePixels::toImage(view.pixels, view.stride, view.format, view.crop.size());
        // Premultiplied, as compositors draw. GNOME's window streams are BGRx with the window's
        // alpha in the padding byte, which other producers leave at 0 or 255 or fill at random.
        if (keepsAlpha && (PipeWirePixels::hasAlpha(view.format) || PipeWirePixels::paddingHoldsAlpha(frame.image)))
          frame.image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        frame.crop = view.crop;
        frame.bufferSize = view.bufferSize;
        frame.sequence = view.sequence;
        frame.timestampNs = view.timestampNs;
        if (view.cursor && view.cursor->known) frame.cursor = view.cursor->position;
        waiter->finished = true;
        waiter->frame = std::move(frame);
        waiter->done.release();
      },
      [waiter](const QString& reason) {
        QMutexLocker lock(&waiter->lock);
        if (waiter->finished) return;
        waiter->finished = true;
        waiter->ended = reason;
        waiter->done.release();
      },
      error);
  if (!started) return std::nullopt;
  const bool answered = waiter->done.tryAcquire(1, std::max(1, timeoutMs));
  if (!answered) qlog(QStringLiteral("⚠️ PipeWire: node %1 gave no picture within %2 ms (%3)").arg(nodeId).arg(timeoutMs).arg(stream.account()));
  stream.stop();
  QMutexLocker lock(&waiter->lock);
  waiter->finished = true;
  if (waiter->frame) return waiter->frame;
  if (error) *error = answered ? waiter->ended : QStringLiteral("the stream gave no frame within %1 s").arg(timeoutMs / 1000.0);
  return std::nullopt;
}
