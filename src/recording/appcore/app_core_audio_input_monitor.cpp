#include "recording/appcore/app_core_audio_input_monitor.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/appcore/app_core_audio_peak_accumulator.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/app_core_session_audio.h"
#include "recording/appcore/mc_audio_level_normalizer.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <QString>
#include <chrono>
#include <future>
#include <thread>

AppCoreAudioInputMonitor::AppCoreAudioInputMonitor(AppCoreAudioWaveformModel& model)
    : m_model(model), m_audioQ(std::make_unique<SerialQueue>(QStringLiteral("mc.appcore.audioonly.monitor"))) {}

AppCoreAudioInputMonitor::~AppCoreAudioInputMonitor() { stop(); }

AppCoreAudioInputMonitor& AppCoreAudioInputMonitor::shared() {
  static AppCoreAudioInputMonitor* monitor = new AppCoreAudioInputMonitor(AppCoreAudioWaveformModel::shared());
  return *monitor;
}

bool AppCoreAudioInputMonitor::start() {
  if (m_isRunning) return true;
  m_model.beginMonitoring(QStringLiteral("Microphone"));
  auto accumulator = std::make_shared<AppCoreAudioPeakAccumulator>(kSampleRate);
  accumulator->setOnSnapshot(m_model.monitoringSnapshotHandler());
  accumulator->reset();
  m_accumulator = accumulator;
  accumulator->flush();  // the view starts from a clean monitoring state

  auto normalizer = std::make_shared<MCAudioLevelNormalizer>(float(kSampleRate));
  auto live = std::make_shared<std::atomic<bool>>(true);
  auto mic = MCMicCapture::make(
      m_audioQ.get(), std::nullopt,
      [accumulator, normalizer, live](const AudioSampleBuffer& buffer) {
        if (!*live) return;
        auto pcm = MCAudioPCM::floatSamples(buffer);
        if (!pcm) return;
        accumulator->ingest(shapeMonitorSamples(std::move(pcm->samples), *normalizer), pcm->frames);
      },
      kSampleRate);
  if (!mic) {
    qlog(QStringLiteral("⚠️ AppCoreAudioInputMonitor: failed to start microphone — ") + mic.failure().description());
    return false;
  }
  // The capture's own start re-arms its warm-up (the first buffers are dropped) and the fade-in.
  mic.value()->start();
  m_micInput = mic.value();
  m_live = live;
  m_isRunning = true;
  return true;
}

void AppCoreAudioInputMonitor::stop() {
  if (m_accumulator) m_accumulator->flush();
  if (m_micInput) {
    // The capture's stop drains its queue without a limit; a stuck buffer must not freeze the
    // window, so the wait happens aside and is given up after a while. The handler's flag keeps
    // whatever arrives later away from the model.
    if (m_live) *m_live = false;
    std::shared_ptr<MCMicCapture> mic = m_micInput;
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> done = stopped->get_future();
    std::thread([mic, stopped] {
      mic->stop();
      stopped->set_value();
    }).detach();
    if (done.wait_for(std::chrono::milliseconds(kStopWaitMs)) != std::future_status::ready)
      qlog(QStringLiteral("⚠️ AppCoreAudioInputMonitor: microphone queue still busy after %1 ms — stopping without it")
               .arg(kStopWaitMs));
  }
  m_micInput.reset();
  m_live.reset();
  if (m_accumulator) {
    // Queued behind the flush: its snapshot still goes out, nothing after it.
    m_accumulator->setOnSnapshot([](const AppCoreWaveformSnapshot&) {});
    m_accumulator.reset();
  }
  m_isRunning = false;
}
