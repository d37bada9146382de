#include "settings_window/tabs/pages/silent_settings_quit_window_allowlist.h"

#include "settings/store/unpublished_settings.h"
#include "settings_window/cards/settings_popout_card_id.h"
#include "settings_window/window/settings_tab_titles.h"
#include "support/backend/support_admin_session.h"

namespace SilentSettingsQuitAllowlistCatalog {

QList<SilentSettingsQuitAllowlistGroup> buildGroups(bool isAccountAdmin) {
  using Row = SilentSettingsQuitAllowlistRow;
  QList<SilentSettingsQuitAllowlistGroup> groups{
      {QStringLiteral("windows"),
       QStringLiteral("Windows"),
       {Row{QStringLiteral("settings"), QStringLiteral("Settings")},
        Row{QStringLiteral("settingsSections"), QStringLiteral("Settings Sections")},
        Row{QStringLiteral("settingsWindowStyle"), QStringLiteral("Settings Window & Menu")}}},
      {QStringLiteral("supportWindows"),
       QStringLiteral("Support"),
       {Row{QStringLiteral("support:account"), QStringLiteral("Sign in or Create Account")},
        Row{QStringLiteral("support:submitTicket"), QStringLiteral("Submit ticket")},
        Row{QStringLiteral("support:trackTicket"), QStringLiteral("Track ticket")},
        Row{QStringLiteral("support:liveChat"), QStringLiteral("Live Chat")},
        Row{QStringLiteral("support:vulnerability"), QStringLiteral("Vulnerability disclosure")},
        Row{QStringLiteral("support:admin"), QStringLiteral("Admin")}}},
  };
  // Tabs without cards (About) get no group.
  for (SettingsTab tab : SettingsTabTitles::allCases()) {
    SilentSettingsQuitAllowlistGroup group{settingsTabRawValue(tab), SettingsTabTitles::nativeTitle(tab), {}};
    if (tab == SettingsTab::hotkeys) group.title = QStringLiteral("Keyboard Shortcuts");
    for (SettingsPopoutCardID card : SettingsPopoutCardIDs::allCases()) {
      if (SettingsPopoutCardIDs::settingsTab(card) != tab) continue;
      QString title = SettingsPopoutCardIDs::title(card);
      if (card == SettingsPopoutCardID::supportGetHelp)
        title = isAccountAdmin ? QStringLiteral("Admin") : QStringLiteral("Get Help");
      group.rows.append({QStringLiteral("card:") + SettingsPopoutCardIDs::rawValue(card), title});
    }
    if (!group.rows.isEmpty()) groups.append(group);
  }
  return groups;
}

const QList<SilentSettingsQuitAllowlistGroup>& groups() {
  static const QList<SilentSettingsQuitAllowlistGroup> built = buildGroups(SupportAdminSession::cachedIsAccountAdmin());
  return built;
}

QStringList toggled(const QStringList& selected, const QString& persistedID, bool checked) {
  QStringList result = selected;
  if (checked) {
    if (!result.contains(persistedID)) result.append(persistedID);
  } else {
    result.removeAll(persistedID);
  }
  return result;
}

}  // namespace SilentSettingsQuitAllowlistCatalog
