#include "platform/media/application_audio_capture.h"

#include "platform/media/audio_input_device.h"
#include "platform/media/pulse_audio_connection.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>

namespace {

QString routeProp(const pa_proplist* props, const char* key) {
  const char* value = props ? pa_proplist_gets(props, key) : nullptr;
  return value ? QString::fromUtf8(value) : QString();
}

// A stream whose sound lags this far behind the others is mixed in as far as it goes, padded
// with silence, instead of holding everyone back (a paused player delivers nothing).
constexpr size_t kLagFrames = 4800;

}  // namespace

struct ApplicationAudioCapture::Private {
  QString uniqueID;
  double sampleRate = 48000;
  Callbacks callbacks;
  pa_threaded_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  bool running = false;  // under the mainloop lock

  struct Route {
    pa_stream* stream = nullptr;
    std::deque<float> pending;  // interleaved stereo
  };
  std::map<uint32_t, Route> routes;  // by sink input index
  std::atomic<int> streamCount{0};
  int64_t nextStartNs = -1;
  int64_t lastStartNs = -1;

  using Lock = PulseAudioConnection::MainloopLock;

  bool belongs(const pa_sink_input_info* info) const {
    if (!info || !info->proplist) return false;
    const QString own = routeProp(info->proplist, PA_PROP_APPLICATION_ID);
    const qint64 pid = routeProp(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong();
    const QString binary = routeProp(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
    return ApplicationAudioIdentity::uniqueID(own, pid, binary) == uniqueID;
  }

  void consider(const pa_sink_input_info* info);
  void openRoute(uint32_t sinkInput, uint32_t sink);
  void closeRoute(uint32_t sinkInput);
  void closeAll();
  void mix();

  void rebind(uint32_t sinkInput);
  static void onRouteState(pa_stream* s, void* userdata);
  static void onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* userdata);
  static void onRead(pa_stream* s, size_t, void* userdata);
  static void onContextState(pa_context* c, void* userdata);
};

void ApplicationAudioCapture::Private::consider(const pa_sink_input_info* info) {
  if (!running || !belongs(info) || routes.count(info->index)) return;
  openRoute(info->index, info->sink);
}

void ApplicationAudioCapture::Private::openRoute(uint32_t sinkInput, uint32_t sink) {
  struct Request {
    Private* d;
    uint32_t sinkInput;
  };
  // The record stream reads the monitor of the sink the stream plays on, narrowed to that stream.
  pa_operation* op = pa_context_get_sink_info_by_index(
      context, sink,
      [](pa_context* c, const pa_sink_info* info, int eol, void* userdata) {
        auto* request = static_cast<Request*>(userdata);
        if (eol) {
          delete request;
          return;
        }
        Private* d = request->d;
        if (!info || !d->running || d->routes.count(request->sinkInput)) return;
        pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(d->sampleRate + 0.5), 2};
        pa_stream* stream = pa_stream_new(c, "Quillora application audio", &spec, nullptr);
        if (!stream) return;
        if (pa_stream_set_monitor_stream(stream, request->sinkInput) < 0) {
          pa_stream_unref(stream);
          return;
        }
        Route& route = d->routes[request->sinkInput];
        route.stream = stream;
        pa_stream_set_read_callback(stream, &Private::onRead, d);
        pa_stream_set_state_callback(stream, &Private::onRouteState, d);
        pa_buffer_attr attr;
        std::memset(&attr, 0xff, sizeof attr);
        attr.fragsize = uint32_t(kFramesPerBuffer * 2 * sizeof(float));
        const QByteArray monitor = QByteArray::number(info->monitor_source);
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (pa_stream_connect_record(stream, monitor.constData(), &attr, flags) < 0) {
          d->closeRoute(request->sinkInput);
          return;
        }
        d->streamCount = int(d->routes.size());
      },
      new Request{this, sinkInput});
  if (op) pa_operation_unref(op);
}

void ApplicationAudioCapture::Private::closeRoute(uint32_t sinkInput) {
  auto it = routes.find(sinkInput);
  if (it == routes.end()) return;
  if (pa_stream* s = it->second.stream) {
    pa_stream_set_read_callback(s, nullptr, nullptr);
    pa_stream_set_state_callback(s, nullptr, nullptr);
    if (pa_stream_get_state(s) == PA_STREAM_READY || pa_stream_get_state(s) == PA_STREAM_CREATING)
      pa_stream_disconnect(s);
    pa_stream_unref(s);
  }
  routes.erase(it);
  streamCount = int(routes.size());
  mix();  // what the others held back for it can go
}

void ApplicationAudioCapture::Private::closeAll() {
  while (!routes.empty()) closeRoute(routes.begin()->first);
  nextStartNs = -1;
  lastStartNs = -1;
}

void ApplicationAudioCapture::Private::mix() {
  if (!running) return;
  const size_t values = size_t(kFramesPerBuffer) * 2;
  for (;;) {
    size_t most = 0;
    size_t least = SIZE_MAX;
    for (const auto& [index, route] : routes) {
      most = std::max(most, route.pending.size());
      least = std::min(least, route.pending.size());
    }
    if (routes.empty() || most < values) return;
    if (least < values && most < values + kLagFrames * 2) return;
    std::vector<float> sum(values, 0.0f);
    for (auto& [index, route] : routes) {
      const size_t take = std::min(values, route.pending.size());
      for (size_t i = 0; i < take; ++i) sum[i] += route.pending[i];
      route.pending.erase(route.pending.begin(), route.pending.begin() + long(take));
    }
    for (float& x : sum) x = std::clamp(x, -1.0f, 1.0f);
    // The newest sample was just read; the buffer ends `most` values before it.
    const int64_t bufferNs = int64_t(kFramesPerBuffer) * 1000000000LL / int64_t(sampleRate);
    const int64_t estimateNs =
        MediaTime::hostNow().value() - int64_t(most / 2) * 1000000000LL / int64_t(sampleRate);
    int64_t startNs = nextStartNs;
    if (startNs < 0 || estimateNs > startNs + 100000000LL) startNs = estimateNs;
    else if (estimateNs < startNs - 100000000LL) startNs = std::max(estimateNs, lastStartNs + 1);
    lastStartNs = startNs;
    nextStartNs = startNs + bufferNs;
    AudioSampleBuffer buffer(std::move(sum), 2, sampleRate, MediaTime(startNs, MediaTime::kHostTimescale));
    if (callbacks.onBuffer) callbacks.onBuffer(buffer);
  }
}

void ApplicationAudioCapture::Private::onRead(pa_stream* s, size_t, void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  Route* route = nullptr;
  for (auto& [index, r] : d->routes)
    if (r.stream == s) route = &r;
  for (;;) {
    const void* data = nullptr;
    size_t length = 0;
    if (pa_stream_peek(s, &data, &length) < 0 || length == 0) break;
    if (route) {
      const size_t count = length / sizeof(float);
      if (data) {
        const float* samples = static_cast<const float*>(data);
        route->pending.insert(route->pending.end(), samples, samples + count);
      } else {
        route->pending.insert(route->pending.end(), count, 0.0f);
      }
    }
    pa_stream_drop(s);
  }
  d->mix();
}

// A record stream that failed while its playback stream still plays (killed from outside, its
// sink gone) is opened again where that stream now plays; one that ended with its playback
// stream simply leaves. The stream is replaced from a timer, outside its own callback.
void ApplicationAudioCapture::Private::onRouteState(pa_stream* s, void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  const pa_stream_state_t state = pa_stream_get_state(s);
  if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED) return;
  for (const auto& [index, route] : d->routes) {
    if (route.stream != s) continue;
    struct Rebind {
      Private* d;
      uint32_t sinkInput;
    };
    pa_context_rttime_new(
        d->context, pa_rtclock_now() + 20000,
        [](pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* userdata) {
          auto* request = static_cast<Rebind*>(userdata);
          request->d->rebind(request->sinkInput);
          api->time_free(e);
          delete request;
        },
        new Rebind{d, index});
    return;
  }
}

void ApplicationAudioCapture::Private::rebind(uint32_t sinkInput) {
  if (!context) return;
  closeRoute(sinkInput);
  if (!running) return;
  pa_operation* op = pa_context_get_sink_input_info(
      context, sinkInput,
      [](pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
        if (!eol && info) static_cast<Private*>(userdata)->consider(info);
      },
      this);
  if (op) pa_operation_unref(op);
}

void ApplicationAudioCapture::Private::onEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index,
                                               void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT || !d->running) return;
  const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
    d->closeRoute(index);
    return;
  }
  // A new stream, or one that moved to another sink: (re)bind it where it now plays.
  if (kind == PA_SUBSCRIPTION_EVENT_CHANGE && d->routes.count(index)) {
    auto& route = d->routes[index];
    if (route.stream && pa_stream_get_state(route.stream) == PA_STREAM_READY) return;
    d->closeRoute(index);
  }
  pa_operation* op = pa_context_get_sink_input_info(
      c, index,
      [](pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
        if (!eol && info) static_cast<Private*>(userdata)->consider(info);
      },
      d);
  if (op) pa_operation_unref(op);
}

void ApplicationAudioCapture::Private::onContextState(pa_context* c, void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  const pa_context_state_t state = pa_context_get_state(c);
  if (PA_CONTEXT_IS_GOOD(state) || !d->running) return;
  d->running = false;
  if (d->callbacks.onStreamFailed) d->callbacks.onStreamFailed(QString::fromUtf8(pa_strerror(pa_context_errno(c))));
}

ApplicationAudioCapture::ApplicationAudioCapture(QString uniqueID, double sampleRate, Callbacks callbacks)
    : d(std::make_unique<Private>()) {
  d->uniqueID = std::move(uniqueID);
  d->sampleRate = sampleRate;
  d->callbacks = std::move(callbacks);
}

ApplicationAudioCapture::~ApplicationAudioCapture() {
  if (!d->mainloop) return;
  {
    Private::Lock lock(d->mainloop);
    d->running = false;
    if (d->context) d->closeAll();
  }
  PulseAudioConnection::close(d->mainloop, d->context);
}

bool ApplicationAudioCapture::connect(QString* error, int timeoutMs) {
  if (d->context) return true;
  if (!PulseAudioConnection::open("Quillora application audio", &d->mainloop, &d->context, error)) return false;
  Private::Lock lock(d->mainloop);
  if (!PulseAudioConnection::waitUntilReady(d->mainloop, d->context, timeoutMs, error)) return false;
  pa_context_set_state_callback(d->context, &Private::onContextState, d.get());
  pa_context_set_subscribe_callback(d->context, &Private::onEvent, d.get());
  if (pa_operation* op = pa_context_subscribe(d->context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr))
    pa_operation_unref(op);
  return true;
}

bool ApplicationAudioCapture::start(QString* error) {
  if (!d->context) {
    if (error) *error = QStringLiteral("not connected to the sound server");
    return false;
  }
  Private::Lock lock(d->mainloop);
  if (pa_context_get_state(d->context) != PA_CONTEXT_READY) {
    if (error) *error = QString::fromUtf8(pa_strerror(pa_context_errno(d->context)));
    return false;
  }
  d->closeAll();
  d->running = true;
  pa_operation* op = pa_context_get_sink_input_info_list(
      d->context,
      [](pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
        if (!eol && info) static_cast<Private*>(userdata)->consider(info);
      },
      d.get());
  if (!op) {
    if (error) *error = QString::fromUtf8(pa_strerror(pa_context_errno(d->context)));
    d->running = false;
    return false;
  }
  pa_operation_unref(op);
  return true;
}

void ApplicationAudioCapture::stop() {
  if (!d->mainloop) return;
  Private::Lock lock(d->mainloop);
  d->running = false;
  if (d->context) d->closeAll();
}

int ApplicationAudioCapture::streamCount() const { return d->streamCount; }
