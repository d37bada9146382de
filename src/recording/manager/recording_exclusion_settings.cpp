#include "recording/manager/recording_exclusion_settings.h"

#include "settings/store/app_settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QObject>

struct RecordingExclusionSettings::Snapshot {
  mutable QMutex mutex;
  RecordingExclusionMaskingController::Settings settings;

  RecordingExclusionMaskingController::Settings read() const {
    QMutexLocker locker(&mutex);
    return settings;
  }
};

RecordingExclusionSettings& RecordingExclusionSettings::shared() {
  static RecordingExclusionSettings* instance = new RecordingExclusionSettings(AppSettings::shared());
  return *instance;
}

RecordingExclusionSettings::RecordingExclusionSettings(AppSettings& settings)
    : m_settings(settings), m_snapshot(std::make_shared<Snapshot>()) {
  refresh();
  m_connection = QObject::connect(&settings, &AppSettings::settingChanged, &settings, [this](SettingId id) {
    switch (id) {
      case SettingId::excludedAppsFromMobilityCoreRecording:
      case SettingId::excludeDockFromRecording:
      case SettingId::excludeMenuBarFromRecording:
      case SettingId::excludeWallpaperFromRecording:
        refresh();
        break;
      default:
        break;
    }
  });
}

RecordingExclusionSettings::~RecordingExclusionSettings() { QObject::disconnect(m_connection); }

void RecordingExclusionSettings::refresh() {
  RecordingExclusionMaskingController::Settings next;
  next.excludedBundleIDs = m_settings.excludedAppsFromMobilityCoreRecording();
  next.excludeDock = m_settings.excludeDockFromRecording();
  next.excludeMenuBar = m_settings.excludeMenuBarFromRecording();
  next.excludeWallpaper = m_settings.excludeWallpaperFromRecording();
  QMutexLocker locker(&m_snapshot->mutex);
  m_snapshot->settings = next;
}

RecordingExclusionMaskingController::Settings RecordingExclusionSettings::current() const { return m_snapshot->read(); }

RecordingExclusionMaskingController::SettingsSource RecordingExclusionSettings::source() const {
  return [snapshot = m_snapshot] { return snapshot->read(); };
}
