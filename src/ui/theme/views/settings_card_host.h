#pragma once

#include "settings/store/settings_card_windows.h"

#include <QString>
#include <optional>

class QWidget;

// What a card window tells the card views it hosts, as properties on its content widget: the
// host mode (absent: the full settings window) and, for slice windows, the card they show.
namespace SettingsCardHost {
void setHostMode(QWidget* content, SettingsCardPopoutHostMode mode);
void setHostedCardID(QWidget* content, const std::optional<QString>& cardID);
// The nearest setting at or above `widget`.
SettingsCardPopoutHostMode hostMode(const QWidget* widget);
std::optional<QString> hostedCardID(const QWidget* widget);
}  // namespace SettingsCardHost
