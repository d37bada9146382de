#pragma once

#include "platform/foundation/notification_center.h"

#include <QWidget>

class AppSettings;
class QStackedWidget;
class QTabBar;
enum class SettingsTab : quint8;

// The settings window's root view: a tab strip over one page per tab (Screenshots, Recording,
// Save Location, Hot Keys, Appearance, Notifications, Support). The tabs fill their pages as
// they are built. While it lives, every "QuilloraSelectSettingsTab" switches it to the tab named
// by "settingsTabRawValue"; About shows the Support page.
class SettingsWindowView : public QWidget {
  Q_OBJECT
 public:
  SettingsWindowView(SettingsTab initialTab, AppSettings& settings, NotificationCenter& center, QWidget* parent = nullptr);

  SettingsTab currentTab() const;
  void selectTab(SettingsTab tab);
  QTabBar* tabStrip() const { return m_tabs; }
  // The page of a tab (About: the Support page), for the tabs that fill it.
  QWidget* page(SettingsTab tab) const;
  // The "underline" tab-bar style has no tab strip.
  void setTabStripVisible(bool visible);

 signals:
  void currentTabChanged(SettingsTab tab);

 private:
  AppSettings& m_settings;
  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_pages = nullptr;
  NotificationObserverSet m_observers;
};
