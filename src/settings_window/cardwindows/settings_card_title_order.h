#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QList>

// The order the card windows list cards in: by title, as the user's language sorts, ignoring case.
namespace SettingsCardTitleOrder {
QList<SettingsPopoutCardID> sorted(QList<SettingsPopoutCardID> cards);
}
