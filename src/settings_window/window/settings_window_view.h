#pragma once

#include "platform/foundation/notification_center.h"
#include "settings/store/setting_enums.h"
#include "settings_window/window/quillora_settings_window_shell_metrics.h"
#include "settings_window/window/views/settings_window_title_bar_tab_bars.h"
#include "ui/theme/quillora_ui_theme_definition.h"

#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppSettings;
class QPainter;
struct ThemeContext;
class QStackedWidget;
class QTabBar;
class Scheduler;
class SettingsWindowInWindowTabStrip;
enum class SettingsTab : quint8;

// The settings window's root view. It decides which tab is selected and shown, how a tab is
// selected from outside ("QuilloraSelectSettingsTab") and how a change is remembered and
// announced ("QuilloraSettingsTabChanged", once, 0.1 s after the last change of a burst); which
// tab container the tab-bar style asks for (a tab bar over pages, the in-window strip, or the
// bare page under the title-bar tab bars, rebuilt whenever the style changes, keeping the tab);
// and it draws the shell of the frame style and the backdrop behind it. Its toolbar (the title
// bar's row) is taken in by the window that hosts it.
class SettingsWindowView : public QWidget {
  Q_OBJECT
 public:
  // Builds a tab's page. Subsystems that own the tabs install theirs; until then each tab gets
  // an empty page named by the tab's raw value.
  using TabContentFactory = std::function<QWidget*(SettingsTab tab, AppSettings& settings)>;
  static void setTabContentFactory(TabContentFactory factory);
  // The installed factory, so that an area can add its tab and hand the others on.
  static TabContentFactory tabContentFactory();

  // Deferred steps and the announcement's delay go through the settings' scheduler.
  SettingsWindowView(SettingsTab initialTab, AppSettings& settings, NotificationCenter& center, QWidget* parent = nullptr);
  ~SettingsWindowView() override;

  // The selection the tab bars follow, and the tab whose page is on screen.
  SettingsTab selectedTab() const { return m_selectedTab; }
  SettingsTab presentedTab() const { return m_presentedTab; }
  SettingsTab currentTab() const { return m_presentedTab; }
  // What a tab bar does when the user picks `tab`.
  void selectTab(SettingsTab tab);
  // The balanced pop-up's report: the page follows on the next main-queue turn.
  void onBalancedSectionSelected(SettingsTab tab);

  QuilloraSettingsWindowTabBarStyle tabBarStyle() const { return m_tabBarStyle; }
  QuilloraSettingsWindowShellMetrics shellMetrics() const;
  QMargins shellContentInsets() const;
  // The glassy backdrop's opacity: the setting held within 0.25 to 1.
  double glassyBackdropOpacity() const;
  ColorScheme colorScheme() const;

  // The container of the current tab-bar style; replaced whenever the style changes.
  QWidget* tabContainer() const { return m_container; }
  QTabBar* nativeTabBar() const { return m_nativeTabBar; }
  SettingsWindowInWindowTabStrip* inWindowTabStrip() const { return m_strip; }
  SettingsWindowTitleBarToolbar* toolbar() const { return m_toolbar; }
  // The page of a tab in the current container (About: Support's), built on first use.
  QWidget* page(SettingsTab tab);

 signals:
  void presentedTabChanged(SettingsTab tab);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The native tab bar's symbols in the text colour of the window's theme as it is now.
  void recolourTabIcons();
  void assignSelectedTab(SettingsTab tab);
  void selectedTabDidChange(SettingsTab newTab);
  void setPresentedTab(SettingsTab tab);
  void assignBoth(SettingsTab tab);
  void tabBarStyleWillChange();
  void tabBarStyleDidChange();
  void buildContainer();
  void applyToolbarModifier();
  void syncTabBars();
  void showPage(SettingsTab tab);
  void applyShellTint();
  void paintBackdrop(QPainter& p, const QRectF& rect, const ThemeContext& ctx) const;
  void paintShell(QPainter& p, const QRectF& rect, const ThemeContext& ctx) const;

  AppSettings& m_settings;
  NotificationCenter& m_center;
  Scheduler& m_scheduler;
  NotificationObserverSet m_observers;

  SettingsTab m_selectedTab;
  SettingsTab m_presentedTab;
  quint64 m_debounceGeneration = 0;
  std::optional<SettingsTab> m_tabPreservedForTabBarStyleChange;
  bool m_isRestoringTabAfterTabBarStyleChange = false;
  QuilloraSettingsWindowTabBarStyle m_tabBarStyle;
  bool m_syncingTabBars = false;

  QWidget* m_container = nullptr;
  QTabBar* m_nativeTabBar = nullptr;
  SettingsWindowInWindowTabStrip* m_strip = nullptr;
  QStackedWidget* m_pages = nullptr;
  QHash<int, QWidget*> m_pageOfTab;
  QPointer<SettingsWindowTitleBarToolbar> m_toolbar;
};
