#include "recording/presets/recording_setup_preset.h"

#include <QStringList>
#include <array>

namespace {

constexpr std::array<const char*, 2> kVisibilityNames{"always", "multiDisplayOnly"};
constexpr std::array<const char*, 4> kSectionNames{"displaySetups", "windowCapture", "captureProfiles",
                                                   "multiRegionCaptureProfiles"};
constexpr std::array<const char*, 5> kActionNames{"none", "selectWindow", "selectRegion", "selectMultiWindow",
                                                  "selectMultiRegion"};
constexpr std::array<const char*, 2> kAudioModeNames{"fullSystemAudio", "perAppAudio"};

template <typename Enum, std::size_t N>
std::optional<Enum> presetCaseNamed(const std::array<const char*, N>& names, const QJsonValue& value) {
  if (!value.isString()) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i)
    if (value.toString() == QLatin1String(names[i])) return static_cast<Enum>(i);
  return std::nullopt;
}

template <std::size_t N, typename Enum>
QString presetCaseName(const std::array<const char*, N>& names, Enum value) {
  return QString::fromLatin1(names[static_cast<std::size_t>(value)]);
}

}  // namespace

RecordingPresetPostApplyAction recordingPresetPostApplyActionForTarget(const QString& target) {
  if (target == QLatin1String("window")) return RecordingPresetPostApplyAction::selectWindow;
  if (target == QLatin1String("region")) return RecordingPresetPostApplyAction::selectRegion;
  if (target == QLatin1String("multiWindow")) return RecordingPresetPostApplyAction::selectMultiWindow;
  if (target == QLatin1String("multiRegion")) return RecordingPresetPostApplyAction::selectMultiRegion;
  return RecordingPresetPostApplyAction::none;
}

QJsonObject RecordingPresetConfiguration::toJson() const {
  QJsonObject object{{QStringLiteral("quality"), quality},
                     {QStringLiteral("target"), target},
                     {QStringLiteral("showCursor"), showCursor},
                     {QStringLiteral("postApplyAction"), presetCaseName(kActionNames, postApplyAction)}};
  if (displayMode) object.insert(QStringLiteral("displayMode"), *displayMode);
  if (recordMicrophone) object.insert(QStringLiteral("recordMicrophone"), *recordMicrophone);
  if (appCoreAudioCaptureMode) object.insert(QStringLiteral("appCoreAudioCaptureMode"), *appCoreAudioCaptureMode);
  return object;
}

std::optional<RecordingPresetConfiguration> RecordingPresetConfiguration::fromJson(const QJsonObject& object) {
  const QJsonValue quality = object.value(QLatin1String("quality"));
  const QJsonValue target = object.value(QLatin1String("target"));
  const QJsonValue showCursor = object.value(QLatin1String("showCursor"));
  if (!quality.isString() || !target.isString() || !showCursor.isBool()) return std::nullopt;
  RecordingPresetConfiguration configuration;
  configuration.quality = quality.toString();
  configuration.target = target.toString();
  configuration.showCursor = showCursor.toBool();
  if (object.contains(QLatin1String("displayMode"))) {
    const QJsonValue mode = object.value(QLatin1String("displayMode"));
    if (!mode.isString()) return std::nullopt;
    configuration.displayMode = mode.toString();
  }
  if (object.contains(QLatin1String("recordMicrophone"))) {
    const QJsonValue microphone = object.value(QLatin1String("recordMicrophone"));
    if (!microphone.isBool()) return std::nullopt;
    configuration.recordMicrophone = microphone.toBool();
  }
  if (object.contains(QLatin1String("appCoreAudioCaptureMode"))) {
    const auto mode = presetCaseNamed<int>(kAudioModeNames, object.value(QLatin1String("appCoreAudioCaptureMode")));
    if (!mode) return std::nullopt;
    configuration.appCoreAudioCaptureMode = QString::fromLatin1(kAudioModeNames[std::size_t(*mode)]);
  }
  if (object.contains(QLatin1String("postApplyAction"))) {
    const auto action =
        presetCaseNamed<RecordingPresetPostApplyAction>(kActionNames, object.value(QLatin1String("postApplyAction")));
    if (!action) return std::nullopt;
    configuration.postApplyAction = *action;
  }
  return configuration;
}

QJsonObject RecordingSetupPreset::toJson() const {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("title"), title},
          {QStringLiteral("subtitle"), subtitle},
          {QStringLiteral("systemImage"), systemImage},
          {QStringLiteral("isFactory"), isFactory},
          {QStringLiteral("visibility"), presetCaseName(kVisibilityNames, visibility)},
          {QStringLiteral("section"), presetCaseName(kSectionNames, section)},
          {QStringLiteral("configuration"), configuration.toJson()}};
}

std::optional<RecordingSetupPreset> RecordingSetupPreset::fromJson(const QJsonObject& object) {
  RecordingSetupPreset preset;
  const QStringList texts{QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("subtitle"),
                          QStringLiteral("systemImage")};
  for (const QString& key : texts)
    if (!object.value(key).isString()) return std::nullopt;
  if (!object.value(QLatin1String("isFactory")).isBool() || !object.value(QLatin1String("configuration")).isObject())
    return std::nullopt;
  preset.id = object.value(QLatin1String("id")).toString();
  preset.title = object.value(QLatin1String("title")).toString();
  preset.subtitle = object.value(QLatin1String("subtitle")).toString();
  preset.systemImage = object.value(QLatin1String("systemImage")).toString();
  preset.isFactory = object.value(QLatin1String("isFactory")).toBool();
  if (object.contains(QLatin1String("visibility"))) {
    const auto visibility =
        presetCaseNamed<RecordingPresetVisibility>(kVisibilityNames, object.value(QLatin1String("visibility")));
    if (!visibility) return std::nullopt;
    preset.visibility = *visibility;
  }
  if (object.contains(QLatin1String("section"))) {
    const auto section = presetCaseNamed<RecordingPresetSection>(kSectionNames, object.value(QLatin1String("section")));
    if (!section) return std::nullopt;
    preset.section = *section;
  }
  const std::optional<RecordingPresetConfiguration> configuration =
      RecordingPresetConfiguration::fromJson(object.value(QLatin1String("configuration")).toObject());
  if (!configuration) return std::nullopt;
  preset.configuration = *configuration;
  return preset;
}
