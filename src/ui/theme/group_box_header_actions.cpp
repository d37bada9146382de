#include "ui/theme/group_box_header_actions.h"

#include <QCoreApplication>

using HostMode = SettingsCardPopoutHostMode;

std::optional<QString> GroupBoxHeaderActions::effectivePopoutCardID() const {
  const std::optional<QString> candidate = popoutCardID ? popoutCardID : hostedPopoutCardID;
  if (!candidate) return std::nullopt;
  const bool eligible = isPopOutEligible && isPopOutEligible(*candidate);
  switch (hostMode) {
    case HostMode::sliceUndocked:
    case HostMode::undockedCompanion: return std::nullopt;
    case HostMode::sliceDocked: return candidate;  // parking needs no eligibility
    case HostMode::fullSettings: return eligible ? candidate : std::nullopt;
  }
  return std::nullopt;
}

HeaderCardAction GroupBoxHeaderActions::cardAction() const {
  if (!effectivePopoutCardID()) return HeaderCardAction::none;
  switch (hostMode) {
    case HostMode::fullSettings: return HeaderCardAction::popOut;
    case HostMode::sliceDocked: return HeaderCardAction::park;
    default: return HeaderCardAction::none;
  }
}

void GroupBoxHeaderActions::performCardAction(const QString& cardID) const {
  SettingsCardWindows* windows = SettingsCardWindows::installed();
  if (!windows) return;
  if (hostMode == HostMode::fullSettings) windows->showCard(cardID);
  else if (hostMode == HostMode::sliceDocked) windows->parkCard(cardID);
}

QString GroupBoxHeaderActions::cardActionAccessibilityLabel() const {
  if (hostMode == HostMode::sliceDocked)
    return QCoreApplication::translate("ModernGroupBox", "Park %1 on the display").arg(title);
  return QCoreApplication::translate("ModernGroupBox", "Open %1 in separate window").arg(title);
}

QString GroupBoxHeaderActions::cardActionHelp() const {
  if (hostMode == HostMode::sliceDocked) return QCoreApplication::translate("ModernGroupBox", "Park this card on the display");
  return QCoreApplication::translate("ModernGroupBox", "Open in separate window");
}

QString GroupBoxHeaderActions::cardActionAccessibilityHint() const {
  if (hostMode == HostMode::sliceDocked)
    return QCoreApplication::translate("ModernGroupBox",
                                       "Shows this settings card in a movable window without slice chrome.");
  return QCoreApplication::translate("ModernGroupBox", "Opens this settings section in its own window.");
}
