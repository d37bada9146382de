#include "platform/capture/pipewire/pipewire_stream.h"

#include <QMutex>
#include <QSemaphore>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <mutex>

namespace {

std::once_flag g_pipeWireInitialised;

void initialisePipeWire() {
  std::call_once(g_pipeWireInitialised, [] { pw_init(nullptr, nullptr); });
}

qint64 monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The raw formats we read, and what each is in memory as a QImage.
struct FormatMapping {
  spa_video_format spa;
  QImage::Format qt;
  int bytesPerPixel;
};

constexpr FormatMapping kFormats[] = {
    // Little-endian B, G, R, X bytes are a native 0xXXRRGGBB word: Qt's RGB32.
    {SPA_VIDEO_FORMAT_BGRx, QImage::Format_RGB32, 4},
    {SPA_VIDEO_FORMAT_BGRA, QImage::Format_ARGB32, 4},
    {SPA_VIDEO_FORMAT_RGBx, QImage::Format_RGBX8888, 4},
    {SPA_VIDEO_FORMAT_RGBA, QImage::Format_RGBA8888, 4},
    {SPA_VIDEO_FORMAT_RGB, QImage::Format_RGB888, 3},
    {SPA_VIDEO_FORMAT_BGR, QImage::Format_BGR888, 3},
};

const FormatMapping* mappingFor(uint32_t format) {
  for (const FormatMapping& mapping : kFormats)
    if (uint32_t(mapping.spa) == format) return &mapping;
  return nullptr;
}

// Space for the cursor metadata of a pointer up to 64x64 (its bitmap follows the header).
constexpr uint32_t kCursorMetaSize =
    sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 64 * 64 * 4;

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
  const FormatMapping* format = nullptr;
  QSize size;
  quint64 sequence = 0;
  std::atomic_bool ended{false};

  static void onCoreError(void* data, uint32_t id, int /*seq*/, int /*res*/, const char* message) {
    auto* self = static_cast<Private*>(data);
    if (id == PW_ID_CORE) self->end(QStringLiteral("PipeWire: %1").arg(QString::fromUtf8(message)));
  }

  static void onStateChanged(void* data, pw_stream_state /*old*/, pw_stream_state state, const char* error) {
    auto* self = static_cast<Private*>(data);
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
    self->format = mappingFor(info.format);
    self->size = QSize(int(info.size.width), int(info.size.height));
    if (!self->format) {
      self->end(QStringLiteral("the stream offers no format we can read"));
      return;
    }
    // Shared-memory buffers only (what we can map and read), with the crop region, the header
    // and the pointer's metadata.
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[4];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
        SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 16),
        SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_VideoCrop),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size, SPA_POD_CHOICE_RANGE_Int(kCursorMetaSize, sizeof(spa_meta_cursor), kCursorMetaSize)));
    pw_stream_update_params(self->stream, params, 4);
  }

  static void onProcess(void* data) {
    auto* self = static_cast<Private*>(data);
    pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream);
    if (!buffer) return;
    self->deliver(buffer->buffer);
    pw_stream_queue_buffer(self->stream, buffer);
  }

  void deliver(spa_buffer* buffer) {
    if (!format || !onFrame || buffer->n_datas < 1) return;
    const spa_data& plane = buffer->datas[0];
    if (!plane.data || !plane.chunk || plane.chunk->size == 0) return;  // a cursor-only or empty update
    if (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) return;
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Header, sizeof(spa_meta_header)));
    if (header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) return;

    const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : size.width() * format->bytesPerPixel;
    const uint32_t offset = plane.chunk->offset % std::max<uint32_t>(plane.maxsize, 1);
    const qint64 needed = qint64(stride) * size.height();
    if (size.isEmpty() || stride < size.width() * format->bytesPerPixel || offset + needed > qint64(plane.maxsize))
      return;
    const auto* pixels = static_cast<const uchar*>(plane.data) + offset;
    const QImage whole(pixels, size.width(), size.height(), stride, format->qt);

    QRect crop(QPoint(0, 0), size);
    const auto* region = static_cast<const spa_meta_region*>(
        spa_buffer_find_meta_data(buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
    if (region && spa_meta_region_is_valid(region)) {
      const QRect declared(region->region.position.x, region->region.position.y, int(region->region.size.width),
                           int(region->region.size.height));
      crop = declared.intersected(crop);
      if (crop.isEmpty()) return;
    }

    PipeWireFrame frame;
    frame.image = whole.copy(crop);  // a deep copy: the buffer goes back to PipeWire
    frame.crop = crop;
    frame.bufferSize = size;
    frame.sequence = ++sequence;
    frame.timestampNs = header && header->pts > 0 ? qint64(header->pts) : monotonicNs();
    const auto* cursor = static_cast<const spa_meta_cursor*>(
        spa_buffer_find_meta_data(buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (cursor && spa_meta_cursor_is_valid(cursor)) frame.cursor = QPoint(cursor->position.x, cursor->position.y);
    onFrame(frame);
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

bool PipeWireStream::start(int remoteFd, quint32 nodeId, FrameHandler onFrame, EndHandler onEnd, QString* error) {
  stop();
  initialisePipeWire();
  d = std::make_unique<Private>();
  d->pendingFd = remoteFd;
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

  uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1),
                      maxSize = SPA_RECTANGLE(16384, 16384);
  const spa_fraction defaultRate = SPA_FRACTION(30, 1), minRate = SPA_FRACTION(0, 1), maxRate = SPA_FRACTION(1000, 1);
  const spa_pod* params[1];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(7, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_RGB, SPA_VIDEO_FORMAT_BGR),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
  const int connected =
      pw_stream_connect(d->stream, PW_DIRECTION_INPUT, nodeId,
                        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
  pw_thread_loop_unlock(d->loop);
  if (connected < 0) return fail(QStringLiteral("could not connect to the stream's node %1").arg(nodeId));
  return true;
}

void PipeWireStream::stop() {
  if (!d) return;
  d->ended = true;  // our own stop is no end to report
  d->teardown();    // joins the stream's thread first: no handler runs after this
}

std::optional<PipeWireFrame> PipeWireStream::firstFrame(int remoteFd, quint32 nodeId, int timeoutMs, QString* error) {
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
      remoteFd, nodeId,
      [waiter](const PipeWireFrame& frame) {
        QMutexLocker lock(&waiter->lock);
        if (waiter->finished) return;
        waiter->finished = true;
        waiter->frame = frame;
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
  stream.stop();
  QMutexLocker lock(&waiter->lock);
  waiter->finished = true;
  if (waiter->frame) return waiter->frame;
  if (error) *error = answered ? waiter->ended : QStringLiteral("the stream gave no frame within %1 s").arg(timeoutMs / 1000.0);
  return std::nullopt;
}
