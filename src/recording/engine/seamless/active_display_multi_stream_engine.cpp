#include "recording/engine/seamless/active_display_multi_stream_engine.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/desktop/x11_pointer_monitor.h"
#include "platform/foundation/iso8601.h"
#include "platform/capture/stream_pointer.h"
#include "platform/foundation/log.h"
#include "recording/engine/core/recording_desktop_share.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/multi_display_coordinator.h"
#include "recording/engine/primitives/performance_coordinator.h"
#include "recording/engine/primitives/stream_frame_counts.h"
#include "recording/engine/seamless/active_display_frame_router.h"
#include "recording/engine/seamless/active_display_input_monitoring_prompt.h"
#include "recording/engine/seamless/multi_stream_sink.h"
#include "recording/engine/seamless/multi_stream_writer_helper.h"
#include "recording/engine/seamless/seamless_active_display_sink.h"
#include "recording/manager/recording_display_file_name.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QMutexLocker>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <future>
#include <utility>

namespace {
constexpr int kActiveDisplayPollMs = 100;
constexpr int kActiveDisplayMainWaitMs = 5000;
constexpr int kActiveDisplayTaskWaitMs = 15000;
constexpr double kExclusionRefreshInterval = 2.0;

PlatformError activeDisplayEngineError(const QString& text) { return MobilityCoreError::engineError(text); }

bool onInterfaceThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
}  // namespace

// What lives on the interface thread while a recording runs.
struct ActiveDisplayMultiStreamEngine::MainThreadParts {
  explicit MainThreadParts(Scheduler& debounceQueue) : switchDebouncer(debounceQueue, 200) {}
  QObject context;
  QTimer* mousePollingTimer = nullptr;
  QTimer* exclusionRefreshTimer = nullptr;
  std::unique_ptr<X11PointerMonitor> mouseMonitor;
  std::vector<NotificationCenter::Token> observers;
  ActiveDisplaySwitchDebouncer switchDebouncer;
};

std::shared_ptr<ActiveDisplayMultiStreamEngine> ActiveDisplayMultiStreamEngine::make(
    const MobilityCoreOptions& options, MobilityCoreCaptureEngineDelegate* delegate,
    MobilityCoreExclusionMonitor* exclusionMonitor, const SeamlessDisplayEnvironment& environment, QPointF pointer,
    Hooks hooks) {
  return std::shared_ptr<ActiveDisplayMultiStreamEngine>(
      new ActiveDisplayMultiStreamEngine(options, delegate, exclusionMonitor, environment, pointer, std::move(hooks)));
}

ActiveDisplayMultiStreamEngine::ActiveDisplayMultiStreamEngine(const MobilityCoreOptions& options,
                                                               MobilityCoreCaptureEngineDelegate* delegate,
                                                               MobilityCoreExclusionMonitor* exclusionMonitor,
                                                               const SeamlessDisplayEnvironment& environment,
                                                               QPointF pointer, Hooks hooks)
    : m_options(options),
      m_delegate(delegate),
      m_exclusionMonitor(exclusionMonitor),
      m_environment(environment),
      m_startPointer(pointer),
      m_hooks(std::move(hooks)),
      m_videoQ(std::make_unique<SerialQueue>(QStringLiteral("mc.multistream.video"))),
      m_audioQ(std::make_unique<SerialQueue>(QStringLiteral("mc.multistream.audio"))),
      m_taskQ(std::make_unique<SerialQueue>(QStringLiteral("mc.multistream.tasks"))),
      m_router(ActiveDisplayFrameRouter::make()),
      m_writerHelper(MultiStreamWriterHelper::make(m_audioQ.get(), m_videoQ.get())),
      m_screens(environment.screens) {
  m_writerHelper->onWriterFailed = m_hooks.onInterrupted;
}

ActiveDisplayMultiStreamEngine::~ActiveDisplayMultiStreamEngine() {
  // Timers and observers hold the engine weakly; what is left of them goes with the interface
  // thread's next turn.
  if (m_main) {
    auto* parts = m_main.release();
    Scheduler::main().async([parts] { delete parts; });
  }
}

void ActiveDisplayMultiStreamEngine::onMain(std::function<void(ActiveDisplayMultiStreamEngine&)> work) {
  std::weak_ptr<ActiveDisplayMultiStreamEngine> weak = weak_from_this();
  Scheduler::main().async([weak, work] {
    if (auto self = weak.lock()) work(*self);
  });
}

std::optional<ShareableContent> ActiveDisplayMultiStreamEngine::fetchContent(QString* error) {
  if (m_hooks.fetchContent) return m_hooks.fetchContent(error);
  return ShareableContent::fetchBlocking(ShareableContent::kDefaultTimeoutMs, error);
}

MultiDisplayCoordinator& ActiveDisplayMultiStreamEngine::coordinator() {
  return m_hooks.coordinator ? *m_hooks.coordinator : PerformanceCoordinator::shared().displayCoordinator;
}

std::optional<QUrl> ActiveDisplayMultiStreamEngine::outputURL() const {
  QMutexLocker locker(&m_tables);
  return m_outputURL;
}

qint64 ActiveDisplayMultiStreamEngine::framesReceived() const {
  QMutexLocker locker(&m_tables);
  qint64 total = 0;
  for (const auto& [id, pipeline] : m_pipelines) total += pipeline->streamSink->frameCount.load();
  return total;
}

quint32 ActiveDisplayMultiStreamEngine::activeDisplayID() const { return m_router->activeDisplayID(); }

QList<ShareableDisplay> ActiveDisplayMultiStreamEngine::captureDisplays() const {
  QMutexLocker locker(&m_tables);
  return m_captureDisplays;
}

QList<ActiveDisplaySwitchEvent> ActiveDisplayMultiStreamEngine::switchTimeline() const {
  QMutexLocker locker(&m_tables);
  return m_switchTimeline;
}

QList<quint32> ActiveDisplayMultiStreamEngine::coordinatorRegisteredDisplayIDs() const {
  QMutexLocker locker(&m_tables);
  return m_coordinatorRegisteredDisplayIDs;
}

std::vector<std::shared_ptr<SeamlessDisplayPipeline>> ActiveDisplayMultiStreamEngine::pipelines() const {
  QMutexLocker locker(&m_tables);
  std::vector<std::shared_ptr<SeamlessDisplayPipeline>> out;
  for (const auto& [id, pipeline] : m_pipelines) out.push_back(pipeline);
  return out;
}

QUrl ActiveDisplayMultiStreamEngine::outputFileURL(quint32 initialDisplayID) const {
  QString stamp = Iso8601::format(QDateTime::currentDateTimeUtc());
  stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
  const QString name = QStringLiteral("Quillora_active_") +
                       recordingDisplayFileNameSegment(initialDisplayID, std::nullopt, m_environment.screens) +
                       QLatin1Char('_') + QString::number(initialDisplayID) + QLatin1Char('_') + stamp +
                       (m_options.container == MobilityCoreContainer::mp4 ? QStringLiteral(".mp4") : QStringLiteral(".mov"));
  return QUrl::fromLocalFile(QDir(m_options.outputDirectory.toLocalFile()).filePath(name));
}

std::optional<EngineFailure> ActiveDisplayMultiStreamEngine::start(const QList<ShareableDisplay>& requested) {
  if (m_isRecording.load()) {
    qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Already recording"));
    return std::nullopt;
  }
  // The desktop's leave for every display, asked once (on X11 given as they are).
  auto shared = RecordingDesktopShare::shareDisplays(requested, m_environment.showCursor, int(m_options.fps),
                                                     /*followsPointer=*/true);
  if (!shared) return shared.failure();
  const QList<ShareableDisplay> displays = shared.value();
  m_startedNs = MediaTime::hostNow().convertScale(MediaTime::kHostTimescale).value();
  qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Starting with %1 displays").arg(displays.size()));
  {
    QMutexLocker locker(&m_tables);
    m_captureDisplays = displays;
  }
  const std::optional<ShareableDisplay> initial =
      SeamlessDisplayPipeline::displayUnderPointer(displays, m_environment.screens, m_startPointer);
  const quint32 initialID = initial ? initial->displayID : 0;
  int width = 0;
  int height = 0;
  for (const ShareableDisplay& display : displays) {
    const QSize size = SeamlessDisplayPipeline::pixelSize(display, m_environment.screens);
    width = std::max(width, size.width());
    height = std::max(height, size.height());
  }
  const QUrl url = outputFileURL(initialID);
  auto prepared = m_writerHelper->prepareWriter(url, width, height, m_options);
  if (!prepared) return prepared.failure();
  {
    QMutexLocker locker(&m_tables);
    m_outputURL = prepared.value()->url;
  }
  // From here on a failed start takes down what it set up before the error goes out.
  const auto fail = [this](EngineFailure failure) -> std::optional<EngineFailure> {
    abandonStart();
    return failure;
  };
  // The recording's clock runs from before its streams are up: the movie starts with its first tick.
  prepared.value()->startsAtFirstPicture = true;
  if (!prepared.value()->didStart) prepared.value()->startIfNeeded();
  m_t0Host = MediaTime::hostNow();
  m_writerHelper->t0Host = m_t0Host;
  if (m_hooks.startPause) m_hooks.startPause->takeTimeZero(m_writerHelper->pauseTimeline, m_t0Host);
  m_writerHelper->startFeeding();
  std::weak_ptr<MultiStreamWriterHelper> weakWriter = m_writerHelper;
  m_router->setOnWriteFrame([weakWriter](const PixelBuffer& frame, MediaTime time) {
    if (auto writer = weakWriter.lock()) writer->appendVideoFrame(frame, time);
  });

  QString error;
  const std::optional<ShareableContent> content = fetchContent(&error);
  if (!content) {
    qlog(QStringLiteral("❌ ActiveDisplayMultiStreamEngine: Failed to fetch SCShareableContent for exclusions: ") + error);
    return fail(MobilityCoreError::streamStartFailed(activeDisplayEngineError(error)));
  }
  if (auto failure = registerDisplaysWithCoordinator(displays)) return fail(*failure);

  for (const ShareableDisplay& display : displays) {
    auto sink = std::make_shared<MultiStreamSink>(display.displayID);
    auto made = SeamlessDisplayPipeline::make(display, sink, m_t0Host, m_videoQ.get(), m_options, content,
                                              m_exclusionMonitor, m_environment);
    if (!made) return fail(made.failure());
    std::shared_ptr<SeamlessDisplayPipeline> pipeline = made.value();
    {
      QMutexLocker locker(&m_tables);
      m_sinks.insert(display.displayID, sink);
      m_pipelines[display.displayID] = pipeline;
      m_startedPipelines.push_back(pipeline);
    }
    std::weak_ptr<SeamlessActiveDisplaySink> weakSink = pipeline->streamSink;
    m_router->registerSink(sink, display.displayID, [weakSink] {
      if (auto streamSink = weakSink.lock()) streamSink->reemitLatestFrame();
    });
  }
  bool haveInitial = false;
  {
    QMutexLocker locker(&m_tables);
    haveInitial = m_sinks.contains(initialID);
  }
  if (haveInitial) m_router->switchActiveDisplay(initialID);
  if (auto failure = m_writerHelper->startMicrophone(m_options)) return fail(*failure);

  std::vector<std::shared_ptr<SeamlessDisplayPipeline>> toStart;
  {
    QMutexLocker locker(&m_tables);
    for (const auto& [id, pipeline] : m_pipelines) toStart.push_back(pipeline);
  }
  std::vector<std::future<QString>> starts;
  for (const auto& pipeline : toStart)
    starts.push_back(std::async(std::launch::async, [pipeline] {
      const QString text = pipeline->start();
      if (text.isEmpty())
        qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Started pipeline for display %1").arg(pipeline->displayID));
      return text;
    }));
  QString firstError;
  for (auto& started : starts) {
    const QString text = started.get();
    if (!text.isEmpty() && firstError.isEmpty()) firstError = text;
  }
  if (!firstError.isEmpty()) return fail(MobilityCoreError::streamStartFailed(activeDisplayEngineError(firstError)));

  m_isRecording.store(true);
  {
    QMutexLocker locker(&m_tables);
    m_startedPipelines.clear();
  }
  onMain([](ActiveDisplayMultiStreamEngine& engine) { engine.startMainThreadParts(); });
  const QUrl started = prepared.value()->url;
  MobilityCoreCaptureEngineDelegate* delegate = m_delegate;
  Scheduler::main().async([delegate, started, initialID] {
    if (delegate) delegate->captureEngineDidStartFile(&MobilityCoreCaptureEngine::shared(), started, initialID);
  });
  qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Recording started"));
  return std::nullopt;
}

std::optional<EngineFailure> ActiveDisplayMultiStreamEngine::registerDisplaysWithCoordinator(
    const QList<ShareableDisplay>& displays) {
  // The main display: the primary monitor, else the first one.
  quint32 mainID = displays.isEmpty() ? 0 : displays.first().displayID;
  for (const ShareableDisplay& display : displays)
    if (display.primary) mainID = display.displayID;
  QList<quint32> registered;
  for (const ShareableDisplay& display : displays) {
    const QSize size = SeamlessDisplayPipeline::pixelSize(display, m_environment.screens);
    const QString id = QString::number(display.displayID);
    if (!coordinator().registerDisplay(id, size.width(), size.height(), display.displayID == mainID)) {
      for (quint32 done : registered) coordinator().unregisterDisplay(QString::number(done));
      return EngineFailure(MobilityCoreError::streamStartFailed(PlatformError{
          QStringLiteral("MobilityCore.ActiveDisplay"), -1,
          QStringLiteral("Insufficient resources to register display %1 for Active Display capture").arg(display.displayID)}));
    }
    registered.append(display.displayID);
  }
  QMutexLocker locker(&m_tables);
  m_coordinatorRegisteredDisplayIDs = registered;
  return std::nullopt;
}

void ActiveDisplayMultiStreamEngine::unregisterDisplaysFromCoordinator() {
  QList<quint32> ids;
  {
    QMutexLocker locker(&m_tables);
    ids = std::exchange(m_coordinatorRegisteredDisplayIDs, {});
  }
  for (quint32 id : ids) coordinator().unregisterDisplay(QString::number(id));
}

// A start that failed after the writer was made leaves nothing behind: the streams it started
// stop, the coordinator forgets its displays, the microphone stops and the file goes.
void ActiveDisplayMultiStreamEngine::abandonStart() {
  std::vector<std::shared_ptr<SeamlessDisplayPipeline>> pipelines;
  {
    QMutexLocker locker(&m_tables);
    pipelines = std::exchange(m_startedPipelines, {});
    m_pipelines.clear();
    m_sinks.clear();
    m_captureDisplays.clear();
  }
  for (const auto& pipeline : pipelines) pipeline->stop();
  unregisterDisplaysFromCoordinator();
  m_writerHelper->abandon();
  m_router->reset();
  m_isRecording.store(false);
}

void ActiveDisplayMultiStreamEngine::startMainThreadParts() {
  if (!m_isRecording.load() || m_stopping.load() || m_main) return;
  m_main = std::make_unique<MainThreadParts>(m_hooks.debounceScheduler ? *m_hooks.debounceScheduler : Scheduler::main());
  std::weak_ptr<ActiveDisplayMultiStreamEngine> weak = weak_from_this();
  const auto evaluate = [weak] {
    if (auto self = weak.lock()) self->evaluatePointerDisplay();
  };

  // Pointer tracking: motion from the display server when it reports it, and the poll always.
  auto monitor = std::make_unique<X11PointerMonitor>();
  X11PointerMonitor::Callbacks callbacks;
  callbacks.moved = evaluate;
  if (m_hooks.allowPointerMonitor && monitor->start(callbacks, 50)) {
    m_main->mouseMonitor = std::move(monitor);
    qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Global mouse monitor registered"));
  } else {
    qlog(QStringLiteral("⚠️ ActiveDisplayMultiStreamEngine: Global mouse monitor unavailable — the display server does not report pointer motion (X Input 2). Polling fallback will drive display switching."));
    Scheduler::main().async([] { ActiveDisplayInputMonitoringPrompt::showIfNeeded(); });
  }
  m_main->mousePollingTimer = new QTimer(&m_main->context);
  m_main->mousePollingTimer->setInterval(kActiveDisplayPollMs);
  QObject::connect(m_main->mousePollingTimer, &QTimer::timeout, &m_main->context, evaluate);
  m_main->mousePollingTimer->start();
  qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Mouse polling timer (~10 Hz) started"));

  // Display changes (screens added, removed or resized; the screens waking) and memory pressure.
  NotificationCenter& center = NotificationCenter::defaultCenter();
  m_main->observers.push_back(center.addObserver(QStringLiteral("QuilloraApplicationDidChangeScreenParameters"),
                                                 [weak](const Notification&) {
                                                   if (auto self = weak.lock()) self->scheduleReconciliation();
                                                 }));
  m_main->observers.push_back(center.addObserver(QStringLiteral("MemoryPressureDidChange"), [weak](const Notification& n) {
    if (auto self = weak.lock()) self->handleMemoryPressure(n);
  }));
  m_main->exclusionRefreshTimer = new QTimer(&m_main->context);
  m_main->exclusionRefreshTimer->setInterval(int(kExclusionRefreshInterval * 1000));
  QObject::connect(m_main->exclusionRefreshTimer, &QTimer::timeout, &m_main->context, [weak] {
    if (auto self = weak.lock()) self->refreshExclusions();
  });
  m_main->exclusionRefreshTimer->start();
}

void ActiveDisplayMultiStreamEngine::stopMainThreadParts() {
  const auto tearDown = [this] {
    if (!m_main) return;
    for (auto token : m_main->observers) NotificationCenter::defaultCenter().removeObserver(token);
    if (m_main->mouseMonitor) m_main->mouseMonitor->stop();
    m_main->switchDebouncer.cancel();
    m_main.reset();
  };
  if (onInterfaceThread()) {
    tearDown();
    return;
  }
  auto done = std::make_shared<QSemaphore>();
  auto self = shared_from_this();
  Scheduler::main().async([self, tearDown, done] {
    tearDown();
    done->release();
  });
  done->tryAcquire(1, kActiveDisplayMainWaitMs);
}

void ActiveDisplayMultiStreamEngine::evaluatePointerDisplay() {
  if (!m_main || !m_isRecording.load()) return;
  QList<ShareableDisplay> displays;
  {
    QMutexLocker locker(&m_tables);
    displays = m_captureDisplays;
  }
  if (displays.isEmpty()) return;
  // Where the desktop's streams say the pointer is, once they have said so in this recording
  // (our own connection to the display server may not see it), else where that connection does.
  QPointF pointer(QCursor::pos());
  if (const std::optional<StreamPointer::Sighting> seen = StreamPointer::latest(); seen && seen->monotonicNs >= m_startedNs)
    pointer = QPointF(seen->position);
  const std::optional<ShareableDisplay> target = SeamlessDisplayPipeline::displayUnderPointer(displays, m_screens, pointer);
  if (!target) return;
  {
    QMutexLocker locker(&m_tables);
    if (!m_sinks.contains(target->displayID)) return;
  }
  std::weak_ptr<ActiveDisplayMultiStreamEngine> weak = weak_from_this();
  m_main->switchDebouncer.request(target->displayID, m_router->activeDisplayID(), [weak](quint32 id) {
    if (auto self = weak.lock()) self->switchToDisplay(id);
  });
}

void ActiveDisplayMultiStreamEngine::switchToDisplay(quint32 displayID) {
  {
    QMutexLocker locker(&m_tables);
    if (!m_sinks.contains(displayID)) return;
  }
  m_router->switchActiveDisplay(displayID);
  QMutexLocker locker(&m_tables);
  m_switchTimeline.append({displayID, QDateTime::currentDateTimeUtc()});
}

void ActiveDisplayMultiStreamEngine::refreshExclusions() {
  if (!m_isRecording.load()) return;
  {
    QMutexLocker locker(&m_tables);
    if (m_pipelines.empty()) return;
  }
  std::weak_ptr<ActiveDisplayMultiStreamEngine> weak = weak_from_this();
  m_taskQ->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->refreshExclusionsNow();
    // Never destroyed on its own queue, which would wait for itself.
    Scheduler::main().async([self = std::move(self)] {});
  });
}

void ActiveDisplayMultiStreamEngine::refreshExclusionsNow() {
  if (!m_isRecording.load() || m_stopping.load()) return;
  QString error;
  const std::optional<ShareableContent> content = fetchContent(&error);
  if (!content) {
    qlog(QStringLiteral("⚠️ ActiveDisplayMultiStreamEngine: Exclusion refresh failed: ") + error);
    return;
  }
  // A display that went away without the desktop announcing it is caught here, within one
  // refresh interval.
  if (recordedDisplayGone(*content)) reconcileDisplayLayout(*content);
  std::vector<std::shared_ptr<SeamlessDisplayPipeline>> pipelines;
  {
    QMutexLocker locker(&m_tables);
    for (const auto& [id, pipeline] : m_pipelines) pipelines.push_back(pipeline);
  }
  for (const auto& pipeline : pipelines) {
    const QString failed = pipeline->refreshExclusions(*content);
    if (!failed.isEmpty()) {
      qlog(QStringLiteral("⚠️ ActiveDisplayMultiStreamEngine: Exclusion refresh failed: ") + failed);
      return;
    }
  }
}

bool ActiveDisplayMultiStreamEngine::pause() {
  // The pause begins where the tick it came in ends, on the ticks of the pictures the movie shows,
  // as a stop does: that tick's picture lasts to there, and the sound does too, so that a
  // recording stopped while paused ends its picture with its sound.
  // What the microphone heard from the press to there is silent.
  const int64_t now = MediaTime::hostNow().convertScale(MediaTime::kHostTimescale).value();
  return m_writerHelper->pauseTimeline.pause(MediaTime(m_writerHelper->tickBoundaryFromNs(now), MediaTime::kHostTimescale),
                                             MediaTime(now, MediaTime::kHostTimescale));
}

bool ActiveDisplayMultiStreamEngine::resume() { return m_writerHelper->pauseTimeline.resume(MediaTime::hostNow()); }

void ActiveDisplayMultiStreamEngine::stop() {
  if (!m_isRecording.load() || m_stopping.exchange(true)) return;
  qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Stopping"));
  // The moment is the end of the tick the stop came in, on the ticks of the pictures the movie
  // shows (the display it follows): that tick's picture lasts to there, and the sound does too.
  int64_t stopNs = MediaTime::hostNow().convertScale(MediaTime::kHostTimescale).value();
  m_videoQ->sync([&] { stopNs = m_writerHelper->tickBoundaryFromNs(stopNs); });
  m_writerHelper->stopHostNs.store(stopNs);
  m_writerHelper->endSoundAtStop();
  stopMainThreadParts();
  {
    QMutexLocker locker(&m_tables);
    m_captureDisplays.clear();
  }
  // A reconciliation or refresh under way finishes before the streams go.
  m_taskQ->waitForIdle(kActiveDisplayTaskWaitMs);
  std::vector<std::shared_ptr<SeamlessDisplayPipeline>> pipelines;
  {
    QMutexLocker locker(&m_tables);
    for (const auto& [id, pipeline] : m_pipelines) pipelines.push_back(pipeline);
  }
  for (const auto& pipeline : pipelines) {
    // Each takes its ticks up to the stop first: the sound is waited for up to it too.
    const QString error = pipeline->stop(m_writerHelper->stopHostNs.load());
    if (error.isEmpty())
      qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Stopped pipeline for display %1, frames: %2")
               .arg(pipeline->displayID)
               .arg(pipeline->streamSink->frameCount.load()));
    else
      qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Error stopping pipeline %1: %2").arg(pipeline->displayID).arg(error));
  }
  qint64 mismatches = 0;
  for (const auto& pipeline : pipelines) mismatches += pipeline->streamSink->mismatchDroppedFrames.load();
  if (mismatches > 0) m_writerHelper->uncorrectedMismatchDrops += mismatches;
  if (!m_writerHelper->finish()) qlog(QStringLiteral("❌ ActiveDisplayMultiStreamEngine: Writer finish() returned false"));
  recordSessionReport();
  unregisterDisplaysFromCoordinator();
  const qint64 switches = m_router->switchCount();
  std::optional<QUrl> url;
  {
    QMutexLocker locker(&m_tables);
    m_pipelines.clear();
    m_sinks.clear();
    m_switchTimeline.clear();
    url = m_outputURL;
  }
  m_router->reset();
  m_isRecording.store(false);
  if (url && m_writerHelper->wasCutShort()) {
    MobilityCoreCaptureEngineDelegate* delegate = m_delegate;
    const QUrl kept = QUrl::fromLocalFile(m_writerHelper->cutShortPath());
    const QString reason = m_writerHelper->cutShortReason();
    // The streams' frames and ticks went on past what the writer kept: what the recording tells
    // of its movie is counted from the kept movie itself.
    const std::optional<MovieWriter::KeptPart> part = m_writerHelper->cutShortKeptPart();
    const std::optional<RecordingFrameCounts> counts =
        part ? std::optional<RecordingFrameCounts>(keptPartFrameCounts(*part, double(m_options.fps))) : std::nullopt;
    Scheduler::main().async([delegate, kept, reason, counts] {
      if (!delegate) return;
      if (counts) delegate->captureEngineDidCountFrames(&MobilityCoreCaptureEngine::shared(), kept, *counts);
      delegate->captureEngineDidFinalizeFile(&MobilityCoreCaptureEngine::shared(), kept, false,
                                             MobilityCoreError::recordingCutShort(reason));
    });
  } else if (url) {
    const bool verified = MultiStreamWriterHelper::verifyActiveDisplayOutput(*url);
    MobilityCoreCaptureEngineDelegate* delegate = m_delegate;
    const QUrl finished = *url;
    // Counted as every engine counts its files, so a movie that lost many ticks says so when saved.
    const std::optional<RecordingFrameCounts> counts = m_writerHelper->finishedFrameCounts(double(m_options.fps));
    Scheduler::main().async([delegate, finished, verified, counts] {
      if (!delegate) return;
      if (counts) delegate->captureEngineDidCountFrames(&MobilityCoreCaptureEngine::shared(), finished, *counts);
      delegate->captureEngineDidFinalizeFile(
          &MobilityCoreCaptureEngine::shared(), finished, verified,
          verified ? std::nullopt
                   : std::optional<MobilityCoreError>(MobilityCoreError::verificationFailed(QStringLiteral("Output verification failed"))));
    });
  }
  qlog(QStringLiteral("ActiveDisplayMultiStreamEngine: Stopped, switches: %1").arg(switches));
}

void ActiveDisplayMultiStreamEngine::recordSessionReport() {
  ActiveDisplayLastSessionReport report;
  report.switchCount = m_router->switchCount();
  {
    QMutexLocker locker(&m_tables);
    for (const auto& [id, pipeline] : m_pipelines) {
      report.perDisplayFrameCounts.insert(QString::number(id), pipeline->streamSink->frameCount.load());
      report.dimensionMismatchCounts.insert(QString::number(id), pipeline->streamSink->loggedDimensionMismatches.size());
    }
    report.switchTimeline = m_switchTimeline;
  }
  m_videoQ->sync([&] { report.letterboxInputSizeCount = m_writerHelper->loggedLetterboxInputSizes.size(); });
  report.endedAt = QDateTime::currentDateTimeUtc();
  ActiveDisplayLastSessionReport::setLastSession(report);
  SubsystemDiagnosticsBuffer::mobilityCore().append(
      SubsystemDiagnosticsBuffer::Level::info, QStringLiteral("activeDisplay.session"),
      QStringLiteral("Active Display session ended"),
      QStringLiteral("switches=%1 displays=%2").arg(report.switchCount).arg(report.perDisplayFrameCounts.size()));
}
