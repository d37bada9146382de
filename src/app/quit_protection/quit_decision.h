#pragma once

#include "recording/manager/quit_protection_reasons.h"

#include <QString>
#include <functional>

class AppSettings;

// What a quit request gets: the answer to the desktop, and the explanation of a blocked quit.
namespace QuitDecision {

enum class Answer { terminateNow, cancel };

// The silent reason cancels without a word whatever quit protection holds; any other reason
// cancels and is explained through `explain` when quit protection is on; else the quit goes on.
Answer decide(const QuitProtectionVerdict& verdict, bool quitProtectionEnabled,
              const std::function<void(const QString& reason)>& explain);

// "Quit Blocked": the overlay's and the banner's title.
QString blockedTitle(const AppSettings& settings);
// The symbol drawn before the title (our own drawing, which needs no emoji font): a warning
// triangle, or a circle while a colour-vision mode is on (the warning shape is what those users
// are told apart by, not its colour).
QString blockedSymbol(const AppSettings& settings);
// "Auto-dismisses in 5s": the whole seconds of the duration, truncated toward zero.
QString autoDismissText(double seconds);

}  // namespace QuitDecision
