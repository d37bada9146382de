#include "recording/engine/primitives/mc_mic_capture.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/primitives/stop_waits.h"

#include <algorithm>

namespace {
// What the microphone handed over before a stop reaches its handler within this, or the stop goes on.
constexpr int kStopQueueMs = 5000;

// Sound-server events are handled here, off PulseAudio's thread. Never destroyed: a task may
// hold the last reference to a capture, whose destructor must not wait on the queue it runs on.
SerialQueue& micControlQueue() {
  static SerialQueue* queue = new SerialQueue(QStringLiteral("mc.mic.control"));
  return *queue;
}

}  // namespace

MCMicCapture::MCMicCapture(SerialQueue* audioQ, SampleHandler onSample, double sampleRate)
    : m_audioQ(audioQ), m_onSample(std::move(onSample)), m_sampleRate(sampleRate) {}

MCMicCapture::~MCMicCapture() {
  m_running = false;
  ++m_generation;
  m_pulse.reset();
}

EngineResult<std::shared_ptr<MCMicCapture>> MCMicCapture::make(SerialQueue* audioQ, std::optional<QString> deviceUniqueID,
                                                               SampleHandler onSample, double sampleRate) {
  std::shared_ptr<MCMicCapture> capture(new MCMicCapture(audioQ, std::move(onSample), sampleRate));
  std::weak_ptr<MCMicCapture> weak = capture;
  PulseAudioCapture::Callbacks callbacks;
  callbacks.onBuffer = [weak](const AudioSampleBuffer& buffer) {
    auto self = weak.lock();
    if (!self) return;
    const uint64_t generation = self->m_generation;
    self->m_audioQ->async([weak, buffer, generation] {
      if (auto s = weak.lock()) s->handleSampleBuffer(buffer, generation);
    });
  };
  callbacks.onSourceRemoved = [weak](const QString& name) {
    micControlQueue().async([weak, name] {
      if (auto s = weak.lock()) s->handleDeviceDisconnected(name);
    });
  };
  callbacks.onSourceAdded = [weak](const QString& name, const QString& description) {
    micControlQueue().async([weak, name, description] {
      if (auto s = weak.lock()) s->handleDeviceConnected(name, description, true);
    });
  };
  callbacks.onStreamFailed = [weak](const QString& message) {
    micControlQueue().async([weak, message] {
      if (auto s = weak.lock()) s->handleRuntimeError(message);
    });
  };
  callbacks.onStreamMoved = [weak](const QString& from, const QString& to) {
    micControlQueue().async([weak, from, to] {
      if (auto s = weak.lock()) s->handleStreamMoved(from, to);
    });
  };
  capture->m_pulse = std::make_unique<PulseAudioCapture>(sampleRate, std::move(callbacks));
  capture->m_pulse->setSilenceBeforeLateFirstSound(true);
  QString error;
  if (!capture->m_pulse->connect(&error)) {
    qlog(QStringLiteral("⚠️ MCMicCapture: ") + error);
    return MobilityCoreError::make(MobilityCoreError::Kind::micDeviceUnavailable);
  }
  QString device;
  if (deviceUniqueID && !deviceUniqueID->isEmpty()) {
    if (capture->m_pulse->source(*deviceUniqueID)) device = *deviceUniqueID;
    else qlog(QStringLiteral("⚠️ MCMicCapture: Device ") + *deviceUniqueID + QStringLiteral(" not found, using the default"));
  }
  if (device.isEmpty()) device = capture->m_pulse->defaultSourceName();
  if (device.isEmpty() || !capture->m_pulse->source(device))
    return MobilityCoreError::make(MobilityCoreError::Kind::micDeviceUnavailable);
  capture->setDeviceUniqueID(device);
  return capture;
}

QString MCMicCapture::deviceUniqueID() const {
  QMutexLocker lock(&m_deviceMutex);
  return m_deviceUniqueID;
}

void MCMicCapture::setDeviceUniqueID(const QString& id) {
  QMutexLocker lock(&m_deviceMutex);
  m_deviceUniqueID = id;
}

void MCMicCapture::start() {
  // The stream is not running yet and stale buffers carry an older generation, so the shaper
  // can be re-armed here even off the audio queue.
  m_shaper.restart();
  ++m_generation;
  m_running = true;
  QString error;
  if (!m_pulse->startStream(deviceUniqueID(), &error))
    qlog(QStringLiteral("⚠️ MCMicCapture: Could not start capture - ") + error);
}

void MCMicCapture::drainUntil(MediaTime hostStop) {
  if (!m_running || !hostStop.isValid()) return;
  const bool complete = m_pulse->waitUntilDelivered(hostStop.convertScale(MediaTime::kHostTimescale).value());
  // What was handed over reaches the handler before the stop (bounded: a handler called later, for
  // a writer already finished, writes nothing).
  StopWaits(QStringLiteral("MCMicCapture")).forQueue(*m_audioQ, QStringLiteral("the microphone's sound to reach its track"),
                                                     kStopQueueMs);
  if (!complete)
    qlog(QStringLiteral("⚠️ MCMicCapture: The source did not deliver up to the stop within its latency (%1 ms)")
             .arg(m_pulse->latencyNs() / 1000000));
}

std::optional<AudioSampleBuffer> mcSoundCapturedBefore(const AudioSampleBuffer& buffer, MediaTime hostEnd) {
  const MediaTime start = buffer.presentationTime();
  if (!hostEnd.isValid() || !start.isValid() || buffer.sampleRate() <= 0) return buffer;
  if (start >= hostEnd) return std::nullopt;
  const int64_t keep = (hostEnd - start).convertScale(MediaTime::kHostTimescale).value() *
                       int64_t(buffer.sampleRate() + 0.5) / MediaTime::kHostTimescale;
  if (keep >= buffer.frameCount() || buffer.samples().empty()) return buffer;
  if (keep <= 0) return std::nullopt;
  const auto& samples = buffer.samples();
  return AudioSampleBuffer(std::vector<float>(samples.begin(), samples.begin() + long(keep * buffer.channels())),
                           buffer.channels(), buffer.sampleRate(), start);
}

std::optional<AudioSampleBuffer> mcSoundCapturedFrom(const AudioSampleBuffer& buffer, MediaTime hostStart) {
  const MediaTime start = buffer.presentationTime();
  if (!hostStart.isValid() || !start.isValid() || buffer.sampleRate() <= 0 || start >= hostStart) return buffer;
  const int64_t rate = int64_t(buffer.sampleRate() + 0.5);
  const int64_t skip = (hostStart - start).convertScale(MediaTime::kHostTimescale).value() * rate / MediaTime::kHostTimescale;
  if (skip >= buffer.frameCount() || buffer.samples().empty()) return std::nullopt;
  if (skip <= 0) return buffer;
  const auto& samples = buffer.samples();
  const MediaTime at = start + MediaTime(skip * MediaTime::kHostTimescale / rate, MediaTime::kHostTimescale);
  return AudioSampleBuffer(std::vector<float>(samples.begin() + long(skip * buffer.channels()), samples.end()),
                           buffer.channels(), buffer.sampleRate(), at);
}

std::optional<MCUnpausedSound> mcSoundOutsidePauses(const AudioSampleBuffer& buffer, const MCPauseTimeline& timeline) {
  const MediaTime start = buffer.presentationTime();
  if (!start.isValid() || buffer.sampleRate() <= 0) {
    const MCPauseTimeline::Snapshot now = timeline.snapshot();
    if (now.isPaused) return std::nullopt;
    return MCUnpausedSound{buffer, now.totalPausedHost};
  }
  const int64_t rate = int64_t(buffer.sampleRate() + 0.5);
  const MediaTime end = start + MediaTime(buffer.frameCount() * MediaTime::kHostTimescale / rate, MediaTime::kHostTimescale);
  const auto span = timeline.unpausedSpan(start, end);
  if (!span) return std::nullopt;
  std::optional<AudioSampleBuffer> kept = mcSoundCapturedFrom(buffer, span->first);
  if (kept && span->second < end) kept = mcSoundCapturedBefore(*kept, span->second);
  if (!kept) return std::nullopt;
  // What came after a pause was pressed, up to where the pause began, stays as silence.
  const std::vector<std::pair<MediaTime, MediaTime>> silent = timeline.silentSpans();
  if (!silent.empty() && !kept->samples().empty()) {
    const MediaTime keptStart = kept->presentationTime();
    const int64_t frames = kept->frameCount();
    const MediaTime keptEnd = keptStart + MediaTime(frames * MediaTime::kHostTimescale / rate, MediaTime::kHostTimescale);
    const auto frameAt = [&](MediaTime t) {
      const int64_t ns = (t - keptStart).convertScale(MediaTime::kHostTimescale).value();
      return std::clamp<int64_t>((ns * rate + MediaTime::kHostTimescale - 1) / MediaTime::kHostTimescale, 0, frames);
    };
    std::optional<std::vector<float>> samples;
    for (const auto& [from, to] : silent) {
      if (to <= keptStart || from >= keptEnd) continue;
      const int64_t first = frameAt(from);
      const int64_t last = frameAt(to);
      if (first >= last) continue;
      if (!samples) samples = kept->samples();
      std::fill(samples->begin() + long(first * kept->channels()), samples->begin() + long(last * kept->channels()), 0.0f);
    }
    if (samples) kept = kept->withSamples(std::move(*samples));
  }
  // Taken at the span's start: the cut may land a fraction of a sample before the resume.
  return MCUnpausedSound{*kept, timeline.pausedHostBefore(span->first)};
}

void MCMicCapture::stop() {
  m_running = false;
  ++m_generation;
  m_pulse->stopStream();
  // Whatever is still queued is of the stopped generation, which the handler leaves out.
  StopWaits(QStringLiteral("MCMicCapture")).forQueue(*m_audioQ, QStringLiteral("the microphone's queue to empty"), kStopQueueMs);
}

void MCMicCapture::handleSampleBuffer(const AudioSampleBuffer& buffer, uint64_t generation) {
  if (generation != m_generation || !m_running) return;
  if (auto shaped = m_shaper.shape(buffer)) {
    if (m_onSample) m_onSample(*shaped);
  }
}

void MCMicCapture::handleRuntimeError(const std::optional<QString>& message) {
  if (message) qlog(QStringLiteral("⚠️ MCMicCapture: Runtime error - ") + *message);
  if (!m_running) return;
  const QString device = deviceUniqueID();
  if (!m_pulse->source(device)) {
    // The stream ended because its source went away.
    if (reportSourceLost()) return;
    switchToDefaultDevice();
    return;
  }
  // The time between the failure and the new stream's first sound is silence, handed over as it
  // passes: a recording cut off meanwhile keeps its pictures.
  QString error;
  if (!m_pulse->replaceStream(device, &error)) qlog(QStringLiteral("⚠️ MCMicCapture: Restart failed - ") + error);
  qlog(QStringLiteral("🔄 MCMicCapture: Session restarted after error"));
}

void MCMicCapture::handleDeviceDisconnected(const QString& id) {
  const QString current = deviceUniqueID();
  if (current.isEmpty() || id != current) return;
  if (reportSourceLost()) return;
  switchToDefaultDevice();
}

void MCMicCapture::setSourceLostHandler(std::function<void()> handler) {
  QMutexLocker lock(&m_deviceMutex);
  m_onSourceLost = std::move(handler);
}

bool MCMicCapture::reportSourceLost() {
  std::function<void()> handler;
  {
    QMutexLocker lock(&m_deviceMutex);
    handler = m_onSourceLost;
  }
  if (!handler) return false;
  if (m_running) {
    m_running = false;
    ++m_generation;
    m_pulse->stopStream();
    handler();
  }
  return true;
}

void MCMicCapture::handleStreamMoved(const QString& from, const QString& to) {
  if (!m_running || from != deviceUniqueID()) return;
  qlog(QStringLiteral("🎤 MCMicCapture: Stream moved from ") + from + QStringLiteral(" to ") + to);
  if (reportSourceLost()) return;
  setDeviceUniqueID(to);
}

void MCMicCapture::switchToDefaultDevice() {
  {
    // The source's removal and the end of its stream both report one loss, from their own
    // threads: it is handled once.
    QMutexLocker lock(&m_deviceMutex);
    if (!m_deviceUniqueID.isEmpty() && m_switchedAwayFrom == m_deviceUniqueID) return;
    m_switchedAwayFrom = m_deviceUniqueID;
  }
  qlog(QStringLiteral("🔄 MCMicCapture: Switching to default audio device"));
  const QString name = m_pulse->defaultSourceName();
  const auto info = name.isEmpty() ? std::nullopt : m_pulse->source(name);
  // While the recording runs, the time from the lost source's last sound on is silence, handed
  // over as it passes (until the default source's first sound, or the stop when there is none):
  // a recording cut off meanwhile (killed, a full disk) has its sound on disk as far as its
  // pictures, so what is kept of it is not cut back to the moment the source went.
  // A sink's monitor is what the machine plays, not a microphone: the server names one as its
  // default source once the last microphone is gone, and recording it would put the user's
  // speakers into what they meant as their voice.
  if (!info || info->isMonitor) {
    qlog(QStringLiteral("⚠️ MCMicCapture: No default audio device; the recording goes on in silence"));
    if (m_running) m_pulse->continueInSilence();
    else m_pulse->stopStream();
    return;
  }
  if (m_running) {
    QString error;
    if (!m_pulse->replaceStream(name, &error)) {
      qlog(QStringLiteral("⚠️ MCMicCapture: Could not start capture - ") + error);
      QMutexLocker lock(&m_deviceMutex);
      m_switchedAwayFrom.clear();  // the next report of the loss tries again
      return;
    }
  } else {
    m_pulse->stopStream();
  }
  setDeviceUniqueID(name);
  qlog(QStringLiteral("🎤 MCMicCapture: Switched to device - ") + info->description);
}

void MCMicCapture::handleDeviceConnected(const QString&, const QString& name, bool hasAudio) {
  if (hasAudio) qlog(QStringLiteral("🎤 MCMicCapture: Audio device connected - ") + name);
}
