#pragma once

#include "capture_targets/app_info.h"
#include "platform/desktop/running_applications.h"

#include <QList>
#include <QString>
#include <optional>

class AppSettings;

// Choosing a game's launcher: from the applications running now, or from an application entry
// (a .desktop file) on disk; and naming a registered launcher in the settings list.
namespace LauncherPickers {

struct RunningLauncher {
  AppInfo info;
  bool isSystemApp = false;  // hidden while "Hide system apps" is on
};

// The running applications that can be launchers: those with an identifier, not ourselves and
// not accessory ones (every window skips the taskbar), sorted by name without regard to case.
// Reads /proc and the desktop entries: off the interface thread.
QList<RunningLauncher> runningLaunchers(const QList<RunningApplication>& running);
// The same over the window server's current list. Off the interface thread.
QList<RunningLauncher> readRunningLaunchers();

// The search (trimmed, case-insensitive, on name or identifier) and the system-apps rule.
QList<RunningLauncher> filteredLaunchers(const QList<RunningLauncher>& launchers, const QString& searchText,
                                         bool hideSystemApps);

// A system application: its executable lies under /usr/libexec or a /usr/lib* folder, or its
// entry says NoDisplay=true.
bool isSystemExecutable(const QString& executablePath);

// The registered list holds a launcher with exactly this identifier.
bool isAlreadyAdded(const AppSettings& settings, const QString& bundleID);

// One application entry file, read (never run).
struct LauncherEntryFile {
  QString id;
  QString type;
  QString name;
  QString icon;
  bool noDisplay = false;
};
// Reads the [Desktop Entry] group of `path`; none when it is not a readable entry file. The id
// is the desktop-file id: the path below an applications folder with "/" as "-", else the file
// name, without ".desktop".
std::optional<LauncherEntryFile> readEntryFile(const QString& path);
// Registers the launcher of an entry file chosen by the user; only Type=Application counts.
// True when the file named an application (whether or not it was already registered).
bool registerLauncherFile(AppSettings& settings, const QString& path);

// What the settings list shows of a registered launcher: the running application, else its
// installed entry's Name and Icon, else the identifier with no icon. `running` is the last list
// read off the interface thread (rememberRunningApplications); the entry is read from disk.
AppInfo appInfo(const QString& bundleID);
AppInfo appInfo(const QString& bundleID, const QList<RunningApplication>& running);
void rememberRunningApplications(const QList<RunningApplication>& running);

}  // namespace LauncherPickers
