#pragma once

#include "settings/ui/cards/settings_popout_card_id.h"

// The parked settings cards. The hot-key, menu and guide code read hasParkedCards() from any
// thread without observing the list; the parked panels report every change of their list.
class SettingsParkedCompanionsStore {
 public:
  static bool hasParkedCards();
  // The parked panels call this after every change (also when the list stayed the same).
  static void noteOpenCardIDs(const QList<SettingsPopoutCardID>& openCardIDs);
};
