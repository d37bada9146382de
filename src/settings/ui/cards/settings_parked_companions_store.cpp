#include "settings/ui/cards/settings_parked_companions_store.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& parkedCardsLock() {
  static QMutex lock;
  return lock;
}

bool g_hasParkedCards = false;

}  // namespace

bool SettingsParkedCompanionsStore::hasParkedCards() {
  QMutexLocker locker(&parkedCardsLock());
  return g_hasParkedCards;
}

void SettingsParkedCompanionsStore::noteOpenCardIDs(const QList<SettingsPopoutCardID>& openCardIDs) {
  QMutexLocker locker(&parkedCardsLock());
  g_hasParkedCards = !openCardIDs.isEmpty();
}
