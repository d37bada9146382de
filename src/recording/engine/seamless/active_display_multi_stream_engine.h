#pragma once

#include "platform/capture/shareable_content.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/media_time.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "recording/engine/seamless/active_display_switch_debouncer.h"
#include "recording/engine/seamless/seamless_display_pipeline.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QUrl>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ActiveDisplayFrameRouter;
class MobilityCoreCaptureEngineDelegate;
class MobilityCoreExclusionMonitor;
class MultiDisplayCoordinator;
class MultiStreamSink;
class MultiStreamWriterHelper;
class Scheduler;
class SerialQueue;

// Records the Active Display mode: every display streams at once into its own latest-frame
// holder, and only the display under the pointer reaches the one movie file. A switch is a flag
// change in the frame router, never a stream restart, so the movie follows the pointer without a
// gap. Displays that disappear mid-recording are dropped (the movie falls back to another one);
// critical memory pressure is reported to listeners.
//
// Threads: start and stop block their caller (the screen engine's control queue, never the
// interface thread); pointer tracking, switching, timers and observers run on the interface
// thread; frames reach the writer on "mc.multistream.video", the microphone runs on
// "mc.multistream.audio"; refreshes and display reconciliation on "mc.multistream.tasks".
class ActiveDisplayMultiStreamEngine : public std::enable_shared_from_this<ActiveDisplayMultiStreamEngine> {
 public:
  // What tests replace: the shareable content, the coordinator, the interface-thread scheduler of
  // the debouncer and whether the global pointer monitor may be used.
  struct Hooks {
    std::function<std::optional<ShareableContent>(QString* error)> fetchContent;
    MultiDisplayCoordinator* coordinator = nullptr;
    Scheduler* debounceScheduler = nullptr;
    bool allowPointerMonitor = true;
    // The recording cannot go on (its writer failed): the reason in a user's words. Any thread.
    std::function<void(const QString& reason)> onInterrupted;
    // A pause pressed while the recording still starts: the timeline opens paused at time zero.
    MCStartPause* startPause = nullptr;
  };

  static std::shared_ptr<ActiveDisplayMultiStreamEngine> make(const MobilityCoreOptions& options,
                                                              MobilityCoreCaptureEngineDelegate* delegate,
                                                              MobilityCoreExclusionMonitor* exclusionMonitor,
                                                              const SeamlessDisplayEnvironment& environment,
                                                              QPointF pointer, Hooks hooks);
  ~ActiveDisplayMultiStreamEngine();

  std::optional<EngineFailure> start(const QList<ShareableDisplay>& displays);
  void stop();
  // On the video queue (the screen engine runs them there), so a pause falls between two frames.
  bool pause();
  bool resume();

  bool isRecording() const { return m_isRecording.load(); }
  SerialQueue& videoQueue() const { return *m_videoQ; }
  std::optional<QUrl> outputURL() const;
  qint64 framesReceived() const;
  quint32 activeDisplayID() const;
  QList<ShareableDisplay> captureDisplays() const;
  QList<ActiveDisplaySwitchEvent> switchTimeline() const;
  QList<quint32> coordinatorRegisteredDisplayIDs() const;
  std::vector<std::shared_ptr<SeamlessDisplayPipeline>> pipelines() const;
  const std::shared_ptr<MultiStreamWriterHelper>& writerHelper() const { return m_writerHelper; }
  const std::shared_ptr<ActiveDisplayFrameRouter>& router() const { return m_router; }

  // Interface thread.
  void evaluatePointerDisplay();
  void switchToDisplay(quint32 displayID);
  void handleMemoryPressure(const Notification& notification);
  void scheduleReconciliation();
  // The reconciliation itself, on the calling thread (the task queue; tests call it directly).
  void reconcileDisplayLayout();
  void reconcileDisplayLayout(const ShareableContent& content);
  bool recordedDisplayGone(const ShareableContent& content) const;

 private:
  ActiveDisplayMultiStreamEngine(const MobilityCoreOptions& options, MobilityCoreCaptureEngineDelegate* delegate,
                                 MobilityCoreExclusionMonitor* exclusionMonitor,
                                 const SeamlessDisplayEnvironment& environment, QPointF pointer, Hooks hooks);
  struct MainThreadParts;
  std::optional<ShareableContent> fetchContent(QString* error);
  MultiDisplayCoordinator& coordinator();
  QUrl outputFileURL(quint32 initialDisplayID) const;
  std::optional<EngineFailure> registerDisplaysWithCoordinator(const QList<ShareableDisplay>& displays);
  void unregisterDisplaysFromCoordinator();
  void abandonStart();
  void startMainThreadParts();
  void stopMainThreadParts();
  void refreshExclusions();
  void refreshExclusionsNow();
  void removePipeline(quint32 displayID);
  void recordSessionReport();
  void onMain(std::function<void(ActiveDisplayMultiStreamEngine&)> work);

  const MobilityCoreOptions m_options;
  MobilityCoreCaptureEngineDelegate* const m_delegate;
  MobilityCoreExclusionMonitor* const m_exclusionMonitor;
  const SeamlessDisplayEnvironment m_environment;
  const QPointF m_startPointer;
  std::atomic<int64_t> m_startedNs{0};  // host time of the last start: pointer sightings older than it are stale
  Hooks m_hooks;
  std::unique_ptr<SerialQueue> m_videoQ;
  std::unique_ptr<SerialQueue> m_audioQ;
  std::unique_ptr<SerialQueue> m_taskQ;
  std::shared_ptr<ActiveDisplayFrameRouter> m_router;
  std::shared_ptr<MultiStreamWriterHelper> m_writerHelper;
  std::atomic<bool> m_isRecording{false};
  std::atomic<bool> m_stopping{false};
  MediaTime m_t0Host;

  // The engine's tables: changed by start, stop and reconciliation, read by pointer evaluation.
  mutable QMutex m_tables;
  std::map<quint32, std::shared_ptr<SeamlessDisplayPipeline>> m_pipelines;
  QHash<quint32, std::shared_ptr<MultiStreamSink>> m_sinks;
  QList<ShareableDisplay> m_captureDisplays;
  QList<ActiveDisplaySwitchEvent> m_switchTimeline;
  QList<quint32> m_coordinatorRegisteredDisplayIDs;
  std::optional<QUrl> m_outputURL;
  std::vector<std::shared_ptr<SeamlessDisplayPipeline>> m_startedPipelines;  // this start's

  // Interface thread only.
  std::unique_ptr<MainThreadParts> m_main;
  QList<ScreenDescription> m_screens;
};
