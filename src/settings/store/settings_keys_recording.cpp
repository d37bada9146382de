#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/allowed_recording_targets.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/setting_descriptor.h"

#include <algorithm>
#include <cmath>

namespace {

const QStringList kRecordingFormats{QStringLiteral("mov_h264"), QStringLiteral("mp4_h264"), QStringLiteral("mp4_h265")};
const QString kDefaultRecordingFormat = QStringLiteral("mov_h264");

QVariant normalizeRecordingFormat(const QVariant& value) {
  return kRecordingFormats.contains(value.toString()) ? value.toString() : kDefaultRecordingFormat;
}

QVariant loadRecordingFormat(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("RecordingFormat");
  const std::optional<QString> stored = defaults.stringValue(key);
  const QString format = normalizeRecordingFormat(stored.value_or(QString())).toString();
  if (!stored || *stored != format) defaults.set(key, format);
  return format;
}

// Control-bar size: writes clamp (a value that is not a number takes the default); loading
// treats a value below the range as damaged and takes the default instead.
template <int Low, int High, int Default>
QVariant clampOverlaySize(const QVariant& value) {
  const double v = value.toDouble();
  if (std::isnan(v)) return double(Default);
  return std::clamp(v, double(Low), double(High));
}

template <int Low, int High, int Default>
QVariant loadOverlaySize(AppSettings&, UserDefaults& defaults, const QString& key) {
  const std::optional<double> stored = defaults.doubleValue(key);
  if (!stored || std::isnan(*stored) || *stored < Low) return double(Default);
  return std::min(*stored, double(High));
}

QVariant loadOverlayWidth(AppSettings& s, UserDefaults& d) {
  return loadOverlaySize<280, 480, 320>(s, d, QStringLiteral("RecordingOverlayWidth"));
}
QVariant loadOverlayHeight(AppSettings& s, UserDefaults& d) {
  return loadOverlaySize<180, 360, 220>(s, d, QStringLiteral("RecordingOverlayHeight"));
}

void clearRecordingBookmark(AppSettings& s, const QVariant&) {
  using Access = RecordingOutputDirectoryAccess;
  clearFolderGrantWhenPathCleared(s, SettingId::recordingOutputDirectoryPath,
                                  &clearGrantThrough<Access, &Access::clearBookmark>,
                                  QStringLiteral("RecordingOutputDirectoryBookmark"),
                                  QStringLiteral("RecordingOutputDirectoryRePickNoticeShown"));
}

void clearRecordingPreferredDefaultBookmark(AppSettings& s, const QVariant&) {
  using Access = RecordingOutputDirectoryAccess;
  clearFolderGrantWhenPathCleared(s, SettingId::recordingPreferredDefaultOutputDirectoryPath,
                                  &clearGrantThrough<Access, &Access::clearPreferredDefaultBookmark>,
                                  QStringLiteral("RecordingPreferredDefaultOutputDirectoryBookmark"));
}

QVariant loadRecordingEngine(AppSettings&, UserDefaults& defaults) {
  const QString key = QStringLiteral("RecordingEngine");
  const std::optional<QString> stored = defaults.stringValue(key);
  if (stored && *stored == QLatin1String("quicktime")) {
    qlog(QStringLiteral("🔄 MIGRATION: QuickTime engine removed, migrating to MobilityCore"));
    defaults.set(key, QStringLiteral("sc"));
    return QStringLiteral("sc");
  }
  if (!stored || stored->isEmpty()) return QStringLiteral("sc");
  return *stored;
}

// The target at load follows the engine: each engine gets back the target it was last used
// with. Nothing is written here; the correction after loading does that.
QVariant loadRecordingTarget(AppSettings& s, UserDefaults& defaults) {
  const QString current = QStringLiteral("current");
  const QString lastMobility = defaults.stringOr(QStringLiteral("LastMobilityCoreRecordingTarget"), current);
  const QString lastApp = defaults.stringOr(QStringLiteral("LastAppCoreRecordingTarget"), current);
  s.setLastMobilityCoreRecordingTarget(lastMobility);
  s.setLastAppCoreRecordingTarget(lastApp);
  const QString stored = defaults.stringOr(QStringLiteral("RecordingTarget"), current);
  const QString displayMode = defaults.stringOr(QStringLiteral("DisplayMode"), QStringLiteral("single"));
  const QString audioMode =
      defaults.stringOr(QStringLiteral("Quillora.AppCore.AudioCaptureMode"), {}) == QLatin1String("perAppAudio")
          ? QStringLiteral("perAppAudio")
          : QStringLiteral("fullSystemAudio");
  const QString engine = s.recordingEngine();

  QString target;
  if (engine == QLatin1String("sc")) {
    target = !lastMobility.isEmpty() ? lastMobility : (stored.isEmpty() ? current : stored);
  } else if (engine == QLatin1String("appcore")) {
    const QString wanted = !lastApp.isEmpty() ? lastApp : (!stored.isEmpty() ? stored : QStringLiteral("main"));
    target = RecordingTargetCatalog::normalizedTarget(
        wanted, RecordingTargetCatalog::allowedTargets(engine, displayMode, audioMode, false));
  } else {
    target = stored.isEmpty() ? current : stored;
  }
  qlog(QStringLiteral("📥 AppSettings: Loaded recording engine preference: '") + engine + QStringLiteral("'"));
  qlog(QStringLiteral("📥 AppSettings: Loaded recording target: '") + target + QStringLiteral("' (MobilityCore last: '") +
       lastMobility + QStringLiteral("', AppCore last: '") + lastApp + QStringLiteral("')"));
  return target;
}

}  // namespace

void describeRecordingSettings(SettingDescriptorTable& t) {
  t[SettingId::recordingQuality].defaults(QStringLiteral("Medium"));
  t[SettingId::mobilityCoreRecordingQuality]
      .defaultFrom([](const AppSettings& s) { return QVariant(s.recordingQuality()); })
      .forgetsPreset(PresetRule::mobilityCore);
  t[SettingId::appCoreRecordingQuality]
      .defaultFrom([](const AppSettings& s) { return QVariant(s.recordingQuality()); })
      .forgetsPreset(PresetRule::appCore);
  t[SettingId::recordingFormat]
      .defaults(kDefaultRecordingFormat)
      .normalizeWith(&normalizeRecordingFormat)
      .loadWith(&loadRecordingFormat)
      .synchronizes();
  t[SettingId::recordingOutputDirectoryPath]
      .emptyIsAbsent()
      .thenRun(&clearRecordingBookmark)
      .posts(QStringLiteral("RecordingConfigChanged"));
  t[SettingId::recordingPreferredDefaultOutputDirectoryPath]
      .emptyIsAbsent()
      .thenRun(&clearRecordingPreferredDefaultBookmark)
      .posts(QStringLiteral("RecordingConfigChanged"));
  t[SettingId::recordingEngine]
      .defaults(QStringLiteral("sc"))
      .loadWith(&loadRecordingEngine)
      .hookWith([](AppSettings& s, const QVariant& previous) { s.recordingEngineWriteHook(previous.toString()); });
  t[SettingId::recordingTarget]
      .defaults(QStringLiteral("current"))
      .loadWith(&loadRecordingTarget)
      .refusesWhen([](AppSettings& s, const QVariant& target) { return s.refusesRecordingTargetChange(target.toString()); })
      .hookWith([](AppSettings& s, const QVariant& previous) { s.recordingTargetWriteHook(previous.toString()); });
  // The screen engine's own microphone switch: on until the user turns it off, whichever engine
  // the application happens to start with (the factory reset turns it on too).
  t[SettingId::recordMicrophone]
      .defaults(true)
      .forgetsPreset(PresetRule::mobilityCoreWhileSC);
  t[SettingId::showCursorInRecording].defaults(true).forgetsPreset(PresetRule::currentEngine);
  t[SettingId::recordingOverlayWidth]
      .defaults(320.0)
      .normalizeWith(&clampOverlaySize<280, 480, 320>)
      .loadWith(&loadOverlayWidth)
      .posts(QStringLiteral("RecordingOverlaySizeChanged"));
  t[SettingId::recordingOverlayHeight]
      .defaults(220.0)
      .normalizeWith(&clampOverlaySize<180, 360, 220>)
      .loadWith(&loadOverlayHeight)
      .posts(QStringLiteral("RecordingOverlaySizeChanged"));

  t.addLoadStep(LoadStage::afterReads, LoadOrder::recordingTargetCorrection,
                [](AppSettings& s) { s.adjustRecordingTargetAfterInit(); });
}
