#include "recording/manager/recording_engine_adapter.h"

#include "platform/capture/display_helpers.h"
#include "platform/foundation/log.h"
#include "recording/engine/core/mobility_core_error.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "settings/store/recording_output_directory_access.h"
#include "recording/manager/recording_target_catalog.h"
#include "settings/store/app_settings.h"

#include <QScreen>
#include <QStringList>
#include <algorithm>

namespace {

std::function<int()>& installedFrameRateSource() {
  static std::function<int()> source;
  return source;
}

QString adapterIDList(const std::vector<quint32>& ids) {
  QStringList parts;
  for (quint32 id : ids) parts << QString::number(id);
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString adapterRectText(const QRectF& r) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

EngineFailure nothingToRecord(const QString& reason) { return EngineFailure(MobilityCoreError::engineError(reason)); }

// Read with the camera switch: the recording's camera set-up, which may come much later, then
// knows whether the switch went off in between.
quint64 cameraSwitchOffsNow() {
  const PipCameraFeed* camera = PipCameraFeed::installed();
  return camera ? camera->switchOffs() : 0;
}

}  // namespace

void RecordingEngineAdapter::setRecommendedFrameRateSource(std::function<int()> source) {
  installedFrameRateSource() = std::move(source);
}

AppSettings& RecordingEngineAdapter::settings() const {
  return m_context.settings ? *m_context.settings : AppSettings::shared();
}

std::optional<quint32> RecordingEngineAdapter::primaryDisplayID() const {
  if (m_context.primaryDisplayID) return m_context.primaryDisplayID();
  QScreen* screen = primaryScreen();
  if (!screen) return std::nullopt;
  return displayID(screen);
}

int RecordingEngineAdapter::recommendedFrameRate() const {
  if (m_context.recommendedFrameRate) return m_context.recommendedFrameRate();
  if (installedFrameRateSource()) return installedFrameRateSource()();
  return 60;
}

std::optional<RecordingEngineAdapter::QualityProfile> RecordingEngineAdapter::qualityProfile(const QString& quality) {
  const QString word = quality.trimmed().toLower();
  if (word == QLatin1String("ultra")) return QualityProfile{5, 30};
  if (word == QLatin1String("high")) return QualityProfile{4, 60};
  if (word == QLatin1String("medium")) return QualityProfile{3, 30};
  if (word == QLatin1String("low")) return QualityProfile{2, 24};
  return std::nullopt;
}

void RecordingEngineAdapter::applyQuality(MobilityCoreOptions& options, const QString& quality) const {
  std::optional<QualityProfile> profile = qualityProfile(quality);
  if (!profile) {
    qlog(QStringLiteral("⚠️ Quillora MobilityCore: Invalid quality '") + quality + QStringLiteral("', defaulting to medium"));
    profile = QualityProfile{3, 30};
  }
  options.bitRatePerPixel = profile->bitRatePerPixel;
  options.fps = std::min(std::max(1, recommendedFrameRate()), profile->frameRateCap);
}

void RecordingEngineAdapter::applyFormat(MobilityCoreOptions& options) const {
  const QString format = settings().recordingFormat();
  options.codec = format == QLatin1String("mp4_h265") ? VideoCodec::hevc : VideoCodec::h264;
  options.container = format.startsWith(QLatin1String("mp4")) ? MobilityCoreContainer::mp4 : MobilityCoreContainer::mov;
}

std::optional<quint32> RecordingEngineAdapter::multiWindowMicWindowID(const QString& target,
                                                                       const RecordingPendingTargets& pending) const {
  const int count = int(pending.multiWindowIDs.size());
  if (target != QLatin1String("multiWindow") || count == 0 || !settings().recordMicrophone() || pending.micSlot < 1 ||
      pending.micSlot > count)
    return std::nullopt;
  const quint32 id = pending.multiWindowIDs[size_t(pending.micSlot - 1)];
  qlog(QStringLiteral("🎬 Quillora MobilityCore: Multi-window mic on slot %1 → window ID %2").arg(pending.micSlot).arg(id));
  return id;
}

std::optional<EngineResult<MobilityCoreCaptureMode>> RecordingEngineAdapter::commonCaptureMode(
    const QString& target, const RecordingPendingTargets& pending, const QString& label) const {
  const QString prefix = QStringLiteral("Quillora ") + label + QStringLiteral(": ");
  if (target == QLatin1String("main")) {
    if (const std::optional<quint32> id = primaryDisplayID()) {
      qlog(QStringLiteral("🎬 ") + prefix + QStringLiteral("Using main display with ID %1").arg(*id));
      return MobilityCoreCaptureMode::mainDisplay(*id);
    }
    qlog(QStringLiteral("🎬 ") + prefix + QStringLiteral("No main display found, falling back to current display"));
    return MobilityCoreCaptureMode::currentDisplay();
  }
  if (target == QLatin1String("current")) {
    if (pending.selectedDisplayID) {
      qlog(QStringLiteral("🎬 ") + prefix + QStringLiteral("Using picker-selected display ID %1").arg(*pending.selectedDisplayID));
      return MobilityCoreCaptureMode::mainDisplay(*pending.selectedDisplayID);
    }
    if (const std::optional<quint32> id = primaryDisplayID()) {
      qlog(QStringLiteral("⚠️ ") + prefix +
           QStringLiteral("Focus Display with no picker selection, falling back to main display ID %1").arg(*id));
      return MobilityCoreCaptureMode::mainDisplay(*id);
    }
    qlog(QStringLiteral("⚠️ ") + prefix +
         QStringLiteral("Focus Display with no picker selection and no main display, falling back to current display"));
    return MobilityCoreCaptureMode::currentDisplay();
  }
  if (target == QLatin1String("multiWindow")) {
    if (pending.multiWindowIDs.empty()) {
      qlog(QStringLiteral("⚠️ Quillora: Multi-window mode selected but no windows set, nothing to record"));
      return nothingToRecord(QStringLiteral("No windows were chosen for this multi-window recording."));
    }
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Using multi-window mode — ordered IDs: %1, mic slot: %2")
             .arg(adapterIDList(pending.multiWindowIDs))
             .arg(pending.micSlot));
    return MobilityCoreCaptureMode::windows(pending.multiWindowIDs);
  }
  if (target == QLatin1String("region")) {
    if (!pending.region || !pending.regionDisplayID) {
      qlog(QStringLiteral("⚠️ Quillora: Region mode selected but no region set, nothing to record"));
      return nothingToRecord(QStringLiteral("No region was chosen for this region recording."));
    }
    qlog(QStringLiteral("🎬 ") + prefix +
         QStringLiteral("Using region mode: %1 on display %2").arg(adapterRectText(*pending.region)).arg(*pending.regionDisplayID));
    return MobilityCoreCaptureMode::region(*pending.region, *pending.regionDisplayID);
  }
  return std::nullopt;
}

// AppCore.

QString AppCoreRecordingAdapter::resolvedTarget(const RecordingStartPlan& plan) const {
  AppSettings& s = settings();
  QString target = plan.mode;
  if (target.isEmpty()) {
    target = s.lastMobilityCoreRecordingTarget().isEmpty() ? QStringLiteral("current") : s.lastMobilityCoreRecordingTarget();
    s.setRecordingTarget(target);
    qlog(QStringLiteral("🎬 Quillora AppCore: Recording target was empty, restored to '") + target + QLatin1Char('\''));
  }
  if (target == QLatin1String("active")) {
    qlog(QStringLiteral("🎬 Quillora AppCore: Active display mode not supported, converting to current display"));
    s.setRecordingTarget(QStringLiteral("current"));
    target = QStringLiteral("current");
  }
  return target;
}

EngineResult<MobilityCoreCaptureMode> AppCoreRecordingAdapter::resolveCaptureMode(
    const RecordingStartPlan& plan, const RecordingPendingTargets& pending) const {
  const QString target = resolvedTarget(plan);
  qlog(QStringLiteral("🎬 Quillora AppCore: Recording target setting is '") + target + QLatin1Char('\''));
  if (auto common = commonCaptureMode(target, pending, QStringLiteral("AppCore"))) return *common;
  if (target == QLatin1String("all")) {
    qlog(QStringLiteral("⚠️ Quillora AppCore: All Displays target is MobilityCore-only, falling back to current display"));
    return MobilityCoreCaptureMode::currentDisplay();
  }
  if (target == QLatin1String("window")) {
    // Without per-application audio this engine cannot follow one window's sound; recording
    // the display instead would show the user more than they chose.
    if (settings().appCoreAudioCaptureMode() != QLatin1String("perAppAudio")) {
      qlog(QStringLiteral("⚠️ Quillora AppCore: Window mode requires Per-App Audio, nothing to record"));
      return nothingToRecord(QStringLiteral(
          "AppCore window capture requires Per-App Audio. Switch audio mode in Recording settings or choose a display "
          "target."));
    }
    if (!pending.windowID) {
      qlog(QStringLiteral("⚠️ Quillora: Window mode selected but no window ID set, nothing to record"));
      return nothingToRecord(QStringLiteral("No window was chosen for this window recording."));
    }
    qlog(QStringLiteral("🎬 Quillora AppCore: Using window mode with window ID %1").arg(*pending.windowID));
    return MobilityCoreCaptureMode::window(*pending.windowID);
  }
  qlog(QStringLiteral("🎬 Quillora AppCore: Unknown target '") + target + QStringLiteral("', falling back to current display"));
  return MobilityCoreCaptureMode::currentDisplay();
}

MobilityCoreOptions RecordingEngineAdapter::baseOptions(const RecordingStartPlan& plan, bool appCore) const {
  MobilityCoreOptions options;
  options.allDisplaysPrimaryDisplayID.reset();
  options.multiRegionMicTargetID.reset();
  options.recordingOutputFileNameSegmentOverride = plan.filenameOverride;
  applyQuality(options, plan.quality);
  options.useAppCoreEngine = appCore;
  applyFormat(options);
  return options;
}

MobilityCoreOptions AppCoreRecordingAdapter::makeOptions(const RecordingStartPlan& plan,
                                                         const RecordingPendingTargets& pending) const {
  const AppSettings& s = settings();
  MobilityCoreOptions options = baseOptions(plan, true);
  options.enableSystemAudioCapture = true;
  qlog(QStringLiteral("🔊 AppCore configure: user-facing audio capture mode=") + s.appCoreAudioCaptureMode() +
       QStringLiteral(" (routing uses session state at record start)"));
  options.captureMicrophone = s.appCoreMicrophoneEnabled();
  options.enableCamera = s.appCoreCameraEnabled();
  const QString cameraID = s.appCoreCameraDeviceID();
  options.preferredCameraUniqueID = cameraID.isEmpty() ? std::nullopt : std::optional<QString>(cameraID);
  options.mirrorCamera = s.cameraMirrorEnabled();
  bool fpsOk = false;
  const int cameraFPS = s.cameraFPS().toInt(&fpsOk);
  options.cameraFPS = fpsOk ? cameraFPS : 30;
  const QString target = resolvedTarget(plan);
  if (RecordingTargetCatalog::isSelectionTarget(target)) options.enableCamera = false;
  if (s.appCoreCaptureShape() == QLatin1String("audioOnly")) {
    options.audioOnly = true;
    options.enableCamera = false;
    options.enableSystemAudioCapture = false;
    options.captureMicrophone = true;
  }
  // The camera switch is what lets the recording draw the headless camera into its frames.
  options.allowHeadlessCameraInjection = options.enableCamera;
  options.cameraSwitchOffsSeen = cameraSwitchOffsNow();
  const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  qlog(QStringLiteral("📹 Quillora AppCore Camera Config: enableCamera=") + flag(options.enableCamera) +
       QStringLiteral(", allowHeadlessCameraInjection=") + flag(options.allowHeadlessCameraInjection) +
       QStringLiteral(", deviceID=") + options.preferredCameraUniqueID.value_or(QStringLiteral("nil")) +
       QStringLiteral(", mirror=") + flag(options.mirrorCamera) + QStringLiteral(", fps=%1").arg(options.cameraFPS));
  qlog(QStringLiteral("📹 AppSettings values: appCoreCameraEnabled=") + flag(s.appCoreCameraEnabled()) +
       QStringLiteral(", deviceID='") + cameraID + QLatin1Char('\''));
  options.outputDirectory = QUrl::fromLocalFile(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
  options.multiWindowMicWindowID = multiWindowMicWindowID(target, pending);
  qlog(QStringLiteral("🎬 Quillora AppCore: fps=%1, bitRate=%2, audioEnabled=%3")
           .arg(options.fps)
           .arg(options.bitRatePerPixel)
           .arg(options.audioOnly ? QStringLiteral("false") : QStringLiteral("true")));
  return options;
}

// MobilityCore.

QString MobilityCoreRecordingAdapter::resolvedTarget(const RecordingStartPlan& plan) const {
  if (!plan.mode.isEmpty()) return plan.mode;
  const QString last = settings().lastMobilityCoreRecordingTarget();
  const QString target = last.isEmpty() ? QStringLiteral("current") : last;
  qlog(QStringLiteral("🎬 Quillora MobilityCore: Recording target was empty, restored to '") + target + QLatin1Char('\''));
  return target;
}

std::optional<QUuid> MobilityCoreRecordingAdapter::multiRegionMicTargetID(const QString& target,
                                                                          const RecordingPendingTargets& pending) const {
  const int count = int(pending.multiRegions.size());
  if (target != QLatin1String("multiRegion") || count == 0 || !settings().recordMicrophone() || pending.micSlot < 1 ||
      pending.micSlot > count)
    return std::nullopt;
  const QUuid id = pending.multiRegions[size_t(pending.micSlot - 1)].id;
  qlog(QStringLiteral("🎬 Quillora MobilityCore: Multi-region mic on slot %1 → region ID %2")
           .arg(pending.micSlot)
           .arg(id.toString(QUuid::WithoutBraces).toUpper()));
  return id;
}

EngineResult<MobilityCoreCaptureMode> MobilityCoreRecordingAdapter::resolveCaptureMode(
    const RecordingStartPlan& plan, const RecordingPendingTargets& pending) const {
  const QString target = resolvedTarget(plan);
  qlog(QStringLiteral("🎬 Quillora MobilityCore: Recording target setting is '") + target + QLatin1Char('\''));
  if (auto common = commonCaptureMode(target, pending, QStringLiteral("MobilityCore"))) return *common;
  if (target == QLatin1String("active")) {
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Using active display (follows cursor)"));
    return MobilityCoreCaptureMode::activeDisplay();
  }
  if (target == QLatin1String("all")) {
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Using all displays"));
    return MobilityCoreCaptureMode::allDisplays();
  }
  if (target == QLatin1String("window")) {
    if (!pending.windowID) {
      qlog(QStringLiteral("⚠️ Quillora: Window mode selected but no window ID set, nothing to record"));
      return nothingToRecord(QStringLiteral("No window was chosen for this window recording."));
    }
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Using window mode with window ID %1").arg(*pending.windowID));
    return MobilityCoreCaptureMode::window(*pending.windowID);
  }
  if (target == QLatin1String("multiRegion")) {
    if (pending.multiRegions.empty()) {
      qlog(QStringLiteral("⚠️ Quillora: Multi-region mode selected but no regions set, nothing to record"));
      return nothingToRecord(QStringLiteral("No regions were chosen for this multi-region recording."));
    }
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Using multi-region mode — %1 region(s), mic slot: %2")
             .arg(pending.multiRegions.size())
             .arg(pending.micSlot));
    return MobilityCoreCaptureMode::regions(pending.multiRegions);
  }
  if (target == QLatin1String("webRecording")) {
    if (!pending.webRecordingTabID) {
      qlog(QStringLiteral("⚠️ Quillora: Web Recording selected but no locked tab ID set, nothing to record"));
      return nothingToRecord(QStringLiteral("No browser tab was chosen for this web recording."));
    }
    qlog(QStringLiteral("🎬 Quillora MobilityCore: Using web recording mode — locked tab ") +
         pending.webRecordingTabID->toString(QUuid::WithoutBraces).toUpper());
    return MobilityCoreCaptureMode::webRecording(*pending.webRecordingTabID);
  }
  qlog(QStringLiteral("🎬 Quillora MobilityCore: Unknown target '") + target + QStringLiteral("', falling back to current display"));
  return MobilityCoreCaptureMode::currentDisplay();
}

MobilityCoreOptions MobilityCoreRecordingAdapter::makeOptions(const RecordingStartPlan& plan,
                                                              const RecordingPendingTargets& pending) const {
  const AppSettings& s = settings();
  MobilityCoreOptions options = baseOptions(plan, false);
  options.captureMicrophone = s.recordMicrophone();
  options.enableCamera = s.cameraEnabled();
  const QString cameraID = s.selectedCameraDeviceID();
  options.preferredCameraUniqueID = cameraID.isEmpty() ? std::nullopt : std::optional<QString>(cameraID);
  const QString target = resolvedTarget(plan);
  if (RecordingTargetCatalog::isSelectionTarget(target)) options.enableCamera = false;
  options.allowHeadlessCameraInjection = options.enableCamera;
  options.cameraSwitchOffsSeen = cameraSwitchOffsNow();
  options.outputDirectory = QUrl::fromLocalFile(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
  options.multiWindowMicWindowID = multiWindowMicWindowID(target, pending);
  options.multiRegionMicTargetID = multiRegionMicTargetID(target, pending);
  qlog(QStringLiteral("🎬 Quillora MobilityCore ENHANCED: fps=%1, bitRate=%2, codec=%3 [HW-Optimized]")
           .arg(options.fps)
           .arg(options.bitRatePerPixel)
           .arg(options.codec == VideoCodec::hevc ? QStringLiteral("hvc1") : QStringLiteral("avc1")));
  return options;
}
