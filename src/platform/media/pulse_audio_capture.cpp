#include "platform/media/pulse_audio_capture.h"

#include "platform/media/pulse_audio_connection.h"
#include "platform/foundation/log.h"

#include <pulse/pulseaudio.h>

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>

struct PulseAudioCapture::Private {
  double sampleRate = 48000;
  Callbacks callbacks;
  pa_threaded_mainloop* mainloop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  // Touched on the PulseAudio thread, or under the mainloop lock.
  std::vector<float> pending;
  QString requestedSource;
  QString currentSource;
  uint32_t currentSourceIndex = PA_INVALID_INDEX;
  int64_t nextStartNs = -1;  // where the next buffer continues the last one
  int64_t smoothedDriftNs = 0;  // how far the latency estimate runs from the sample clock, smoothed
  std::atomic<int64_t> firstDeliveredNs{-1};  // host time the stream's first buffer was handed over
  static constexpr int64_t kSettleNs = 400'000'000;
  static constexpr int64_t kDriftLimitNs = 1'000'000'000;
  std::atomic<bool> overflowed{false};  // the server dropped data the stream did not read in time
  std::atomic<bool> saidOverflow{false};
  // A sink's monitor: its samples are what the sink plays now; its latency reading tells how
  // much is queued for playback, not how old they are.
  bool sourceIsMonitor = false;
  int64_t lastStartNs = -1;
  std::atomic<bool> silenceBeforeLateFirstSound{false};
  int64_t streamStartNs = -1;  // when the stream began to record (host time)
  std::atomic<int64_t> lastReadNs{-1};  // when the stream last read anything (host time)
  // The first sound came later than the stream's start and latency explain: the latency reading
  // has shown it does not tell where the samples belong, and from there on the sample clock does.
  bool firstSoundCameLate = false;
  // Host time at which the newest pending sample was captured, taken when it was read (-1 until
  // the server has reported its timing).
  int64_t pendingEndNs = -1;
  pa_time_event* handOverTimer = nullptr;
  std::atomic<bool> streaming{false};
  std::atomic<int64_t> deliveredUntilNs{-1};
  std::atomic<int64_t> latencyNs{0};
  // What the source itself says it holds back (some hand over seconds at once).
  std::atomic<int64_t> sourceLatencyNs{0};
  std::atomic<uint64_t> streamGeneration{0};
  // The source in use went away: its time is handed over as silence as it passes (a timer), from
  // where its sound ended until a stream that took its place delivers, or until the stop.
  bool bridging = false;
  int64_t bridgeFromNs = -1;  // where the silence starts when nothing was handed over before
  pa_time_event* bridgeTimer = nullptr;
  static constexpr pa_usec_t kBridgeIntervalUs = 100000;

  using Lock = PulseAudioConnection::MainloopLock;

  // Runs `op` (which starts an operation) and waits, bounded, for it to complete.
  bool waitFor(pa_operation* op, int timeoutMs = 3000) {
    if (!op) return false;
    QElapsedTimer timer;
    timer.start();
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
      if (timer.elapsed() > timeoutMs) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
        return false;
      }
      pa_threaded_mainloop_unlock(mainloop);
      QThread::usleep(2000);
      pa_threaded_mainloop_lock(mainloop);
    }
    pa_operation_unref(op);
    return true;
  }

  static void onSubscription(pa_context* c, pa_subscription_event_type_t t, uint32_t index, void* userdata);
  static void onStreamState(pa_stream* s, void* userdata);
  static void onStreamRead(pa_stream* s, size_t bytes, void* userdata);
  static void onStreamMoved(pa_stream* s, void* userdata);
  static void onHandOver(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata);
  void noteCaptureTime();
  void emitBuffers();
  void emitSilence(int64_t fromNs, int64_t untilNs);
  // Keeping the timeline: the stream goes, and what was handed over so far (and the silence
  // standing in for a lost source) still says where the next sound continues.
  void disconnectStreamLocked(bool keepTimeline = false);
  bool connectStreamLocked(const QString& sourceName, QString* error, bool keepTimeline);
  static void onBridge(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata);
  void startBridgeLocked();
  void bridgeUntil(int64_t untilNs);
  void stopBridgeLocked();
};

void PulseAudioCapture::Private::startBridgeLocked() {
  if (bridging) return;
  emitBuffers();  // whole buffers read before the source went
  bridging = true;
  bridgeFromNs = streamStartNs >= 0 ? streamStartNs : MediaTime::hostNow().value();
  bridgeUntil(MediaTime::hostNow().value());
  if (!bridgeTimer) bridgeTimer = pa_context_rttime_new(context, pa_rtclock_now() + kBridgeIntervalUs, &Private::onBridge, this);
}

void PulseAudioCapture::Private::bridgeUntil(int64_t untilNs) {
  const int64_t from = nextStartNs >= 0 ? nextStartNs : bridgeFromNs;
  if (from >= 0 && untilNs > from) emitSilence(from, untilNs);
}

void PulseAudioCapture::Private::onBridge(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  if (!d->bridging || event != d->bridgeTimer) return;
  d->bridgeUntil(MediaTime::hostNow().value());
  pa_context_rttime_restart(d->context, event, pa_rtclock_now() + kBridgeIntervalUs);
}

void PulseAudioCapture::Private::stopBridgeLocked() {
  bridging = false;
  bridgeFromNs = -1;
  if (bridgeTimer) {
    pa_threaded_mainloop_get_api(mainloop)->time_free(bridgeTimer);
    bridgeTimer = nullptr;
  }
}

void PulseAudioCapture::Private::onSubscription(pa_context* c, pa_subscription_event_type_t t, uint32_t index,
                                                void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  if ((t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE) return;
  const int kind = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if ((kind == PA_SUBSCRIPTION_EVENT_REMOVE || kind == PA_SUBSCRIPTION_EVENT_NEW) && d->callbacks.onSourcesChanged)
    d->callbacks.onSourcesChanged();
  if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
    if (index == d->currentSourceIndex && d->callbacks.onSourceRemoved) d->callbacks.onSourceRemoved(d->currentSource);
  } else if (kind == PA_SUBSCRIPTION_EVENT_NEW && d->callbacks.onSourceAdded) {
    pa_operation* op = pa_context_get_source_info_by_index(
        c, index,
        [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
          auto* d = static_cast<Private*>(userdata);
          if (eol || !info || !d->callbacks.onSourceAdded) return;
          d->callbacks.onSourceAdded(QString::fromUtf8(info->name), QString::fromUtf8(info->description));
        },
        d);
    if (op) pa_operation_unref(op);
  }
}

void PulseAudioCapture::Private::onStreamMoved(pa_stream* s, void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  if (s != d->stream) return;
  const QString from = d->currentSource;
  d->currentSourceIndex = pa_stream_get_device_index(s);
  if (const char* name = pa_stream_get_device_name(s)) d->currentSource = QString::fromUtf8(name);
  if (d->callbacks.onStreamMoved && d->currentSource != from) d->callbacks.onStreamMoved(from, d->currentSource);
}

void PulseAudioCapture::Private::onStreamState(pa_stream* s, void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  if (s != d->stream) return;
  switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY: {
      d->currentSourceIndex = pa_stream_get_device_index(s);
      if (const char* name = pa_stream_get_device_name(s)) d->currentSource = QString::fromUtf8(name);
      d->streaming = true;
      break;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED: {
      const bool wasStreaming = d->streaming.exchange(false);
      if (wasStreaming && d->callbacks.onStreamFailed) {
        d->callbacks.onStreamFailed(QString::fromUtf8(pa_strerror(pa_context_errno(d->context))));
      }
      break;
    }
    default: break;
  }
}

void PulseAudioCapture::Private::onStreamRead(pa_stream* s, size_t, void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  size_t newFrames = 0;
  for (;;) {
    const void* data = nullptr;
    size_t length = 0;
    if (pa_stream_peek(s, &data, &length) < 0 || length == 0) break;
    const size_t values = length / sizeof(float);
    if (data) {
      const float* samples = static_cast<const float*>(data);
      d->pending.insert(d->pending.end(), samples, samples + values);
    } else {
      d->pending.insert(d->pending.end(), values, 0.0f);  // a hole: silence
    }
    newFrames += values / 2;
    pa_stream_drop(s);
  }
  if (!newFrames) return;
  d->lastReadNs = MediaTime::hostNow().value();
  d->noteCaptureTime();
  // Some sources hand over seconds of sound at once, spread over many reads a moment apart.
  // Reads are gathered for a few milliseconds and handed on together, so such a burst comes as
  // a few longer buffers rather than hundreds of short ones that overflow a writer's feeder.
  if (!d->handOverTimer)
    d->handOverTimer = pa_context_rttime_new(d->context, pa_rtclock_now() + kHandOverDelayUs, &Private::onHandOver, d);
  if (!d->handOverTimer) d->emitBuffers();
}

void PulseAudioCapture::Private::onHandOver(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                            void* userdata) {
  auto* d = static_cast<Private*>(userdata);
  api->time_free(event);
  if (d->handOverTimer == event) d->handOverTimer = nullptr;
  d->emitBuffers();
}

// The newest sample read was captured `latency` ago.
void PulseAudioCapture::Private::noteCaptureTime() {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) < 0) return;
  if (negative) latency = 0;
  latencyNs = int64_t(latency) * 1000;
  pendingEndNs = MediaTime::hostNow().value() - (sourceIsMonitor ? 0 : int64_t(latency) * 1000);
}

// The stream's time from `fromNs` to `untilNs` as silent buffers: a writer then meets sound from
// the start of the stream, and the late sound still lands at its own moment.
void PulseAudioCapture::Private::emitSilence(int64_t fromNs, int64_t untilNs) {
  constexpr int64_t kChunkFrames = int64_t(kFramesPerBuffer) * 4;
  int64_t frames = (untilNs - fromNs) * int64_t(sampleRate) / 1000000000LL;
  int64_t startNs = fromNs;
  while (frames > 0) {
    const int64_t take = std::min(frames, kChunkFrames);
    AudioSampleBuffer buffer(std::vector<float>(size_t(take) * 2, 0.0f), 2, sampleRate,
                             MediaTime(startNs, MediaTime::kHostTimescale));
    if (firstDeliveredNs < 0) firstDeliveredNs = MediaTime::hostNow().value();
    lastStartNs = startNs;
    startNs += take * 1000000000LL / int64_t(sampleRate);
    nextStartNs = startNs;
    deliveredUntilNs = startNs;
    frames -= take;
    if (callbacks.onBuffer) callbacks.onBuffer(buffer);
  }
}

void PulseAudioCapture::Private::emitBuffers() {
  const size_t bufferValues = size_t(kFramesPerBuffer) * 2;
  if (pending.size() < bufferValues) return;
  // Earlier samples lie before the newest one. Until the server has reported its timing (a few
  // milliseconds after the start) the data waits, unless a second has piled up.
  int64_t endNs = pendingEndNs;
  if (endNs < 0) {
    if (pending.size() < size_t(sampleRate) + bufferValues) return;
    endNs = MediaTime::hostNow().value();
  }
  int64_t framesBefore = int64_t(pending.size() / 2);
  size_t offset = 0;
  // Up to kMaxBuffersPerHandOver buffers of kFramesPerBuffer; a longer burst comes in buffers
  // of up to four times that length, short enough to place a pause's edges within 0.1 s.
  const size_t whole = pending.size() / bufferValues;
  const size_t perBuffer = std::min<size_t>(4, (whole + kMaxBuffersPerHandOver - 1) / kMaxBuffersPerHandOver);
  while (pending.size() - offset >= bufferValues) {
    const size_t takeValues = std::min(perBuffer, (pending.size() - offset) / bufferValues) * bufferValues;
    const int64_t takeFrames = int64_t(takeValues / 2);
    int64_t estimateNs = endNs - framesBefore * 1000000000LL / int64_t(sampleRate);
    const bool afterLostSource = bridging;
    if (afterLostSource) {
      // The first sound of the stream that took a lost source's place: the silence standing in
      // ends here, and this sound takes its own moment, as a new stream's does while it settles
      // (the writer cuts what of it the silence already covered).
      stopBridgeLocked();
      if (nextStartNs >= 0 && estimateNs - nextStartNs > kLateFirstSoundToleranceNs) emitSilence(nextStartNs, estimateNs);
      firstDeliveredNs = -1;
      lastStartNs = -1;
    }
    if (!afterLostSource && lastStartNs < 0 && silenceBeforeLateFirstSound && streamStartNs >= 0 &&
        estimateNs - streamStartNs > kLateFirstSoundToleranceNs) {
      emitSilence(streamStartNs, estimateNs);
      firstSoundCameLate = true;
    }
    // Buffers follow one another on the sample clock. While the stream is young its latency
    // reading still settles, and each buffer takes the estimate (never before the previous one,
    // so time never runs back; the writer cuts what overlaps). After that the sample clock
    // rules: a latency reading moves by hundreds of milliseconds now and then while no sample
    // went missing, and following it would be heard as a gap or a cut. The estimate re-anchors
    // the buffers only after the server said it dropped data, or when it has stayed more than a
    // second off (a stalled server). A monitor hands over nothing while its sink is suspended:
    // when its sound resumes later than the sample clock says, that time really passed.
    int64_t startNs = nextStartNs;
    const bool settling = !firstSoundCameLate &&
                          (firstDeliveredNs < 0 || MediaTime::hostNow().value() - firstDeliveredNs < kSettleNs);
    if (sourceIsMonitor && startNs >= 0 && estimateNs - startNs > kLateFirstSoundToleranceNs) {
      emitSilence(startNs, estimateNs);
      startNs = nextStartNs;
      smoothedDriftNs = 0;
    } else if (startNs < 0 || settling || overflowed.exchange(false)) {
      startNs = lastStartNs < 0 ? estimateNs : std::max(estimateNs, lastStartNs + 1);
      smoothedDriftNs = 0;
    } else {
      smoothedDriftNs = smoothedDriftNs - smoothedDriftNs / 16 + (estimateNs - startNs) / 16;
      if (smoothedDriftNs > kDriftLimitNs || smoothedDriftNs < -kDriftLimitNs) {
        startNs = std::max(estimateNs, lastStartNs + 1);
        smoothedDriftNs = 0;
      }
    }
    if (firstDeliveredNs < 0) firstDeliveredNs = MediaTime::hostNow().value();
    lastStartNs = startNs;
    nextStartNs = startNs + takeFrames * 1000000000LL / int64_t(sampleRate);
    std::vector<float> samples(pending.begin() + long(offset), pending.begin() + long(offset + takeValues));
    AudioSampleBuffer buffer(std::move(samples), 2, sampleRate, MediaTime(startNs, MediaTime::kHostTimescale));
    offset += takeValues;
    framesBefore -= takeFrames;
    deliveredUntilNs = nextStartNs;
    if (callbacks.onBuffer) callbacks.onBuffer(buffer);
  }
  pending.erase(pending.begin(), pending.begin() + long(offset));
}

void PulseAudioCapture::Private::disconnectStreamLocked(bool keepTimeline) {
  if (!keepTimeline) stopBridgeLocked();
  if (!stream) return;
  streaming = false;
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_set_moved_callback(stream, nullptr, nullptr);
  pa_stream_set_overflow_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  stream = nullptr;
  if (handOverTimer) {
    pa_threaded_mainloop_get_api(mainloop)->time_free(handOverTimer);
    handOverTimer = nullptr;
  }
  pending.clear();
  pendingEndNs = -1;
  firstDeliveredNs = -1;
  smoothedDriftNs = 0;
  streamStartNs = -1;
  lastReadNs = -1;
  firstSoundCameLate = false;
  currentSourceIndex = PA_INVALID_INDEX;
  if (keepTimeline) return;
  deliveredUntilNs = -1;
  nextStartNs = -1;
  lastStartNs = -1;
}

PulseAudioCapture::PulseAudioCapture(double sampleRate, Callbacks callbacks) : d(std::make_unique<Private>()) {
  d->sampleRate = sampleRate;
  d->callbacks = std::move(callbacks);
}

PulseAudioCapture::~PulseAudioCapture() {
  if (d->mainloop) {
    Private::Lock lock(d->mainloop);
    d->disconnectStreamLocked();
  }
  PulseAudioConnection::close(d->mainloop, d->context);
}

bool PulseAudioCapture::connect(QString* error, int timeoutMs) {
  if (d->context) return true;
  if (!PulseAudioConnection::open("Quillora", &d->mainloop, &d->context, error)) return false;
  Private::Lock lock(d->mainloop);
  if (!PulseAudioConnection::waitUntilReady(d->mainloop, d->context, timeoutMs, error)) return false;
  pa_context_set_subscribe_callback(d->context, &Private::onSubscription, d.get());
  d->waitFor(pa_context_subscribe(d->context, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr));
  return true;
}

QString PulseAudioCapture::defaultSourceName() {
  if (!d->context) return {};
  Private::Lock lock(d->mainloop);
  QString name;
  d->waitFor(pa_context_get_server_info(
      d->context,
      [](pa_context*, const pa_server_info* info, void* userdata) {
        if (info && info->default_source_name) *static_cast<QString*>(userdata) = QString::fromUtf8(info->default_source_name);
      },
      &name));
  return name;
}

std::vector<PulseAudioCapture::SourceInfo> PulseAudioCapture::sources() {
  std::vector<SourceInfo> list;
  if (!d->context) return list;
  Private::Lock lock(d->mainloop);
  d->waitFor(pa_context_get_source_info_list(
      d->context,
      [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
        if (eol || !info) return;
        static_cast<std::vector<SourceInfo>*>(userdata)->push_back(
            SourceInfo{QString::fromUtf8(info->name), QString::fromUtf8(info->description),
                       info->monitor_of_sink != PA_INVALID_INDEX});
      },
      &list));
  return list;
}

std::optional<PulseAudioCapture::SourceInfo> PulseAudioCapture::source(const QString& name) {
  for (const auto& s : sources())
    if (s.name == name) return s;
  return std::nullopt;
}

bool PulseAudioCapture::startStream(const QString& sourceName, QString* error) {
  if (!d->context) {
    if (error) *error = QStringLiteral("not connected to the sound server");
    return false;
  }
  Private::Lock lock(d->mainloop);
  return d->connectStreamLocked(sourceName, error, false);
}

bool PulseAudioCapture::replaceStream(const QString& sourceName, QString* error) {
  if (!d->context) {
    if (error) *error = QStringLiteral("not connected to the sound server");
    return false;
  }
  Private::Lock lock(d->mainloop);
  d->startBridgeLocked();
  return d->connectStreamLocked(sourceName, error, true);
}

void PulseAudioCapture::continueInSilence() {
  if (!d->mainloop) return;
  Private::Lock lock(d->mainloop);
  d->startBridgeLocked();
  d->disconnectStreamLocked(true);  // nothing more comes from it
}

bool PulseAudioCapture::Private::connectStreamLocked(const QString& sourceName, QString* error, bool keepTimeline) {
  disconnectStreamLocked(keepTimeline);
  pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(sampleRate + 0.5), 2};
  stream = pa_stream_new(context, "Quillora recording", &spec, nullptr);
  if (!stream) {
    if (error) *error = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
    return false;
  }
  pa_stream_set_state_callback(stream, &Private::onStreamState, this);
  pa_stream_set_read_callback(stream, &Private::onStreamRead, this);
  pa_stream_set_moved_callback(stream, &Private::onStreamMoved, this);
  pa_stream_set_overflow_callback(
      stream,
      [](pa_stream*, void* userdata) {
        // Said once: a busy machine may overflow again and again.
        auto* self = static_cast<Private*>(userdata);
        self->overflowed = true;
        if (!self->saidOverflow.exchange(true))
          qlog(QStringLiteral("⚠️ PulseAudioCapture: the server dropped sound not read in time"));
      },
      this);
  pa_buffer_attr attr;
  std::memset(&attr, 0xff, sizeof attr);
  attr.fragsize = uint32_t(kFramesPerBuffer * 2 * sizeof(float));
  requestedSource = sourceName;
  const QByteArray device = sourceName.toUtf8();
  const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                       PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream, sourceName.isEmpty() ? nullptr : device.constData(), &attr, flags) < 0) {
    if (error) *error = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
    disconnectStreamLocked(keepTimeline);
    return false;
  }
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state) || timer.elapsed() > 3000) {
      if (error) *error = QStringLiteral("cannot record from ") +
                          (sourceName.isEmpty() ? QStringLiteral("the default source") : sourceName) +
                          QStringLiteral(" (") + QString::fromUtf8(pa_strerror(pa_context_errno(context))) +
                          QStringLiteral(")");
      disconnectStreamLocked(keepTimeline);
      return false;
    }
    pa_threaded_mainloop_unlock(mainloop);
    QThread::usleep(2000);
    pa_threaded_mainloop_lock(mainloop);
  }
  streamStartNs = MediaTime::hostNow().value();
  sourceLatencyNs = 0;
  sourceIsMonitor = false;
  waitFor(pa_context_get_source_info_by_index(
      context, pa_stream_get_device_index(stream),
      [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
        if (eol || !info) return;
        auto* p = static_cast<Private*>(userdata);
        p->sourceLatencyNs = int64_t(std::max(info->latency, info->configured_latency)) * 1000;
        p->sourceIsMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
      },
      this));
  return true;
}

void PulseAudioCapture::stopStream() {
  if (!d->mainloop) return;
  Private::Lock lock(d->mainloop);
  d->disconnectStreamLocked();
}

bool PulseAudioCapture::isStreaming() const { return d->streaming; }

int64_t PulseAudioCapture::deliveredUntilNs() const { return d->deliveredUntilNs; }

int64_t PulseAudioCapture::latencyNs() const {
  return std::max<int64_t>({d->latencyNs, d->sourceLatencyNs});
}

bool PulseAudioCapture::waitUntilDelivered(int64_t hostNs) {
  constexpr int64_t kGraceNs = 500'000'000;
  const int64_t startedNs = MediaTime::hostNow().value();
  int64_t streamStartNs = -1;
  {
    Private::Lock lock(d->mainloop);
    streamStartNs = d->streamStartNs;
  }
  for (;;) {
    if (!d->streaming) {
      Private::Lock lock(d->mainloop);
      if (!d->bridging) return false;
      // The source went away and nothing took its place: its time up to the stop is silence.
      d->bridgeUntil(hostNs + 1'000'000'000LL / int64_t(d->sampleRate));
      return true;
    }
    if (d->deliveredUntilNs >= hostNs) return true;
    // The latency may only become known (or grow) while waiting: the bound follows it.
    const int64_t now = MediaTime::hostNow().value();
    const int64_t bound = latencyNs() + kGraceNs;
    // A source that has read nothing for longer than its latency is idle (a suspended sink's
    // monitor, a microphone that went quiet on the server): nothing more is on its way, and what
    // it left out up to the stop is silence, so that the track lasts to the stop like the others.
    const int64_t lastRead = std::max<int64_t>(d->lastReadNs, streamStartNs);
    const bool idle = lastRead >= 0 && now - lastRead > bound;
    if (idle || now - startedNs > bound) {
      Private::Lock lock(d->mainloop);
      if (!d->streaming) return false;
      if (d->deliveredUntilNs >= hostNs) return true;
      const int64_t from = d->nextStartNs >= 0 ? d->nextStartNs : std::max<int64_t>(d->streamStartNs, 0);
      qlog(QStringLiteral("ℹ️ PulseAudioCapture: %1 handed over nothing for its last %2 ms before the stop; they are silence")
               .arg(d->currentSource)
               .arg((hostNs - from) / 1000000));
      d->emitSilence(from, hostNs + 1'000'000'000LL / int64_t(d->sampleRate));  // its last frame reaches the stop
      return idle;
    }
    QThread::usleep(5000);
  }
}

void PulseAudioCapture::setSilenceBeforeLateFirstSound(bool silence) { d->silenceBeforeLateFirstSound = silence; }

QString PulseAudioCapture::currentSourceName() const {
  if (!d->mainloop) return {};
  Private::Lock lock(d->mainloop);
  return d->currentSource;
}
