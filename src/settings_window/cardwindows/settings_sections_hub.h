#pragma once

#include "settings_window/cards/settings_popout_card_id.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

class AppSettings;
enum class SettingsTab : quint8;

// What the Settings Sections hub offers: the settings tabs (opened in the settings window) or the
// cards that may open alone under the current settings, grouped by area. Widgets-free.
enum class SettingsSectionsHubNavigatorCategory : quint8 { fullSettings, sectionWindows };

// One group of card rows: its label and its cards in order.
struct SettingsSectionsHubSection {
  QString label;
  QList<SettingsPopoutCardID> items;
  bool operator==(const SettingsSectionsHubSection&) const = default;
};

// One row of the Full Settings list.
struct SettingsSectionsHubTabRow {
  SettingsTab tab;
  QString title;
  QString symbol;
  QString subtitle;
};

namespace SettingsSectionsHub {

QString categoryRawValue(SettingsSectionsHubNavigatorCategory category);
QString categoryTitle(SettingsSectionsHubNavigatorCategory category);

// The eligible cards in their sections (the tool cards never); empty sections left out.
QList<SettingsSectionsHubSection> hubSections(const AppSettings& settings);
bool isSectionWindowsAvailable(const AppSettings& settings);

// The seven tabs the Full Settings list offers, in tab order; never About.
const QList<SettingsSectionsHubTabRow>& tabRows();
// Red for Recording, orange for App Behavior (never adjusted), green for About, blue otherwise;
// every colour but orange through the colour-vision adjustment.
QColor hubTabAccentColor(SettingsTab tab);

}  // namespace SettingsSectionsHub

// The category the hub shows; one for the process, so it survives closing the launcher but not a
// relaunch. Never stored.
class SettingsSectionsHubNavigatorCoordinator : public QObject {
  Q_OBJECT
 public:
  static SettingsSectionsHubNavigatorCoordinator& shared();
  explicit SettingsSectionsHubNavigatorCoordinator(QObject* parent = nullptr) : QObject(parent) {}

  SettingsSectionsHubNavigatorCategory selectedCategory() const { return m_selected; }
  void setSelectedCategory(SettingsSectionsHubNavigatorCategory category);
  // Falls back to Full Settings when Settings Slices is selected but no card is eligible.
  void reconcile(const AppSettings& settings);
  void reconcile(bool sectionWindowsAvailable);

 signals:
  void selectedCategoryChanged(SettingsSectionsHubNavigatorCategory category);

 private:
  SettingsSectionsHubNavigatorCategory m_selected = SettingsSectionsHubNavigatorCategory::fullSettings;
};
