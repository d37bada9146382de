#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QList>
#include <QString>

class AppSettings;
struct HotkeySettings;

// What the Hot Keys tab places, decided from the settings alone.
namespace HotkeysTabLayout {

// The six hot-key cards in the tab's order, each with the scroll identity the tab gives it.
const QList<SettingsPopoutCardID>& cardOrder();
QString cardScrollID(SettingsPopoutCardID card);
// The cards the settings show, in order: the multi-display card only with several displays, the
// recording card only while screen recording is on, the camera card only for an engine that
// records the camera over a screen target.
QList<SettingsPopoutCardID> shownCards(const HotkeySettings& settings);

// The hot-key settings the tab, its search and the manager read: live from the settings object,
// with the parked-cards flag of the parked settings cards.
HotkeySettings settingsFor(AppSettings& settings);

}  // namespace HotkeysTabLayout
