#pragma once

#include "platform/desktop/autostart_entries.h"

#include <QObject>
#include <functional>

class UserDefaults;

// Keeps "LaunchAtLogin" in step with our autostart entry. Nothing in the interface switches
// log-in launch on or off: the preference follows the entry, which is written only when an
// older Quillora autostart entry is found without ours.
class LoginLaunchManager : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY isEnabledChanged)
 public:
  static const QString preferenceKey;  // "LaunchAtLogin"

  // program: what the entry starts (the AppImage when run from one, else this executable).
  LoginLaunchManager(UserDefaults& defaults, AutostartEntries entries, QString program, QObject* parent = nullptr);
  // Created (and synced) at first use.
  static LoginLaunchManager& shared();
  static QString runningProgram();

  bool isEnabled() const { return m_isEnabled; }
  // Reads the stored preference (absent or not a Bool: true), then syncs.
  void loadPreference();
  void syncWithSystem();
  bool hasLegacyLoginItem() const;
  void enableLoginLaunch();
  // For the uninstaller: our entry goes; the preference is left as it is.
  void removeLoginLaunchArtifacts();
  void removeLegacyLoginItemIfPresent();

 signals:
  void isEnabledChanged(bool enabled);

 private:
  void setEnabled(bool enabled);

  UserDefaults& m_defaults;
  AutostartEntries m_entries;
  QString m_program;
  bool m_isEnabled = false;
};
