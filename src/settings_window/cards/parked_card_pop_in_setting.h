#pragma once

#include "platform/foundation/service_slot.h"

#include <functional>

class AppSettings;
class QWidget;

// The prompt that asks before "Ask before popping a card back in" is turned off. The card
// windows install their modeless prompt at start-up; it runs `onConfirm` only when the user
// confirms, and never when the prompt is cancelled, closed or replaced.
class ParkedCardTurnOffAskPrompt : public ServiceSlot<ParkedCardTurnOffAskPrompt> {
 public:
  virtual ~ParkedCardTurnOffAskPrompt() = default;
  virtual void showTurnOffAskConfirmation(QWidget* anchorWindow, std::function<void()> onConfirm) = 0;
};

// The settings cards' confirmation-aware setter of "Ask before popping a card back in".
// True is stored at once. False does nothing while the setting is already off; while it is on it
// asks "Turn off ask before popping a card back in?" centred on `anchorWindow` (may be null), and
// only "Turn Off" stores false ("Cancel", Escape and closing keep it on). Without the installed
// prompt the question is an ordinary alert.
void setAskBeforePoppingParkedCardIn(AppSettings& settings, bool value, QWidget* anchorWindow = nullptr);
