#include "recording/appcore/app_core_av_capture_audio_input_capture.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/application_audio_capture.h"
#include "platform/media/pulse_audio_capture.h"
#include "recording/engine/core/mobility_core_error.h"

#include <QThread>

namespace {

// Stream failures are answered here, off PulseAudio's thread. Never destroyed: a task may hold
// the last reference to a capture.
SerialQueue& perAppInputControlQueue() {
  static SerialQueue* queue = new SerialQueue(QStringLiteral("mc.appcore.perapp.control"));
  return *queue;
}

}  // namespace

AppCoreAVCaptureAudioInputCapture::AppCoreAVCaptureAudioInputCapture(SerialQueue* audioQ, AudioInputDevice device,
                                                                     SampleHandler onSample, double sampleRate)
    : m_audioQ(audioQ), m_device(std::move(device)), m_onSample(std::move(onSample)), m_sampleRate(sampleRate) {}

AppCoreAVCaptureAudioInputCapture::~AppCoreAVCaptureAudioInputCapture() {
  m_running = false;
  m_source.reset();
  m_application.reset();
}

EngineResult<std::shared_ptr<AppCoreAVCaptureAudioInputCapture>> AppCoreAVCaptureAudioInputCapture::make(
    SerialQueue* audioQ, const AudioInputDevice& device, SampleHandler onSample, double sampleRate) {
  std::shared_ptr<AppCoreAVCaptureAudioInputCapture> capture(
      new AppCoreAVCaptureAudioInputCapture(audioQ, device, std::move(onSample), sampleRate));
  QString error;
  if (!capture->open(&error)) {
    qlog(QStringLiteral("⚠️ AppCore Per-App Audio: ") + error);
    return MobilityCoreError::make(MobilityCoreError::Kind::micDeviceUnavailable);
  }
  return capture;
}

bool AppCoreAVCaptureAudioInputCapture::open(QString* error) {
  std::lock_guard lock(m_routeMutex);
  std::weak_ptr<AppCoreAVCaptureAudioInputCapture> weak = weak_from_this();
  SerialQueue* audioQ = m_audioQ;
  auto onBuffer = [weak, audioQ](const AudioSampleBuffer& buffer) {
    audioQ->async([weak, buffer] {
      if (auto self = weak.lock()) self->handleSampleBuffer(buffer);
    });
  };
  auto onFailed = [weak](const QString& message) {
    perAppInputControlQueue().async([weak, message] {
      if (auto self = weak.lock()) self->handleRuntimeError(message);
    });
  };
  if (m_device.isApplication) {
    auto route = std::make_unique<ApplicationAudioCapture>(m_device.uniqueID, m_sampleRate,
                                                           ApplicationAudioCapture::Callbacks{onBuffer, onFailed});
    if (!route->connect(error)) return false;
    m_application = std::move(route);
    return true;
  }
  PulseAudioCapture::Callbacks callbacks;
  callbacks.onBuffer = onBuffer;
  callbacks.onStreamFailed = onFailed;
  auto source = std::make_unique<PulseAudioCapture>(m_sampleRate, std::move(callbacks));
  if (!source->connect(error)) return false;
  if (!source->source(m_device.uniqueID)) {
    if (error) *error = QStringLiteral("no source named ") + m_device.uniqueID;
    return false;
  }
  m_source = std::move(source);
  return true;
}

void AppCoreAVCaptureAudioInputCapture::close() {
  if (m_source) m_source->stopStream();
  if (m_application) m_application->stop();
}

bool AppCoreAVCaptureAudioInputCapture::startRunning(QString* error) {
  std::lock_guard lock(m_routeMutex);
  m_running = true;
  QString message;
  const bool started = m_source ? m_source->startStream(m_device.uniqueID, &message)
                                : m_application && m_application->start(&message);
  if (!started) {
    m_running = false;
    if (error) *error = message;
    qlog(QStringLiteral("⚠️ AppCore Per-App Audio: could not start - ") + message);
  }
  return started;
}

void AppCoreAVCaptureAudioInputCapture::stop() {
  {
    std::lock_guard lock(m_routeMutex);
    m_running = false;
    close();
  }
  m_audioQ->sync([] {});
  qlog(QStringLiteral("🔊 AppCore Per-App Audio: AVCapture session stopped"));
}

void AppCoreAVCaptureAudioInputCapture::handleSampleBuffer(const AudioSampleBuffer& buffer) {
  if (!m_running || !buffer.isValid() || !buffer.isDataReady() || buffer.frameCount() <= 0) return;
  if (++samplesReceived <= warmupSamplesToDiscard) return;
  if (m_onSample) m_onSample(buffer);
}

void AppCoreAVCaptureAudioInputCapture::handleRuntimeError(const QString& message) {
  qlog(QStringLiteral("⚠️ AppCore Per-App Audio: AVCapture runtime error — ") + message);
  // Open the route again on a fresh connection, a few times half a second apart while the sound
  // server comes back; the warm-up is not repeated, the recording is already under way.
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    {
      std::lock_guard lock(m_routeMutex);
      if (!m_running) return;
      close();
      m_source.reset();
      m_application.reset();
      QString error;
      ++m_reopens;
      if (open(&error) && startRunning(&error)) {
        qlog(QStringLiteral("🔄 AppCore Per-App Audio: Stream reopened after error"));
        return;
      }
      m_running = true;  // startRunning cleared it; the owner has not stopped
      qlog(QStringLiteral("⚠️ AppCore Per-App Audio: Reopen failed - ") + error);
    }
    QThread::msleep(500);
  }
}
