#pragma once

#include "settings/store/settings_card_windows.h"

#include <QString>
#include <functional>
#include <optional>

// The card action a settings card's header offers, by where the card is hosted: open it in its
// own window from the full settings window, park it from its docked slice window, nothing else.
enum class HeaderCardAction { none, popOut, park };

struct GroupBoxHeaderActions {
  QString title;
  std::optional<QString> popoutCardID;        // the group box's own card
  std::optional<QString> hostedPopoutCardID;  // the card of the hosting slice window
  SettingsCardPopoutHostMode hostMode = SettingsCardPopoutHostMode::fullSettings;
  // Asked only when there is a candidate card; no settings object means not eligible.
  std::function<bool(const QString& cardID)> isPopOutEligible;

  std::optional<QString> effectivePopoutCardID() const;
  HeaderCardAction cardAction() const;
  // Shows or parks the card through the installed card windows; nothing when none is installed.
  void performCardAction(const QString& cardID) const;
  QString cardActionAccessibilityLabel() const;
  QString cardActionHelp() const;
  QString cardActionAccessibilityHint() const;
};
