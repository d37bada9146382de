#include "app/quit_protection/quit_decision.h"

#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <cmath>

namespace QuitDecision {

namespace {
const QString kSilentSettingsReason = QStringLiteral("A Settings window is open");
}

Answer decide(const QuitProtectionVerdict& verdict, bool quitProtectionEnabled,
              const std::function<void(const QString&)>& explain) {
  if (verdict.held && verdict.reason == kSilentSettingsReason) {
    qlog(QStringLiteral("🚫 Quit cancelled silently: settings window open"));
    return Answer::cancel;
  }
  if (verdict.held && quitProtectionEnabled) {
    if (!verdict.reason) return Answer::cancel;
    qlog(QStringLiteral("🚫 Quit blocked: ") + *verdict.reason);
    if (explain) explain(*verdict.reason);
    return Answer::cancel;
  }
  if (!quitProtectionEnabled) qlog(QStringLiteral("ℹ️ Quit protection disabled - allowing quit"));
  return Answer::terminateNow;
}

QString blockedTitle(const AppSettings&) { return QStringLiteral("Quit Blocked"); }

QString blockedSymbol(const AppSettings& settings) {
  const bool colourVision = settings.redGreenColorblindModeEnabled() || settings.blueYellowColorblindModeEnabled();
  return colourVision ? QStringLiteral("exclamationmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

QString autoDismissText(double seconds) {
  const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
  return QStringLiteral("Auto-dismisses in %1s").arg(qint64(whole));
}

}  // namespace QuitDecision
