#pragma once

#include "platform/capture/shareable_content.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_capture_engine_delegate.h"
#include "recording/engine/core/recording_completions.h"
#include "recording/engine/core/recording_integration_bridge.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class NotificationCenter;
class RecordingOrchestrator;
class Scheduler;
class SubsystemDiagnosticsBuffer;
struct RegionTarget;
struct ScreenDescription;

// The one bridge between the recording orchestration and the capture facade. It owns the facade
// and is its only delegate: it confirms or fails the start, collects the saved files, answers the
// stop with them (or why none were saved), announces every engine state as
// "MobilityCoreStateChanged", keeps the pickers' choices for the next start and decides which
// display's file carries the audio of an all-displays recording.
//
// Main thread; the delegate calls may come from any thread and are handed to the main thread.
class QuilloraMobilityCoreIntegration final : public MobilityCoreCaptureEngineDelegate,
                                              public RecordingIntegrationBridge {
 public:
  using ContentFetcher = std::function<void(ShareableContent::Completion completion)>;
  // Null or empty: the shared settings, the main thread, the default centre, the shared
  // orchestrator, the installed engine factories, the live shareable content.
  struct Collaborators {
    AppSettings* settings = nullptr;
    Scheduler* scheduler = nullptr;
    NotificationCenter* center = nullptr;
    RecordingOrchestrator* orchestrator = nullptr;
    MobilityCoreCaptureEngine::EngineMaker makeEngine;
    ContentFetcher fetchContent;
  };

  QuilloraMobilityCoreIntegration();
  explicit QuilloraMobilityCoreIntegration(Collaborators collaborators);
  ~QuilloraMobilityCoreIntegration() override;
  // Created on first use, and installed as the orchestration's integration.
  static QuilloraMobilityCoreIntegration& shared();

  // Start set-up, in the orchestration's order.
  void setRecordingParameters(const QString& quality, bool showCursor, RecordingStartCompletion completion) override;
  void setOptions(const MobilityCoreOptions& options) override;
  void prepareAllDisplaysAudio(const MobilityCoreCaptureMode& mode, std::function<void()> done) override;
  MobilityCoreCaptureEngine& engine() override { return *m_engine; }
  void clearFileNameSegmentOverride() override;
  bool hasFinalizingWork() const override;
  QList<QUrl> filesCutShortAtLastStop() const override { return m_lastStopCutShortFiles; }
  QString cutShortReason(const QUrl& file) const override { return m_cutShortReasons.value(file); }
  std::optional<RecordingFrameCounts> frameCountsAtLastStop() const override { return m_lastStopFrameCounts; }

  // The display whose file gets the audio: the stored one when the content has it, else a
  // legacy-numbered one mapped by pixel size, else the primary, else the content's first.
  static quint32 resolveAllDisplaysAudioDisplayID(std::optional<quint32> stored, const ShareableContent& content,
                                                  const QList<ScreenDescription>& screens,
                                                  std::optional<quint32> primaryScreenDisplayID, quint32 mainDisplayID);
  static std::optional<quint32> mapLegacyDisplayID(quint32 stored, const ShareableContent& content,
                                                   const QList<ScreenDescription>& screens, quint32 mainDisplayID);

  // The pickers' choices for the next start, kept in the orchestrator's pending targets.
  void setPendingWindowID(quint32 windowID) override;
  void setPendingRegion(const QRectF& rect, quint32 displayID) override;
  void setPendingMultiWindowIDs(const std::vector<quint32>& windowIDs, int micSlot) override;
  void setPendingMultiRegionTargets(const std::vector<RegionTarget>& regions, int micSlot) override;
  void setPendingDisplay(quint32 displayID, const std::optional<QString>& fileNameSegment) override;
  void clearPendingTargets() override;

  // Asks the facade to stop; answered once the engine is back at idle (at once when nothing runs).
  void stop(RecordingStopCompletion completion) override;

  void captureEngineStateDidChange(MobilityCoreCaptureEngine* engine, MobilityCoreState state) override;
  void captureEngineDidStartFile(MobilityCoreCaptureEngine* engine, const QUrl& url, quint32 displayID) override;
  void captureEngineDidFinalizeFile(MobilityCoreCaptureEngine* engine, const QUrl& url, bool success,
                                    const std::optional<MobilityCoreError>& error) override;
  void captureEngineDidFail(MobilityCoreCaptureEngine* engine, const MobilityCoreError& error) override;
  // Posted on the main thread as "MobilityCoreRecordingInterrupted" with the reason in the user
  // info ("reason"): the recording manager stops the recording and says why.
  void captureEngineRecordingInterrupted(MobilityCoreCaptureEngine* engine, const QString& reason) override;
  void captureEngineRecordsWithoutMicrophone(MobilityCoreCaptureEngine* engine, const QString& reason) override;
  // Posted as "MobilityCoreRecordingAnotherDisplay" with the display's name ("display").
  void captureEngineRecordsAnotherDisplay(MobilityCoreCaptureEngine* engine, const QString& name) override;
  void captureEngineDidCountFrames(MobilityCoreCaptureEngine* engine, const QUrl& url,
                                   const RecordingFrameCounts& counts) override;

  // The run's state, as the events left it.
  const QList<QUrl>& recordedFiles() const { return m_recordedFiles; }
  const std::optional<MobilityCoreError>& currentError() const { return m_currentError; }
  bool manualStopRequested() const { return m_manualStopRequested; }

 private:
  AppSettings& settings() const;
  RecordingOrchestrator& orchestrator() const;
  bool isAppCoreEngine() const;
  SubsystemDiagnosticsBuffer& areaBuffer() const;
  void appendLine(int level, const QString& tag, const QString& message, const QString& details = {}) const;
  void endSession(const QString& detail) const;
  void onMain(std::function<void()> task);

  void configureDefaultOptions();
  void logDisplayDiagnostics() const;
  void beginDiagnosticsSession(const QString& quality, bool showCursor) const;
  void applyAllDisplaysAudioContent(const std::optional<ShareableContent>& content, const QString& error);
  void refreshOverlays();

  void postStateChanged(MobilityCoreState state);
  void handleRecordingEntered();
  void recordStateTransition(MobilityCoreState state);
  void verifyFinalizedFile(const QUrl& url, bool success, const std::optional<MobilityCoreError>& error);
  void handleEngineError(const MobilityCoreError& error);
  void finalizeStop();

  AppSettings* m_settings;
  Scheduler& m_scheduler;
  NotificationCenter& m_center;
  RecordingOrchestrator* m_orchestrator;
  ContentFetcher m_fetchContent;
  std::unique_ptr<MobilityCoreCaptureEngine> m_engine;

  RecordingStartCompletion m_startCompletion;
  RecordingStopCompletion m_stopCompletion;
  QList<QUrl> m_recordedFiles;
  QList<QUrl> m_cutShortFiles;
  QList<QUrl> m_lastStopCutShortFiles;
  QHash<QUrl, QString> m_cutShortReasons;
  std::optional<RecordingFrameCounts> m_frameCounts;
  std::optional<RecordingFrameCounts> m_lastStopFrameCounts;
  std::optional<MobilityCoreError> m_currentError;
  bool m_manualStopRequested = false;
  bool m_stopFinalized = false;
  MobilityCoreState m_lastPostedState = MobilityCoreState::idle;  // the engine and the facade may both report a change  // the stop asked for has been answered: a repeated idle is ignored
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
