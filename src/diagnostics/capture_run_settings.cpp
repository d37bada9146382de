#include "diagnostics/capture_run_settings.h"

#include "platform/foundation/standard_folders.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>

namespace {
CaptureRunSettings* g_installed = nullptr;
}

CaptureRunSettings& CaptureRunSettings::current() {
  if (g_installed) return *g_installed;
  static AppSettingsCaptureRunSettings fallback(AppSettings::shared());
  return fallback;
}

void CaptureRunSettings::install(CaptureRunSettings* settings) { g_installed = settings; }

UserDefaultsCaptureRunSettings::UserDefaultsCaptureRunSettings(UserDefaults& defaults, QObject* parent)
    : CaptureRunSettings(parent), m_defaults(defaults) {
  connect(&m_defaults, &UserDefaults::valueChanged, this, &CaptureRunSettings::changed);
}

QString UserDefaultsCaptureRunSettings::recordingEngine() const {
  const QString engine = m_defaults.stringOr(QStringLiteral("RecordingEngine"), {});
  return engine.isEmpty() || engine == QLatin1String("quicktime") ? QStringLiteral("sc") : engine;
}

QString UserDefaultsCaptureRunSettings::recordingTarget() const {
  return m_defaults.stringOr(QStringLiteral("RecordingTarget"), QStringLiteral("current"));
}

QString UserDefaultsCaptureRunSettings::effectiveRecordingQuality() const {
  const QString base = m_defaults.stringOr(QStringLiteral("RecordingQuality"), QStringLiteral("Medium"));
  const QString engine = recordingEngine();
  if (engine == QLatin1String("sc")) return m_defaults.stringOr(QStringLiteral("MobilityCoreRecordingQuality"), base);
  if (engine == QLatin1String("appcore")) return m_defaults.stringOr(QStringLiteral("AppCoreRecordingQuality"), base);
  return base;
}

bool UserDefaultsCaptureRunSettings::recordMicrophone() const {
  return m_defaults.boolOr(QStringLiteral("RecordMicrophone"), true);
}

bool UserDefaultsCaptureRunSettings::appCoreMicrophoneEnabled() const {
  return m_defaults.boolOr(QStringLiteral("AppCoreMicrophoneEnabled"), false);
}

bool UserDefaultsCaptureRunSettings::cameraCoreAudioEnabled() const { return true; }

bool UserDefaultsCaptureRunSettings::cameraEnabled() const {
  return m_defaults.boolOr(QStringLiteral("CameraEnabled"), false);
}

bool UserDefaultsCaptureRunSettings::appCoreCameraEnabled() const {
  return m_defaults.boolOr(QStringLiteral("AppCoreCameraEnabled"), false);
}

QString UserDefaultsCaptureRunSettings::recordingOutputDirectory() const {
  const QString stored = m_defaults.stringOr(QStringLiteral("RecordingOutputDirectoryPath"), {});
  if (!stored.isEmpty() && QFileInfo(stored).isDir()) return QDir::cleanPath(stored);
  return StandardFolders::movies();
}

AppSettingsCaptureRunSettings::AppSettingsCaptureRunSettings(AppSettings& settings, QObject* parent)
    : CaptureRunSettings(parent), m_settings(settings) {
  connect(&m_settings, &AppSettings::objectWillChange, this, &CaptureRunSettings::changed);
}

QString AppSettingsCaptureRunSettings::recordingEngine() const { return m_settings.recordingEngine(); }
QString AppSettingsCaptureRunSettings::recordingTarget() const { return m_settings.recordingTarget(); }
QString AppSettingsCaptureRunSettings::effectiveRecordingQuality() const {
  return ::effectiveRecordingQuality(m_settings);
}
bool AppSettingsCaptureRunSettings::recordMicrophone() const { return m_settings.recordMicrophone(); }
bool AppSettingsCaptureRunSettings::appCoreMicrophoneEnabled() const { return m_settings.appCoreMicrophoneEnabled(); }
bool AppSettingsCaptureRunSettings::cameraEnabled() const { return m_settings.cameraEnabled(); }
bool AppSettingsCaptureRunSettings::appCoreCameraEnabled() const { return m_settings.appCoreCameraEnabled(); }
QString AppSettingsCaptureRunSettings::recordingOutputDirectory() const {
  return RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL();
}
