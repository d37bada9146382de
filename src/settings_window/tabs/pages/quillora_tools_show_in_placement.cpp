#include "settings_window/tabs/pages/quillora_tools_show_in_placement.h"

#include "settings/store/app_settings.h"

namespace QuilloraToolsShowInPlacements {

namespace {
struct PlacementRow {
  QuilloraToolsShowInPlacement placement;
  const char* raw;
  const char* label;
};
constexpr PlacementRow kPlacementRows[] = {
    {QuilloraToolsShowInPlacement::hidden, "hidden", "Hidden"},
    {QuilloraToolsShowInPlacement::menuBar, "menuBar", "System Tray"},
    {QuilloraToolsShowInPlacement::toolkit, "toolkit", "Toolkit"},
    {QuilloraToolsShowInPlacement::menuBarAndToolkit, "menuBarAndToolkit", "System Tray and Toolkit"},
};
}  // namespace

const QList<QuilloraToolsShowInPlacement>& allCases() {
  static const QList<QuilloraToolsShowInPlacement> cases = [] {
    QList<QuilloraToolsShowInPlacement> all;
    for (const PlacementRow& row : kPlacementRows) all.append(row.placement);
    return all;
  }();
  return cases;
}

QString rawValue(QuilloraToolsShowInPlacement placement) {
  return QString::fromLatin1(kPlacementRows[int(placement)].raw);
}

std::optional<QuilloraToolsShowInPlacement> fromRawValue(const QString& raw) {
  for (const PlacementRow& row : kPlacementRows)
    if (raw == QLatin1String(row.raw)) return row.placement;
  return std::nullopt;
}

QString label(QuilloraToolsShowInPlacement placement) {
  return QString::fromLatin1(kPlacementRows[int(placement)].label);
}

QuilloraToolsShowInPlacement current(const AppSettings& settings) {
  if (!settings.quilloraToolsLauncherEnabled()) return QuilloraToolsShowInPlacement::hidden;
  const int number = (settings.showQuilloraToolsLauncherInFloatingToolkit() ? 2 : 0) +
                     (settings.showQuilloraToolsLauncherInMenuBar() ? 1 : 0);
  return kPlacementRows[number].placement;
}

void apply(AppSettings& settings, QuilloraToolsShowInPlacement placement) {
  if (placement == QuilloraToolsShowInPlacement::hidden) {
    if (settings.quilloraToolsLauncherEnabled()) settings.setQuilloraToolsLauncherEnabled(false);
    return;
  }
  const bool menuBar = placement != QuilloraToolsShowInPlacement::toolkit;
  const bool toolkit = placement != QuilloraToolsShowInPlacement::menuBar;
  if (settings.showQuilloraToolsLauncherInMenuBar() != menuBar) settings.setShowQuilloraToolsLauncherInMenuBar(menuBar);
  if (settings.showQuilloraToolsLauncherInFloatingToolkit() != toolkit)
    settings.setShowQuilloraToolsLauncherInFloatingToolkit(toolkit);
  if (!settings.quilloraToolsLauncherEnabled()) settings.setQuilloraToolsLauncherEnabled(true);
}

}  // namespace QuilloraToolsShowInPlacements
