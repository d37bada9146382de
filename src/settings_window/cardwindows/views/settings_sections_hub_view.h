#pragma once

#include "settings_window/cardwindows/settings_sections_hub.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class SelectableOptionButton;
class SettingsCardSliceWindows;
class SupportAdminSession;
class QLabel;
class QScrollArea;
class AppSettings;

// The launcher's content: the Full Settings / Settings Slices switch over the list of the chosen
// category. A tab row opens the settings window on that tab, a card row opens the card alone (or
// brings its parked panel forward); the launcher stays open either way. The list is built again
// whenever a setting, the category or the administrator flag changes.
class SettingsSectionsHubView : public QWidget {
  Q_OBJECT
 public:
  // Which cards the hub lists (none: the eligible cards of SettingsSectionsHub::hubSections).
  using SectionsProvider = std::function<QList<SettingsSectionsHubSection>(const AppSettings&)>;

  SettingsSectionsHubView(SettingsCardSliceWindows& cards, SettingsSectionsHubNavigatorCoordinator& coordinator,
                          SectionsProvider sections = {}, QWidget* parent = nullptr);

  SelectableOptionButton* segment(SettingsSectionsHubNavigatorCategory category) const;
  QWidget* listContent() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuild();
  QWidget* fullSettingsContent();
  QWidget* sectionWindowsContent();

  QList<SettingsSectionsHubSection> sections() const;

  SettingsCardSliceWindows& m_cards;
  SettingsSectionsHubNavigatorCoordinator& m_coordinator;
  SectionsProvider m_sections;
  SelectableOptionButton* m_fullSettings = nullptr;
  SelectableOptionButton* m_sectionWindows = nullptr;
  QLabel* m_caption = nullptr;
  QScrollArea* m_scroll = nullptr;
  bool m_rebuildQueued = false;
};
