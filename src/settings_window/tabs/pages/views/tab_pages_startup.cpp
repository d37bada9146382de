#include "settings_window/tabs/pages/views/tab_pages_startup.h"

#include "history/log_manager.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/cardwindows/views/settings_card_slice_windows.h"
#include "settings_window/tabs/pages/views/tab_pages.h"
#include "settings_window/tabs/pages/views/tab_pages_cards.h"
#include "settings_window/window/settings_window_view.h"
#include "history/web_capture_history_store.h"

namespace TabPagesStartup {

void install(AppSettings& settings, RecordingManager& recording, NotificationCenter& center,
             SettingsCardSliceWindows& cardWindows, AboutUninstallSection::UninstallOperation uninstall) {
  AboutUninstallSection::setUninstallOperation(std::move(uninstall));
  AppSettings* s = &settings;
  RecordingManager* m = &recording;
  NotificationCenter* c = &center;
  using ID = SettingsPopoutCardID;
  cardWindows.registerCard(ID::fileFormat, [s] { return new SettingsPopoutFileFormatCard(*s); });
  cardWindows.registerCard(ID::recordingsAndScreenshots, [s] { return new SettingsPopoutRecordingsAndScreenshotsCard(*s); });
  cardWindows.registerCard(ID::recentCaptures, [s] {
    return new SettingsPopoutRecentCapturesCard(*s, LogManager::shared(), WebCaptureHistoryStore::installed());
  });
  cardWindows.registerCard(ID::interfaceTheme, [s] { return new SettingsPopoutInterfaceThemeCard(*s); });
  cardWindows.registerCard(ID::inAppBrowserTheme, [s] { return new SettingsPopoutInAppBrowserThemeCard(*s); });
  cardWindows.registerCard(ID::colorVision, [s] { return TabPagesCards::makeColorVisionCard(*s); });
  cardWindows.registerCard(ID::menuBarIcon, [s] { return new SettingsPopoutMenuBarIconCard(*s); });
  cardWindows.registerCard(ID::windowHighlight, [s] { return new SettingsPopoutWindowHighlightCard(*s); });
  cardWindows.registerCard(ID::appBehaviorAndNotifications, [s, c] {
    return new SettingsPopoutAppBehaviorAndNotificationsCard(*s, s->defaults(), *c);
  });
  cardWindows.registerCard(ID::quitProtection, [s, m] { return TabPagesCards::makeQuitProtectionCard(*s, *m); });
  cardWindows.registerCard(ID::removeQuillora, [] { return TabPagesCards::makeRemoveQuilloraCard(); });
  cardWindows.registerCard(ID::supportOpenSourceLicenses, [] { return TabPagesCards::makeOpenSourceLicensesCard(); });
  for (ID tool : {ID::toolMagnifier, ID::toolMediaStudio, ID::toolTextToSpeech})
    cardWindows.registerCard(tool, [tool, s] { return TabPagesCards::makeToolCard(tool, *s); });

  // Other tabs keep whatever page the factory installed before gives them.
  SettingsWindowView::TabContentFactory previous = SettingsWindowView::tabContentFactory();
  SettingsWindowView::setTabContentFactory([m, c, previous](SettingsTab tab, AppSettings& tabSettings) -> QWidget* {
    switch (tab) {
      case SettingsTab::screenshots: return new ScreenshotsTabView(tabSettings);
      case SettingsTab::saveLocation:
        return new SaveLocationTabView(tabSettings, LogManager::shared(), WebCaptureHistoryStore::installed());
      case SettingsTab::appearance: return new AppearanceTabView(tabSettings);
      case SettingsTab::notifications: return new NotificationsTabView(tabSettings, *m, tabSettings.defaults(), *c);
      case SettingsTab::support:
        if (QWidget* page = previous ? previous(tab, tabSettings) : nullptr) return page;
        return new SupportTabCardsView(tabSettings);
      default: return previous ? previous(tab, tabSettings) : nullptr;
    }
  });
}

}  // namespace TabPagesStartup
