#include "diagnostics/capture_run_settings.h"

#include "platform/foundation/standard_folders.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFileInfo>

namespace {
CaptureRunSettings* g_installed = nullptr;
}

CaptureRunSettings& CaptureRunSettings::current() {
  if (g_installed) return *g_installed;
  static UserDefaultsCaptureRunSettings fallback(UserDefaults::standard());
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
  return m_defaults.boolOr(QStringLiteral("RecordMicrophone"), recordingEngine() == QLatin1String("sc"));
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
