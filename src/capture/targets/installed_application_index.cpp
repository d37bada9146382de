#include "capture/targets/installed_application_index.h"

#include <QMutexLocker>

InstalledApplicationIndex& InstalledApplicationIndex::shared() {
  static InstalledApplicationIndex index;
  return index;
}

void InstalledApplicationIndex::refresh() {
  QList<DesktopEntry> entries = DesktopEntries::all();
  QHash<QString, qsizetype> byID;
  for (qsizetype i = 0; i < entries.size(); ++i) byID.insert(entries[i].id, i);
  QMutexLocker lock(&m_lock);
  m_entries = std::move(entries);
  m_byID = std::move(byID);
  m_loaded = true;
}

void InstalledApplicationIndex::ensureLoadedLocked() {
  if (m_loaded) return;
  m_entries = DesktopEntries::all();
  for (qsizetype i = 0; i < m_entries.size(); ++i) m_byID.insert(m_entries[i].id, i);
  m_loaded = true;
}

std::optional<DesktopEntry> InstalledApplicationIndex::entry(const QString& id) {
  QMutexLocker lock(&m_lock);
  ensureLoadedLocked();
  const auto found = m_byID.constFind(id);
  if (found == m_byID.constEnd()) return std::nullopt;
  return m_entries.at(found.value());
}

QList<DesktopEntry> InstalledApplicationIndex::entries() {
  QMutexLocker lock(&m_lock);
  ensureLoadedLocked();
  return m_entries;
}
