#pragma once

#include "settings/store/unpublished_settings.h"

#include <functional>

// A tab bar's two-way tie to the settings window's selected tab: it reads the selection when it
// draws and assigns the tab the user picks. Tab bars keep no selection of their own.
struct SettingsTabBinding {
  std::function<SettingsTab()> get;
  std::function<void(SettingsTab)> set;

  SettingsTab value() const { return get ? get() : SettingsTab::screenshots; }
  void assign(SettingsTab tab) const {
    if (set) set(tab);
  }
};
