#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QList>
#include <QObject>

// The settings cards parked as panels of their own, by title (case-insensitive), in memory only:
// empty at every launch. The parked panels are its only writer. Menus, hot keys and windows
// observe the list on the main thread; the hot-key registration, the guide and the menus read
// hasParkedCards() from any thread without observing it.
class SettingsParkedCompanionsStore : public QObject {
  Q_OBJECT
 public:
  static SettingsParkedCompanionsStore& shared();
  explicit SettingsParkedCompanionsStore(QObject* parent = nullptr) : QObject(parent) {}

  const QList<SettingsPopoutCardID>& openCardIDs() const { return m_openCardIDs; }
  // A different list is taken and announced; an equal one announces nothing. The flag follows
  // the list on every call.
  void setOpenCardIDs(const QList<SettingsPopoutCardID>& ids);

  // Whether any card is parked, under the store's lock (one flag for the process).
  static bool hasParkedCards();

 signals:
  void openCardIDsChanged(const QList<SettingsPopoutCardID>& ids);

 private:
  QList<SettingsPopoutCardID> m_openCardIDs;
};
