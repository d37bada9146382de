#include "settings_window/window/settings_tab_titles.h"

namespace {

struct SettingsTabTitleRow {
  const char* symbol;
  const char* nativeTitle;
  const char* stripTitle;
  const char* accessibilityTitle;
};

// Indexed by the tab's order.
constexpr SettingsTabTitleRow kSettingsTabTitleRows[] = {
    {"camera.fill", "Screenshots", "Screenshots", "Screenshots"},
    {"record.circle.fill", "Recording", "Recording", "Recording"},
    {"folder.fill", "Save Location", "Save", "Save Location"},
    {"keyboard.fill", "Keyboard Shortcuts", "Shortcuts", "Keyboard Shortcuts"},
    {"paintpalette.fill", "Appearance", "Appearance", "Appearance"},
    {"bell.fill", "App Behavior", "App Behavior", "App Behavior"},
    {"lifepreserver.fill", "Support", "Support", "Support"},
    {"info.circle.fill", "About", "About", "About"},
};

const SettingsTabTitleRow& titleRow(SettingsTab tab) { return kSettingsTabTitleRows[int(tab)]; }

}  // namespace

namespace SettingsTabTitles {

const QList<SettingsTab>& allCases() {
  static const QList<SettingsTab> tabs{SettingsTab::screenshots, SettingsTab::recording,  SettingsTab::saveLocation,
                                       SettingsTab::hotkeys,     SettingsTab::appearance, SettingsTab::notifications,
                                       SettingsTab::support,     SettingsTab::about};
  return tabs;
}

const QList<SettingsTab>& visibleTabs() {
  static const QList<SettingsTab> tabs = allCases().mid(0, 7);
  return tabs;
}

QString symbol(SettingsTab tab) { return QString::fromLatin1(titleRow(tab).symbol); }
QString nativeTitle(SettingsTab tab) { return QString::fromLatin1(titleRow(tab).nativeTitle); }
QString stripTitle(SettingsTab tab) { return QString::fromLatin1(titleRow(tab).stripTitle); }

}  // namespace SettingsTabTitles

QString tabAccessibilityTitle(SettingsTab tab) { return QString::fromLatin1(titleRow(tab).accessibilityTitle); }
