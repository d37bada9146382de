#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

// What the Settings Sections hub lists under Settings Slices. Until the hub has items of its
// own, a slice is a card that may pop out, grouped as the hub's sections.
namespace SettingsSectionsHubItem {

inline QList<SettingsPopoutCardSection> sliceGroups(const AppSettings& settings) {
  return SettingsPopoutCardIDs::sections(settings);
}

}  // namespace SettingsSectionsHubItem
