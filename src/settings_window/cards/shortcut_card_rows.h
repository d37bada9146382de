#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class AppSettings;
class HotkeyManager;

// One row of a shortcut card: what CustomHotkeyRow is built from.
struct ShortcutCardRow {
  QString title;
  QString description;
  QString action;
  QString icon;
  bool showInfo = false;
  QString infoText;
};

// The six shortcut cards: which exists under the current settings, what replaces it in a window
// of its own, its notice and its rows. Read afresh each time a card is drawn.
namespace ShortcutCardRows {

// The six card ids in the order the Hot Keys tab shows them.
const QList<SettingsPopoutCardID>& cards();
bool isShortcutCard(SettingsPopoutCardID card);

struct Frame {
  QString title;
  QString symbol;
  QColor color;  // before the colour-vision adjustment
};
Frame frame(SettingsPopoutCardID card);

struct Availability {
  bool available = true;
  // Shown in a slice window or parked panel in place of an unavailable card; empty: nothing.
  QString message;
};
Availability availability(SettingsPopoutCardID card, const AppSettings& settings);

// The information notice that opens the card while notes are shown.
std::optional<QString> notice(SettingsPopoutCardID card, const AppSettings& settings);

// hasParkedCards: whether "Open Parked Settings Cards" belongs on the general card.
QList<ShortcutCardRow> rows(SettingsPopoutCardID card, const AppSettings& settings, const HotkeyManager& hotkeys,
                            bool hasParkedCards);

// "One window (…) or up to 10 with … on the same shortcut".
QString windowDescription(const HotkeyManager& hotkeys);
QString archiveDescription(const HotkeyManager& hotkeys);

}  // namespace ShortcutCardRows
