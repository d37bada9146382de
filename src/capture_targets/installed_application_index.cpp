#include "capture_targets/installed_application_index.h"

#include <QMutexLocker>

InstalledApplicationIndex& InstalledApplicationIndex::shared() {
  static InstalledApplicationIndex index;
  return index;
}

namespace {

QHash<QString, qsizetype> indexByID(const QList<DesktopEntry>& entries) {
  QHash<QString, qsizetype> byID;
  for (qsizetype i = 0; i < entries.size(); ++i) byID.insert(entries[i].id, i);
  return byID;
}

}  // namespace

void InstalledApplicationIndex::refresh() {
  // Read outside the lock: lookups keep answering from the old list meanwhile.
  QList<DesktopEntry> entries = DesktopEntries::all();
  QHash<QString, qsizetype> byID = indexByID(entries);
  QMutexLocker lock(&m_lock);
  m_entries = std::move(entries);
  m_byID = std::move(byID);
  m_loaded = true;
}

void InstalledApplicationIndex::ensureLoadedLocked() {
  if (m_loaded) return;
  m_entries = DesktopEntries::all();
  m_byID = indexByID(m_entries);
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
