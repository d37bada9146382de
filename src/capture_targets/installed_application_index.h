#pragma once

#include "platform/desktop/desktop_entries.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

// The installed applications' desktop entries, read once and kept, so that naming an application
// while a list is drawn reads no file. refresh() reads the folders again; the exclusion editors
// call it whenever they reload their candidates. Safe from any thread.
class InstalledApplicationIndex {
 public:
  static InstalledApplicationIndex& shared();

  // Reads $XDG_DATA_HOME/applications and the $XDG_DATA_DIRS folders afresh.
  void refresh();
  // The entry of a desktop-file id (the earlier folder wins; a Hidden one removes it). Reads the
  // folders the first time it is asked.
  std::optional<DesktopEntry> entry(const QString& id);
  // Every entry, in folder order.
  QList<DesktopEntry> entries();

 private:
  void ensureLoadedLocked();

  QMutex m_lock;
  bool m_loaded = false;
  QList<DesktopEntry> m_entries;
  QHash<QString, qsizetype> m_byID;
};
