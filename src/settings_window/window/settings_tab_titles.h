#pragma once

#include "settings/store/unpublished_settings.h"

#include <QList>
#include <QString>

// What every tab bar of the settings window shows of a tab. About is never shown: wherever a tab
// is selected it becomes Support.
namespace SettingsTabTitles {

// The eight tabs in order, About last.
const QList<SettingsTab>& allCases();
// The seven tabs the bars show, Screenshots to Support.
const QList<SettingsTab>& visibleTabs();

// Symbol and title of the page label in the native tab view ("folder.fill", "Save Location").
QString symbol(SettingsTab tab);
QString nativeTitle(SettingsTab tab);
// The short title of the in-window strip and the balanced section pop-up ("Save").
QString stripTitle(SettingsTab tab);

}  // namespace SettingsTabTitles

// What assistive technology reads for a tab in every tab bar but the native one
// ("Keyboard Shortcuts").
QString tabAccessibilityTitle(SettingsTab tab);
