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

// "🔵 Quit Blocked" while a colour-vision mode is on (the red siren reads as one of the colours
// those users confuse), else "🚨 Quit Blocked".
QString blockedTitle(const AppSettings& settings);
// The symbol drawn before the title (our own drawing, which needs no emoji font): a warning
// triangle, or a circle under the colour-vision modes.
QString blockedSymbol(const AppSettings& settings);
// "Auto-dismisses in 5s": the whole seconds of the duration, truncated toward zero.
QString autoDismissText(double seconds);

}  // namespace QuitDecision
