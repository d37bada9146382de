#pragma once

#include "recording/engine/core/app_core_recording_session_audio_state.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/engine/core/recording_completions.h"
#include "recording/manager/recording_pending_targets.h"

#include <QString>
#include <functional>
#include <optional>

class AppSettings;
class RecordingIntegrationBridge;
class Scheduler;

// Everything a start needs, taken from the settings when the start is asked for.
struct RecordingStartPlan {
  QString engine;  // "sc", "appcore", ...
  QString target;  // "main", "current", "active", "all", "window", "multiWindow", "region", ...
  MobilityCoreOptions options;
  QString quality;
  bool showCursor = true;
  std::optional<QString> fileNameSegmentOverride;
};

// Turns the settings and the pickers' choices into a capture mode and options and starts the
// integration's capture facade with them. Main thread.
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

  RecordingStartPlan makeStartPlan(const QString& quality, bool showCursor) const;
  // Hands the run to the integration: its parameters (with the completion), the options, the
  // all-displays audio choice, then the facade start, then the end of the one-shot file-name
  // segment. A start that cannot be described (no window picked for a window recording) fails
  // its completion at once and touches nothing.
  void start(const RecordingStartPlan& plan, const RecordingPendingTargets& pending, RecordingStartCompletion completion);

  // The audio plan of an "appcore" start, made before the facade starts; the per-application
  // audio engine installs its builder at start-up. Without one the facade gets no plan.
  using AppCoreSessionAudioBuilder =
      std::function<EngineResult<AppCoreRecordingSessionAudioState>(const AppSettings&, const MobilityCoreOptions&)>;
  static void setAppCoreSessionAudioBuilder(AppCoreSessionAudioBuilder builder);

  // The mode of a target and the pending picks, or why there is none.
  static EngineResult<MobilityCoreCaptureMode> captureMode(const QString& target, const RecordingPendingTargets& pending);
  // The options of the start: the plan's, with the microphone target and the file-name segment.
  static MobilityCoreOptions startOptions(const RecordingStartPlan& plan, const RecordingPendingTargets& pending);

 private:
  AppSettings& settings() const;

  AppSettings* m_settings;
  Scheduler* m_scheduler;
  RecordingIntegrationBridge* m_integration = nullptr;
  RecordingPendingTargets m_pendingTargets;
};
