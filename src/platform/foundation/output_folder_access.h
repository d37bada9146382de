#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

class UserDefaults;

// Process-wide access to one output folder pair of the application: a custom folder and a
// preferred default folder, each reached through a folder bookmark stored in the user defaults.
// The recording and the web-capture output folders are two instances, told apart by their keys
// and log tag.
//
// There is no sandbox here and no folder of the home is private to the application: every path
// may be probed (the path tests keep their place for a desktop that adds such a rule). The path
// tests and the flags may be read from any thread; the rest runs on the main thread.
class OutputFolderAccess {
 public:
  struct Profile {
    QString tag;                          // begins every log line, e.g. "[QuilloraTCC:WebCapture] "
    QString bookmarkKey;                  // the custom folder's bookmark
    QString preferredDefaultBookmarkKey;  // the preferred default folder's bookmark
  };
  enum class Folder { custom, preferredDefault };

  explicit OutputFolderAccess(Profile profile);

  const Profile& profile() const { return m_profile; }

  // Paths are compared standardized; a folder and everything below it, never a sibling that
  // merely shares its first letters.
  bool isProtectedPath(const QString& path) const;
  bool isProbeSafePath(const QString& path) const;
  static bool isPathAtOrBelow(const QString& path, const QString& folder);
  static QString standardizedPath(const QString& path);
  // Looks the protected folders up again (each launch preparation; tests move the home).
  void refreshProtectedFolders();

  bool isAccessing(Folder folder) const;
  // The folder's path: the one whose access is held, or the plain path when no bookmark could
  // be used; none when not set.
  std::optional<QString> scopedPath(Folder folder) const;
  void setPlainPath(Folder folder, const std::optional<QString>& path);
  // Holds the folder as accessed (tests, and callers with their own bookmark rules).
  void setAccessed(Folder folder, const QString& path);

  // Resolves the bookmark; a stale one is made again and stored under the folder's key (a
  // failure there is silent). Takes the access when the folder can be used. `operation` names
  // the log lines ("beginAccess", "beginPreferredDefaultAccess").
  bool beginAccess(Folder folder, UserDefaults& defaults, const QByteArray& bookmark, const QString& operation);
  // Stops the held access once (logged once); the path stays.
  void stopAccessing(Folder folder, const QString& operation);

  // Whether the launch preparation has run in this process; the first call answers false.
  bool markAccessReady() { return m_accessReady.exchange(true); }
  bool isAccessReady() const { return m_accessReady.load(); }

  // The folder whose watch could not be opened; not tried again until it changes.
  std::optional<QString> failedWatchPath() const;
  void clearFailedWatchPath();
  // True when the path is new (and so worth a log line).
  bool noteWatchOpenFailure(const QString& path);

  // Tag, message and, when given, " path=" and the path.
  void log(const QString& message, const std::optional<QString>& path = std::nullopt) const;

  void resetForTesting();

 private:
  struct FolderState {
    std::optional<QString> path;
    bool accessing = false;
  };
  FolderState& stateOf(Folder folder) { return folder == Folder::custom ? m_custom : m_preferred; }
  const FolderState& stateOf(Folder folder) const { return folder == Folder::custom ? m_custom : m_preferred; }
  QStringList protectedFolders() const;

  Profile m_profile;
  mutable QMutex m_mutex;
  FolderState m_custom;
  FolderState m_preferred;
  std::optional<QString> m_failedWatchPath;
  std::atomic<bool> m_accessReady{false};
};
