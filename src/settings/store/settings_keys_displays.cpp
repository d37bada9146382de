#include "platform/foundation/user_defaults.h"
#include "settings/store/setting_descriptor.h"
#include "settings/store/settings_value_rules.h"

#include <QJsonDocument>

namespace {

const QString kRecordingConfigChanged = QStringLiteral("RecordingConfigChanged");

QVariant normalizeCaptureShape(const QVariant& value) {
  return SettingRules::caseOrFirst<AppCoreCaptureShape>(value.toString());
}
QVariant loadCaptureShape(AppSettings&, UserDefaults& defaults) {
  return normalizeCaptureShape(defaults.stringOr(QStringLiteral("Quillora.AppCore.CaptureShape"), {}));
}

// Audio-only recordings always start from the microphone; a stored other source is put right.
QVariant normalizeSourceSelection(const QVariant& value) {
  const QString text = value.toString();
  return text == QLatin1String("applicationAudio") || text == QLatin1String("both") ? text
                                                                                    : QStringLiteral("microphone");
}
void afterSourceSelection(AppSettings& s, const QVariant&) {
  if (isAppCoreAudioOnlyCapture(s)) s.setAppCoreMicrophoneEnabled(true);
}

// The payload belongs to the microphone-tag editor; the store keeps it as JSON data and
// drops what is not JSON.
QVariant loadMicrophoneTags(AppSettings&, UserDefaults& defaults) {
  const QByteArray data = defaults.dataValue(QStringLiteral("Quillora.AppCore.PerAppAudio.MicrophoneTags.v1"))
                              .value_or(QByteArray());
  QJsonParseError error;
  QJsonDocument::fromJson(data, &error);
  return error.error == QJsonParseError::NoError ? data : QByteArray();
}

void postConfigChangeWhenChanged(AppSettings& s, SettingId id, const QVariant& previous) {
  if (s.value(id) != previous) s.post(kRecordingConfigChanged);
}

void afterAudioDisplayID(AppSettings& s, const QVariant& previous) {
  postConfigChangeWhenChanged(s, SettingId::allDisplaysAudioDisplayID, previous);
}

void afterDuplicateAudio(AppSettings& s, const QVariant& previous) {
  if (s.allDisplaysDuplicateAudioToAllFiles()) {
    const QString engine = s.recordingEngine();
    if (engine == QLatin1String("sc")) {
      s.setRecordMicrophone(true);
    } else if (engine == QLatin1String("appcore")) {
      s.setAppCoreMicrophoneEnabled(true);
    }
  }
  postConfigChangeWhenChanged(s, SettingId::allDisplaysDuplicateAudioToAllFiles, previous);
}

QVariant uniqueStrings(const QVariant& value) {
  QStringList list = value.toStringList();
  list.removeDuplicates();
  return list;
}


}  // namespace

bool isAppCoreAudioOnlyCapture(const AppSettings& settings) {
  return settings.recordingEngine() == QLatin1String("appcore") &&
         settings.appCoreCaptureShape() == QLatin1String("audioOnly");
}

void describeDisplaysSettings(SettingDescriptorTable& t) {
  t[SettingId::appCoreCaptureShape]
      .defaults(QStringLiteral("screen"))
      .loadWith(&loadCaptureShape)
      .normalizeWith(&normalizeCaptureShape)
      .refusesWhen([](AppSettings& s, const QVariant& shape) {
        return s.refusesChangeNow(SettingId::appCoreCaptureShape, normalizeCaptureShape(shape).toString());
      })
      .forgetsPreset(PresetRule::appCoreWhileAppCore)
      .posts(kRecordingConfigChanged);
  t[SettingId::appCoreAudioOnlySourceSelection]
      .defaults(QStringLiteral("microphone"))
      .normalizeWith(&normalizeSourceSelection)
      .thenRun(&afterSourceSelection)
      .forgetsPreset(PresetRule::appCoreWhileAppCore);
  t[SettingId::perAppAudioMicrophoneTagsPayload].loadWith(&loadMicrophoneTags).reactsOnlyToChange();
  t[SettingId::appCoreCameraDeviceID].synchronizes();
  t[SettingId::appCoreCameraPreviewEnabled].defaults(true).synchronizes().posts(
      QStringLiteral("AppCoreCameraPreviewChanged"));
  t[SettingId::allDisplaysAudioDisplayID].thenRun(&afterAudioDisplayID);
  t[SettingId::allDisplaysDuplicateAudioToAllFiles].thenRun(&afterDuplicateAudio);
  t[SettingId::excludedAppsFromWindowCapture].normalizeWith(&uniqueStrings).posts(
      QStringLiteral("WindowCaptureExclusionsChanged"));
  // The older-key fallbacks and takeovers of these lists at load are in settings_migrations.cpp.
  t[SettingId::allAddedApps].normalizeWith(&uniqueStrings);
  t[SettingId::excludedAppsFromMobilityCoreRecording]
      .normalizeWith(&uniqueStrings)
      .posts(QStringLiteral("MobilityCoreRecordingExclusionChanged"));
  t[SettingId::allAddedAppsForMobilityCoreRecording].normalizeWith(&uniqueStrings);
  t[SettingId::excludeWallpaperFromRecording].posts(QStringLiteral("RecordingWallpaperExclusionChanged"));
  t[SettingId::excludeDockFromRecording].posts(QStringLiteral("RecordingDockExclusionChanged"));
  t[SettingId::excludeMenuBarFromRecording].posts(QStringLiteral("RecordingMenuBarExclusionChanged"));
}
