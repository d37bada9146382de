#pragma once

#include "settings/store/appearance_settings.h"
#include "settings_window/cards/settings_popout_card_id.h"

// The store's test of "card:" quit-protection identifiers: a card name is one of the cards.
// Installed at start-up.
class SettingsPopoutCardIDCatalog final : public SettingsPopoutCardCatalog {
 public:
  static SettingsPopoutCardIDCatalog& shared() {
    static SettingsPopoutCardIDCatalog catalog;
    return catalog;
  }
  bool isCardID(const QString& name) const override { return SettingsPopoutCardIDs::fromRawValue(name).has_value(); }
};
