#pragma once

// User-recognised game clients: a game launcher recognised by its bundle identifier (on Linux
// the desktop-file id, else the WM_CLASS), or a game window recognised by the name of the
// application that owns it. The list is the setting userRecognizedGameClients, stored as a JSON
// array under "UserRecognizedGameClients"; the capture target catalogue reads it to recognise
// games.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class AppSettings;
class UserDefaults;

enum class UserRecognizedGameClientRole { launcher, gameWindow };

struct UserRecognizedGameClientEntry {
  QString id;  // UUID, upper case
  std::optional<QString> bundleID;
  QString ownerName;
  std::optional<QString> label;
  bool enableChildProcesses = false;
  UserRecognizedGameClientRole role = UserRecognizedGameClientRole::launcher;

  bool operator==(const UserRecognizedGameClientEntry&) const = default;

  // JSON array with the members "id", "bundleID", "ownerName", "label", "enableChildProcesses"
  // and "role" ("launcher" or "gameWindow"); absent optionals are left out.
  static QByteArray encodeAll(const QList<UserRecognizedGameClientEntry>& entries);
  // Entry by entry: an element that cannot be read (no id or owner name, a value of the wrong
  // type, a role other than the two) is left out with one log line, the others are kept. Absent
  // "enableChildProcesses" reads as true, absent "role" as launcher; the owner name and bundle
  // identifier are trimmed, a blank identifier reads as none. Data that is no JSON array at all
  // gives the empty list, also logged.
  static QList<UserRecognizedGameClientEntry> decodeAll(const QByteArray& data);

  // The stored list. When nothing is stored under "UserRecognizedGameClients" and the older
  // "UserRecognizedGameBundleIDs" holds identifiers, each becomes a launcher entry (trimmed; a
  // blank one without identifier), the list is stored and the older key removed. A stored value
  // that cannot be read is left as it is.
  static QList<UserRecognizedGameClientEntry> loadAll(UserDefaults& defaults);
  static void saveAll(UserDefaults& defaults, const QList<UserRecognizedGameClientEntry>& entries);

  // The label, else the owner name, else the bundle identifier, else "Game client".
  QString displayName() const;
  // The non-empty bundle identifiers of the entries, whatever their role.
  static QSet<QString> bundleIDSet(const QList<UserRecognizedGameClientEntry>& entries);
};

QList<UserRecognizedGameClientEntry> userRecognizedGameClients(const AppSettings& settings);
// Assigns the whole list: stored, then "UserRecognizedGameClientsChanged" and
// "AppSettingsChanged" are posted.
void setUserRecognizedGameClients(AppSettings& settings, const QList<UserRecognizedGameClientEntry>& entries);

// Adds a launcher for the trimmed identifier unless it is empty or any entry already carries it.
void addUserRecognizedGameLauncher(AppSettings& settings, const QString& bundleID);
// Adds a game window for the trimmed owner name and identifier (empty: none) unless both are
// empty or a game window with that owner (ignoring case) and the same identifier exists.
void addUserRecognizedGameClient(AppSettings& settings, const std::optional<QString>& bundleID,
                                 const QString& ownerName, const std::optional<QString>& label);
// Removes every entry with that id; the list is stored and announced even when none matched.
void removeUserRecognizedGameClient(AppSettings& settings, const QString& id);
