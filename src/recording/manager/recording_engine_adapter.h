#pragma once

#include "recording/engine/core/engine_failure.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/manager/recording_pending_targets.h"
#include "recording/manager/recording_start_plan.h"

#include <QString>
#include <functional>
#include <optional>

class AppSettings;

// Turns a start plan and the pickers' choices into the engine options and capture mode. The
// adapters read the settings and the screens, never the plan's options snapshot; of the plan only
// the target (mode), the quality word and the file-name segment. Main thread.
//
// A selection target whose selection is missing (no window, region, regions or tab) has nothing
// to record: the capture mode is then a failure with the reason, never the whole display.
class RecordingEngineAdapter {
 public:
  // What the adapters read besides the settings: the primary display (none without a screen)
  // and the encoder's recommended frame rate. Empty: the live screens, 60.
  struct Context {
    AppSettings* settings = nullptr;
    std::function<std::optional<quint32>()> primaryDisplayID;
    std::function<int()> recommendedFrameRate;
  };

  explicit RecordingEngineAdapter(Context context) : m_context(std::move(context)) {}
  virtual ~RecordingEngineAdapter() = default;

  virtual EngineResult<MobilityCoreCaptureMode> resolveCaptureMode(const RecordingStartPlan& plan,
                                                                   const RecordingPendingTargets& pending) const = 0;
  virtual MobilityCoreOptions makeOptions(const RecordingStartPlan& plan, const RecordingPendingTargets& pending) const = 0;

  // The recommended frame rate of the hardware encoder, installed at start-up.
  static void setRecommendedFrameRateSource(std::function<int()> source);

  // The quality profile: bit rate per pixel and frame-rate cap of a quality word (trimmed,
  // lower-cased); none for a word that is not one of "ultra", "high", "medium", "low".
  struct QualityProfile {
    int bitRatePerPixel = 3;
    int frameRateCap = 30;
  };
  static std::optional<QualityProfile> qualityProfile(const QString& quality);

 protected:
  AppSettings& settings() const;
  std::optional<quint32> primaryDisplayID() const;
  int recommendedFrameRate() const;
  // fps and bit rate from the plan's quality word; an unknown word logs and takes medium.
  void applyQuality(MobilityCoreOptions& options, const QString& quality) const;
  void applyFormat(MobilityCoreOptions& options) const;
  // What every engine's options start from: no primary or microphone target yet, the plan's file
  // name, its quality and the stored format.
  MobilityCoreOptions baseOptions(const RecordingStartPlan& plan, bool appCore) const;
  // The microphone window of a multi-window recording (slot counted from 1), when it applies.
  std::optional<quint32> multiWindowMicWindowID(const QString& target, const RecordingPendingTargets& pending) const;
  // The shared part of the two capture-mode tables; `label` names the adapter in log lines.
  std::optional<EngineResult<MobilityCoreCaptureMode>> commonCaptureMode(const QString& target,
                                                                         const RecordingPendingTargets& pending,
                                                                         const QString& label) const;

  Context m_context;
};

// The per-application audio engine ("appcore").
class AppCoreRecordingAdapter final : public RecordingEngineAdapter {
 public:
  using RecordingEngineAdapter::RecordingEngineAdapter;
  EngineResult<MobilityCoreCaptureMode> resolveCaptureMode(const RecordingStartPlan& plan,
                                                           const RecordingPendingTargets& pending) const override;
  MobilityCoreOptions makeOptions(const RecordingStartPlan& plan, const RecordingPendingTargets& pending) const override;
  // The plan's target; an empty one is restored from the last MobilityCore target (written back
  // to the setting) and "active" becomes "current", which this engine records instead.
  QString resolvedTarget(const RecordingStartPlan& plan) const;
};

// The screen engine ("sc") and any other engine value.
class MobilityCoreRecordingAdapter final : public RecordingEngineAdapter {
 public:
  using RecordingEngineAdapter::RecordingEngineAdapter;
  EngineResult<MobilityCoreCaptureMode> resolveCaptureMode(const RecordingStartPlan& plan,
                                                           const RecordingPendingTargets& pending) const override;
  MobilityCoreOptions makeOptions(const RecordingStartPlan& plan, const RecordingPendingTargets& pending) const override;
  QString resolvedTarget(const RecordingStartPlan& plan) const;
  std::optional<QUuid> multiRegionMicTargetID(const QString& target, const RecordingPendingTargets& pending) const;
};
