#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The desktop's log-in autostart folder ($XDG_CONFIG_HOME/autostart): our own entry,
// "quillora.desktop", and older entries an earlier installation left under another name.
class AutostartEntries {
 public:
  // folder empty: $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset).
  explicit AutostartEntries(QString folder = {});

  QString folder() const { return m_folder; }
  QString ourEntryPath() const;
  // Our entry is there and not Hidden=true (the desktop's way to switch an entry off).
  bool hasOurEntry() const;
  // Other entries whose Name contains `nameFragment` (case as written), not hidden.
  QStringList otherEntriesNamed(const QString& nameFragment) const;

  // The entry that starts `program` at log-in, its path quoted as desktop files
  // require. None for a path holding a line break (it would end the key).
  static std::optional<QString> entryText(const QString& program);
  // Writes our entry atomically, creating the folder; false with the reason otherwise.
  bool writeOurEntry(const QString& program, QString* error) const;
  // Removes our entry when present; false with the reason when it stays.
  bool removeOurEntry(QString* error) const;
  // Removes the given entry files; the paths that could not be removed.
  static QStringList removeEntries(const QStringList& paths);

 private:
  QString m_folder;
};
