#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Installed applications as the freedesktop desktop-entry files describe them. An application's
// identifier is its desktop-file id ("org.gnome.Nautilus" for org.gnome.Nautilus.desktop).
struct DesktopEntry {
  QString id;              // without ".desktop"
  QString name;            // Name= (the unlocalised one)
  QStringList categories;  // Categories=, split at ';'
  QString startupWMClass;  // StartupWMClass=
  QString icon;            // Icon= (a theme icon name or an absolute path)
  QString type;            // Type= ("Application", "Link", "Directory")
  bool noDisplay = false;  // NoDisplay=true: installed but not meant for menus (portals, agents)
  QString exec;            // Exec=, with the string escapes (\s, \\, ...) undone
  QString tryExec;         // TryExec=
  bool terminal = false;   // Terminal=true: runs in a terminal
  QStringList mimeTypes;   // MimeType=, split at ';'
  QHash<QString, QString> localizedNames;  // Name[<locale>]=, by locale

  // The name for the user's locale (Name[lang_COUNTRY@MODIFIER], [lang_COUNTRY], [lang@MODIFIER],
  // [lang], as desktop files match them), else Name.
  QString displayName() const;
  QString displayName(const QString& localeName) const;
};

namespace DesktopEntries {

// $XDG_DATA_HOME/applications, then <each of $XDG_DATA_DIRS>/applications ("/usr/local/share"
// and "/usr/share" when unset), read at call time; earlier folders win.
QStringList applicationFolders();

// The entry of a desktop-file id (".desktop" may be given). None when no folder has it, when the
// first one found is Hidden (which removes the application), or when the id could name a path.
std::optional<DesktopEntry> find(const QString& id);

// Every visible entry of every folder, each id once (the earlier folder wins).
QList<DesktopEntry> all();

// The entry of an application that names its windows' WM_CLASS `windowClass`: the entry whose id
// is the class (as given, then in lower case), else the one whose StartupWMClass is the class.
// `entries` is a list from all() for callers that look up many classes at once.
std::optional<DesktopEntry> forWindowClass(const QString& windowClass, const QList<DesktopEntry>* entries = nullptr);

// Reads the [Desktop Entry] group of a file's contents. None for a Hidden entry.
std::optional<DesktopEntry> parse(const QByteArray& contents, const QString& id);

// The program and arguments the entry's Exec= asks for to open `url`, as the desktop-entry
// specification reads them: quoted arguments, %f/%F the local path, %u/%U the URL, %c the name,
// %i "--icon" and the icon, %% a percent sign, the deprecated codes dropped. The program is
// looked up on PATH when it is not absolute. None when Exec= is empty or cannot be read, or the
// program (or TryExec=) cannot be found.
std::optional<QStringList> commandLine(const DesktopEntry& entry, const QUrl& url);

}  // namespace DesktopEntries

namespace ProcessEnvironment {

// The names of a process's environment variables (/proc/<pid>/environ); empty when it cannot
// be read (another user's process, a process that is gone).
QStringList variableNames(qint64 pid);
// One variable's value; none when the process does not have it or cannot be read.
std::optional<QString> value(qint64 pid, const QString& name);

}  // namespace ProcessEnvironment
