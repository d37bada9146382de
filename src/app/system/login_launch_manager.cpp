#include "app/system/login_launch_manager.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

#include <QCoreApplication>
#include <QFileInfo>

const QString LoginLaunchManager::preferenceKey = QStringLiteral("LaunchAtLogin");

namespace {
const QString kLegacyNameFragment = QStringLiteral("Quillora");
}

LoginLaunchManager::LoginLaunchManager(UserDefaults& defaults, AutostartEntries entries, QString program, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_entries(std::move(entries)), m_program(std::move(program)) {
  loadPreference();
}

LoginLaunchManager& LoginLaunchManager::shared() {
  static LoginLaunchManager* manager =
      new LoginLaunchManager(UserDefaults::standard(), AutostartEntries(), runningProgram(), QCoreApplication::instance());
  return *manager;
}

QString LoginLaunchManager::runningProgram() {
  // An AppImage runs from a temporary mount; the log-in entry must start the image itself.
  const QString image = qEnvironmentVariable("APPIMAGE");
  if (!image.isEmpty() && QFileInfo(image).isFile()) return image;
  return QCoreApplication::applicationFilePath();
}

void LoginLaunchManager::setEnabled(bool enabled) {
  if (m_isEnabled == enabled) return;
  m_isEnabled = enabled;
  emit isEnabledChanged(enabled);
}

void LoginLaunchManager::loadPreference() {
  setEnabled(m_defaults.boolValue(preferenceKey).value_or(true));
  syncWithSystem();
}

void LoginLaunchManager::syncWithSystem() {
  const bool entryExists = m_entries.hasOurEntry();
  if (hasLegacyLoginItem() && !entryExists) {
    setEnabled(true);
    m_defaults.set(preferenceKey, true);
    enableLoginLaunch();
    qlog(QStringLiteral("✅ Synced with system login items - enabled login launch"));
    return;
  }
  if (entryExists == m_isEnabled) return;
  setEnabled(entryExists);
  m_defaults.set(preferenceKey, entryExists);
  qlog(QStringLiteral("Synced login launch setting: ") + (entryExists ? QStringLiteral("Enabled") : QStringLiteral("Disabled")));
}

bool LoginLaunchManager::hasLegacyLoginItem() const { return !m_entries.otherEntriesNamed(kLegacyNameFragment).isEmpty(); }

void LoginLaunchManager::enableLoginLaunch() {
  QString error;
  if (!m_entries.writeOurEntry(m_program, &error)) {
    qlog(QStringLiteral("❌ Failed to enable login launch: ") + error);
    return;
  }
  qlog(QStringLiteral("✅ Login launch enabled for Quillora"));
}

void LoginLaunchManager::removeLoginLaunchArtifacts() {
  QString error;
  if (!m_entries.removeOurEntry(&error)) qlog(QStringLiteral("❌ Failed to remove Launch Agent plist: ") + error);
  qlog(QStringLiteral("✅ Login launch artifacts removed for Quillora"));
}

void LoginLaunchManager::removeLegacyLoginItemIfPresent() {
  const QStringList legacy = m_entries.otherEntriesNamed(kLegacyNameFragment);
  if (legacy.isEmpty()) return;
  const QStringList kept = AutostartEntries::removeEntries(legacy);
  if (!kept.isEmpty()) {
    qlog(QStringLiteral("⚠️ removeLegacyLoginItemIfPresent failed: could not remove ") + kept.join(QStringLiteral(", ")));
    return;
  }
  qlog(QStringLiteral("✅ Removed Quillora from legacy login items when present"));
}
