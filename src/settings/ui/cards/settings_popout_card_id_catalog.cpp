#include "settings/ui/cards/settings_popout_card_id_catalog.h"

#include "settings/ui/cards/settings_popout_card_id.h"

SettingsPopoutCardIDCatalog& SettingsPopoutCardIDCatalog::shared() {
  static SettingsPopoutCardIDCatalog catalog;
  return catalog;
}

bool SettingsPopoutCardIDCatalog::isCardID(const QString& name) const {
  return SettingsPopoutCardIDs::fromRawValue(name).has_value();
}
