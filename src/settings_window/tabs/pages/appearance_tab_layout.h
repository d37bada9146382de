#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QList>

class AppSettings;

// Which appearance cards the Appearance tab shows under the current settings, in their fixed
// order: Interface Theme always; Color Vision under themes with colour-vision support; the
// browser theme while either in-app browser may reach the network; icon and highlight colours
// (together) under every theme but Essential.
namespace AppearanceTabLayout {
QList<SettingsPopoutCardID> shownCards(const AppSettings& settings);
}  // namespace AppearanceTabLayout
