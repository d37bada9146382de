#include "settings_window/cards/settings_parked_companions_store.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& parkedCardsLock() {
  static QMutex lock;
  return lock;
}

bool g_hasParkedCards = false;

}  // namespace

SettingsParkedCompanionsStore& SettingsParkedCompanionsStore::shared() {
  static auto* store = new SettingsParkedCompanionsStore;
  return *store;
}

void SettingsParkedCompanionsStore::setOpenCardIDs(const QList<SettingsPopoutCardID>& ids) {
  const bool changed = ids != m_openCardIDs;
  if (changed) m_openCardIDs = ids;
  {
    QMutexLocker locker(&parkedCardsLock());
    g_hasParkedCards = !ids.isEmpty();
  }
  if (changed) emit openCardIDsChanged(m_openCardIDs);
}

bool SettingsParkedCompanionsStore::hasParkedCards() {
  QMutexLocker locker(&parkedCardsLock());
  return g_hasParkedCards;
}
