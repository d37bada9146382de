#pragma once

#include "settings/store/appearance_settings.h"

// The store's test of "card:" quit-protection identifiers: a card name is one of the cards.
// Installed at start-up.
class SettingsPopoutCardIDCatalog final : public SettingsPopoutCardCatalog {
 public:
  static SettingsPopoutCardIDCatalog& shared();
  bool isCardID(const QString& name) const override;
};
