#pragma once

#include "recording/engine/core/app_core_recording_session_audio_state.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/core/recording_completions.h"
#include "recording/manager/recording_engine_adapter.h"
#include "recording/manager/recording_pending_targets.h"
#include "recording/manager/recording_start_plan.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class RecordingIntegrationBridge;
class Scheduler;

// Between the screen engine's start and the capture facade: makes the start plan, picks the
// engine adapter, hands parameters and options to the integration, consumes the pending targets
// of the target it records and starts the facade. For "appcore" it first builds the session
// audio and, when per-application audio is not ready, offers full system audio. Main thread.
class RecordingOrchestrator {
 public:
  // Null settings: the shared ones. The integration is the installed one unless set.
  explicit RecordingOrchestrator(AppSettings* settings = nullptr, Scheduler* scheduler = nullptr);
  static RecordingOrchestrator& shared();

  RecordingPendingTargets& pendingTargets() { return m_pendingTargets; }
  const RecordingPendingTargets& pendingTargets() const { return m_pendingTargets; }
  void setPendingTargets(const RecordingPendingTargets& targets) { m_pendingTargets = targets; }

  RecordingIntegrationBridge* integration() const;
  void setIntegration(RecordingIntegrationBridge* integration) { m_integration = integration; }
  // What the adapters read besides the settings (tests: fixed screens and frame rate).
  void setAdapterContext(RecordingEngineAdapter::Context context) { m_adapterContext = std::move(context); }

  RecordingStartPlan makeStartPlan(const QString& quality, bool showCursor);
  // Answers the completion exactly once: when the engine records or fails, or at once when the
  // plan has nothing to record (a selection target without its selection), touching nothing.
  void start(const RecordingStartPlan& plan, const RecordingPendingTargets& pending, RecordingStartCompletion completion);

  // The adapter of the engine setting.
  std::unique_ptr<RecordingEngineAdapter> makeAdapter() const;

  // The audio plan of an "appcore" start, made before the facade starts; the per-application
  // audio engine installs its builder at start-up. Without one the facade gets no plan.
  using AppCoreSessionAudioBuilder =
      std::function<EngineResult<AppCoreRecordingSessionAudioState>(const AppSettings&, const MobilityCoreOptions&)>;
  static void setAppCoreSessionAudioBuilder(AppCoreSessionAudioBuilder builder);

  // The AppCore or MobilityCore diagnostics buffer (the diagnostics area installs these):
  // a line at the given level ("error", "info") only while its session is active, and the end
  // of its session.
  struct Diagnostics {
    std::function<void(bool appCore, const QString& level, const QString& tag, const QString& message,
                       const QString& detail)>
        append;
    std::function<void(bool appCore, const QString& detail)> endSession;
  };
  static void setDiagnostics(Diagnostics diagnostics);

 private:
  struct StartTask;
  AppSettings& settings() const;
  void clearConsumedPendingTargets(const QString& mode);
  void runCaptureStart(std::shared_ptr<StartTask> task);
  void offerFullSystemAudioFallback(std::shared_ptr<StartTask> task, const QString& desc);
  void startFacade(std::shared_ptr<StartTask> task, const std::optional<AppCoreRecordingSessionAudioState>& audio);
  void diagnose(const QString& level, const QString& tag, const QString& message, const QString& detail) const;
  void endDiagnostics(const QString& detail) const;

  AppSettings* m_settings;
  Scheduler* m_scheduler;
  RecordingIntegrationBridge* m_integration = nullptr;
  RecordingEngineAdapter::Context m_adapterContext;
  RecordingPendingTargets m_pendingTargets;
};
