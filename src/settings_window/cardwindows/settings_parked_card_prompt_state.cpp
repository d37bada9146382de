#include "settings_window/cardwindows/settings_parked_card_prompt_state.h"

SettingsParkedCardPromptContent SettingsParkedCardPromptContent::popInConfirmation(const QString& cardTitle) {
  return {QStringLiteral("Pop this settings card back in?"),
          QStringLiteral("This will return \u201C") + cardTitle +
              QStringLiteral("\u201D to its settings slice. Cancel leaves it parked."),
          QStringLiteral("Pop In"), QStringLiteral("Cancel")};
}

SettingsParkedCardPromptContent SettingsParkedCardPromptContent::turnOffAskConfirmation() {
  return {QStringLiteral("Turn off ask before popping a card back in?"),
          QStringLiteral("Parked cards will pop back in without asking."), QStringLiteral("Turn Off"),
          QStringLiteral("Cancel")};
}

SettingsParkedCardPromptContent SettingsParkedCardPromptContent::pinnedNotice() {
  return {QStringLiteral("This card is pinned"), QStringLiteral("Unpin it first, then pop it in."),
          QStringLiteral("OK"), std::nullopt};
}

SettingsParkedCardPromptContent SettingsParkedCardPromptContent::popInAllConfirmation() {
  return {QStringLiteral("Pop In All parked settings cards?"),
          QStringLiteral("This will pop all parked settings cards back into their settings slice windows."),
          QStringLiteral("Pop In All"), QStringLiteral("Cancel")};
}
