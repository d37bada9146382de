#include "settings_window/support_cards/support_cards_startup.h"

#include "settings/store/unpublished_settings.h"
#include "settings_window/window/settings_window_view.h"
#include "settings_window/support_cards/support_get_help_cards.h"
#include "settings_window/support_cards/support_preferences_card.h"
#include "settings_window/support_cards/support_settings_cards.h"
#include "settings_window/support_cards/support_tab_view.h"
#include "settings_window/support_cards/support_updates_card.h"
#include "support/views/support_card_views.h"

namespace SupportCardsStartup {

void install() {
  using Card = SupportCardViews::Card;
  using Env = SupportCardsEnvironment;
  // The environment is made on first use, when a card or the tab is first shown.
  SupportCardViews::setFactory(Card::application, [] { return new SupportApplicationCard(Env::current()); });
  SupportCardViews::setFactory(Card::updates, [] { return new SupportUpdatesCard(Env::current()); });
  SupportCardViews::setFactory(Card::getHelp, [] { return new SupportGetHelpCard(Env::current()); });
  SupportCardViews::setFactory(Card::adminPortal, [] { return new SupportAdminPortalCard(Env::current()); });
  SupportCardViews::setFactory(Card::diagnostics, [] { return new SupportDiagnosticsCard(Env::current()); });
  SupportCardViews::setFactory(Card::preferences, [] { return new SupportPreferencesCard(Env::current()); });
  SupportCardViews::setFactory(Card::factoryDefaults, [] { return new SupportFactoryDefaultsCard(Env::current()); });
  SupportCardViews::setFactory(Card::legal, [] { return new SupportLegalCard(Env::current()); });

  // Other tabs keep whatever page the factory installed before gives them.
  SettingsWindowView::TabContentFactory previous = SettingsWindowView::tabContentFactory();
  SettingsWindowView::setTabContentFactory([previous](SettingsTab tab, AppSettings& tabSettings) -> QWidget* {
    if (tab == SettingsTab::support) return new SupportTabView(Env::current());
    return previous ? previous(tab, tabSettings) : nullptr;
  });
}

}  // namespace SupportCardsStartup
