#pragma once

#include "settings/store/game_client_list.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct RunningApplication;

// What the game-client rules read of the system, injectable for tests. standard(): the stored
// list (decoded again only when its stored bytes change, so a change through the settings store
// is seen by the next check), the running applications of the window list, and /proc.
struct GameClientSystem {
  std::function<QList<UserRecognizedGameClientEntry>()> entries;
  std::function<QList<RunningApplication>()> runningApplications;
  std::function<qint32(qint32 pid)> parentProcessID;
  // One variable of a process's environment; none when it has none or cannot be read.
  std::function<std::optional<QString>(qint32 pid, const QString& name)> environmentValue;
  // The Categories= of the installed desktop entry of an application id; empty without one.
  std::function<QStringList(const QString& applicationID)> desktopCategories;

  static GameClientSystem standard();
};

// The rules that tell game clients apart: the built-in ones and the user's registered launchers
// and game windows. Any thread.
namespace GameClientRecognition {

void setSystem(const GameClientSystem& system);  // tests
GameClientSystem system();

// "com.ea.EALaunch", "com.ea.Origin", the prefixes "com.ea.", "com.toontownrewritten.",
// "com.piratesonline.", "com.tlopo.", or a registered entry's identifier. Exact, case-sensitive.
bool isKnownGameClientBundleID(const QString& bundleID);

// Whether a window of that owner matches a registered entry: by identifier, by owner name
// (ignoring case) or, for a launcher with child processes on, when the window's process is the
// launcher or descends from it within eight generations.
bool matchesUserRecognizedGameClient(const std::optional<QString>& bundleID, qint32 pid, const QString& ownerName);

// A game as Linux tells it: a process Steam started a game in (SteamAppId or SteamGameId in its
// environment, other than "0"), a window class "steam_app_<n>" (the identifier of a window whose
// class names no installed application), or an installed application of the Game category.
bool isLinuxGame(const std::optional<QString>& bundleID, qint32 pid);

// The running processes whose identifier is exactly bundleIdentifier, in workspace order.
QList<qint32> runningProcessIDs(const QString& bundleIdentifier);

// The identifier of the running application of pid; none when it runs no listed window.
std::optional<QString> bundleIDOfProcess(qint32 pid);

}  // namespace GameClientRecognition

// The identity under which a picked game window is registered.
struct GameClientWindowIdentity {
  std::optional<QString> bundleID;
  QString ownerName;
  std::optional<QString> label;

  // From the window server's description of that one window; none when the window is unknown
  // or has neither an owner name nor an identifier.
  static std::optional<GameClientWindowIdentity> resolve(quint32 windowID);
};
