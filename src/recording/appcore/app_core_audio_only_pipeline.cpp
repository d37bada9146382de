#include "recording/appcore/app_core_audio_only_pipeline.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/app_core_file_name_segment.h"
#include "recording/appcore/mc_audio_pcm.h"
#include "recording/engine/primitives/mc_audio_feeder.h"
#include "recording/engine/primitives/mc_mic_capture.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

QString AppCoreAudioOnlyPipeline::fileName(const MobilityCoreOptions& options, const QDateTime& now) {
  return QStringLiteral("Quillora_AppCore_") +
         appCoreFileNameSegment(options.recordingOutputFileNameSegmentOverride, QStringLiteral("AudioOnly")) +
         QStringLiteral("_") + appCoreFileNameDate(now) + QStringLiteral(".m4a");
}

EngineResult<std::shared_ptr<AppCoreAudioOnlyPipeline>> AppCoreAudioOnlyPipeline::make(const MobilityCoreOptions& options,
                                                                                       MediaTime anchorHostTime,
                                                                                       AppCoreAudioWaveformModel* model) {
  std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline(new AppCoreAudioOnlyPipeline());
  pipeline->m_options = options;
  pipeline->m_anchorHostTime = anchorHostTime;
  pipeline->m_expectedSampleRateInt = MCAudioPCM::roundedRate(options.audioSampleRate).value_or(48000);
  const QString folder = options.outputDirectory.toLocalFile();
  const QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(fileName(options, QDateTime::currentDateTimeUtc())));
  auto bundle = makeAudioOnlyWriterBundle(url, options.audioBitrate, false, options.audioSampleRate);
  if (!bundle) return bundle.failure();
  pipeline->m_writer = bundle.value();
  pipeline->m_audioQ = std::make_unique<SerialQueue>(QStringLiteral("mc.appcore.audioonly.audio"));
  if (pipeline->m_writer->audioInput)
    pipeline->m_micAudioFeeder = MCAudioFeeder::make(pipeline->m_writer->audioInput, pipeline->m_audioQ.get());
  pipeline->m_accumulator = std::make_unique<AppCoreAudioPeakAccumulator>(options.audioSampleRate);
  if (model) pipeline->m_accumulator->setOnSnapshot(model->recordingSnapshotHandler());
  return pipeline;
}

AppCoreAudioOnlyPipeline::~AppCoreAudioOnlyPipeline() {
  // A pipeline dropped before its finish leaves no half-written file behind.
  if (m_writer && !m_finishing && m_writer->writer->status() == MovieWriter::Status::writing)
    m_writer->writer->cancelWriting();
  if (m_audioQ) m_audioQ->waitForIdle(5000);
}

QUrl AppCoreAudioOnlyPipeline::outputURL() const { return m_writer ? m_writer->url : QUrl(); }

int64_t AppCoreAudioOnlyPipeline::buffersIn() const {
  QMutexLocker lock(&m_counterLock);
  return m_buffersIn;
}

void AppCoreAudioOnlyPipeline::start() {
  m_writer->startIfNeeded();
  if (m_micAudioFeeder) m_micAudioFeeder->start();
  m_pauseTimeline.reset();
  m_accumulator->reset();
}

void AppCoreAudioOnlyPipeline::setEndHostTime(MediaTime end) {
  m_endHostNs = end.convertScale(MediaTime::kHostTimescale).value();
  // Sound is cut by when it was captured (below), and the track is told where it ends too: a
  // microphone whose first buffers overlapped while its latency settled runs ahead in it. Its
  // samples follow on, so none is cut from the middle (a click, real sound lost): the file ends
  // at the stop with the sound laid continuously, what ran ahead giving way at the end.
  m_writer->endSoundAt(mcMovieEndAtStop(end, m_pauseTimeline, m_anchorHostTime));
}

double AppCoreAudioOnlyPipeline::recordedSeconds() const {
  const int64_t endNs = m_endHostNs;
  if (endNs < 0) return 0;
  return std::max(0.0, mcMovieEndAtStop(MediaTime(endNs, MediaTime::kHostTimescale), m_pauseTimeline, m_anchorHostTime).seconds());
}

void AppCoreAudioOnlyPipeline::appendMicrophoneSample(const AudioSampleBuffer& delivered) {
  if (!m_micAudioFeeder) return;
  ++m_buffersHeard;
  // A buffer that straddles a pause's edge keeps what it captured outside the pause.
  const std::optional<MCUnpausedSound> unpaused = mcSoundOutsidePauses(delivered, m_pauseTimeline);
  if (!unpaused) return;
  const AudioSampleBuffer& buffer = unpaused->buffer;
  const MediaTime captured = buffer.presentationTime();
  if (captured.isValid()) {
    if (captured < m_anchorHostTime) return;
    const int64_t end = m_endHostNs;
    if (end >= 0 && captured >= MediaTime(end, MediaTime::kHostTimescale)) return;
  }
  {
    QMutexLocker lock(&m_counterLock);
    ++m_buffersIn;
  }
  if (auto pcm = MCAudioPCM::floatSamples(buffer)) m_accumulator->ingest(std::move(pcm->samples), pcm->frames);
  const MediaTime paused = unpaused->pausedBefore;
  const AudioSampleBuffer retimed = retimedSampleBuffer(buffer, m_anchorHostTime, paused);
  // A source that hands over seconds of sound at once must not overflow the writer's queue: the
  // burst waits here, on the microphone's queue, while the feeder is nearly full (bounded).
  for (int waits = 0; waits < 300; ++waits) {
    int pending = 0;
    m_audioQ->sync([&] { pending = m_micAudioFeeder->pendingCount(); });
    if (pending < MCAudioFeeder::maxPendingBuffers - 8) break;
    QThread::msleep(10);
  }
  if (auto processed = MCAudioPCM::processAppAudio(retimed, m_expectedSampleRateInt))
    m_micAudioFeeder->enqueue(*processed);
  else
    m_micAudioFeeder->enqueue(retimed);
}

void AppCoreAudioOnlyPipeline::finish(std::function<void(bool written)> completion) {
  m_finishing = true;
  m_accumulator->flush();
  if (m_micAudioFeeder) {
    // Everything still waiting goes in: the writer's input takes a few buffers at a time, so
    // drain until nothing is left rather than once (bounded, should the writer have stalled).
    auto feeder = m_micAudioFeeder;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      int left = 0;
      m_audioQ->sync([feeder, &left] {
        feeder->drainPending();
        left = feeder->pendingCount();
      });
      if (left == 0 || waited.elapsed() > 10000) break;
      QThread::msleep(5);
    }
  }
  if (m_writer->didStart && m_writer->writer->status() == MovieWriter::Status::writing)
    for (const auto& input : m_writer->allAudioInputs()) input->markAsFinished();
  std::shared_ptr<MCWriterBundle> bundle = m_writer;
  m_writer->finishAsync([bundle, completion = std::move(completion)] {
    if (bundle->writer->status() == MovieWriter::Status::completed) {
      completion(QFileInfo::exists(bundle->url.toLocalFile()));
      return;
    }
    const QString error = bundle->writer->errorText();
    if (!error.isEmpty()) qlog(QStringLiteral("❌ AppCoreAudioOnlyPipeline: writer finish failed - ") + error);
    completion(false);
  });
}
