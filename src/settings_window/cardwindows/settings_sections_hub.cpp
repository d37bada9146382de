#include "settings_window/cardwindows/settings_sections_hub.h"

#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"
#include "settings/store/unpublished_settings.h"

namespace SettingsSectionsHub {

QString categoryRawValue(SettingsSectionsHubNavigatorCategory category) {
  return category == SettingsSectionsHubNavigatorCategory::fullSettings ? QStringLiteral("fullSettings")
                                                                        : QStringLiteral("sectionWindows");
}

QString categoryTitle(SettingsSectionsHubNavigatorCategory category) {
  return category == SettingsSectionsHubNavigatorCategory::fullSettings ? QStringLiteral("Full Settings")
                                                                        : QStringLiteral("Settings Slices");
}

QList<SettingsSectionsHubSection> hubSections(const AppSettings& settings) {
  QList<SettingsSectionsHubSection> sections;
  for (const SettingsPopoutCardSection& section : SettingsPopoutCardIDs::sections(settings)) {
    QList<SettingsPopoutCardID> cards = section.cards;
    cards.removeIf([](SettingsPopoutCardID card) {
      return card == SettingsPopoutCardID::toolMagnifier || card == SettingsPopoutCardID::toolMediaStudio ||
             card == SettingsPopoutCardID::toolTextToSpeech;
    });
    if (!cards.isEmpty()) sections.append({section.label, cards});
  }
  return sections;
}

bool isSectionWindowsAvailable(const AppSettings& settings) { return !hubSections(settings).isEmpty(); }

const QList<SettingsSectionsHubTabRow>& tabRows() {
  static const QList<SettingsSectionsHubTabRow> rows = {
      {SettingsTab::screenshots, QStringLiteral("Screenshots"), QStringLiteral("camera.fill"),
       QStringLiteral("Screenshot format, exclusions, and capture options")},
      {SettingsTab::recording, QStringLiteral("Recording"), QStringLiteral("record.circle.fill"),
       QStringLiteral("Engine, quality, targets, display setup, and exclusions")},
      {SettingsTab::saveLocation, QStringLiteral("Save Location"), QStringLiteral("folder.fill"),
       QStringLiteral("Where recordings and screenshots are saved")},
      {SettingsTab::hotkeys, QStringLiteral("Keyboard Shortcuts"), QStringLiteral("keyboard.fill"),
       QStringLiteral("Keyboard shortcuts for capture and recording")},
      {SettingsTab::appearance, QStringLiteral("Appearance"), QStringLiteral("paintpalette.fill"),
       QStringLiteral("Interface theme, color vision, tray icon, and window highlight")},
      {SettingsTab::notifications, QStringLiteral("App Behavior"), QStringLiteral("bell.fill"),
       QStringLiteral("Toolkit, overlays, quit protection, and visibility")},
      {SettingsTab::support, QStringLiteral("Support"), QStringLiteral("lifepreserver.fill"),
       QStringLiteral("Version, help, diagnostics, factory defaults, uninstall, licenses, and legal resources")},
  };
  return rows;
}

QColor hubTabAccentColor(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::recording:
      return colorblindAdjustedColor(SystemColors::red());
    case SettingsTab::notifications:
      return SystemColors::orange();
    case SettingsTab::about:
      return colorblindAdjustedColor(SystemColors::green());
    default:
      return colorblindAdjustedColor(SystemColors::blue());
  }
}

}  // namespace SettingsSectionsHub

SettingsSectionsHubNavigatorCoordinator& SettingsSectionsHubNavigatorCoordinator::shared() {
  static auto* coordinator = new SettingsSectionsHubNavigatorCoordinator;
  return *coordinator;
}

void SettingsSectionsHubNavigatorCoordinator::setSelectedCategory(SettingsSectionsHubNavigatorCategory category) {
  if (m_selected == category) return;
  m_selected = category;
  emit selectedCategoryChanged(category);
}

void SettingsSectionsHubNavigatorCoordinator::reconcile(const AppSettings& settings) {
  reconcile(SettingsSectionsHub::isSectionWindowsAvailable(settings));
}

void SettingsSectionsHubNavigatorCoordinator::reconcile(bool sectionWindowsAvailable) {
  if (m_selected == SettingsSectionsHubNavigatorCategory::sectionWindows && !sectionWindowsAvailable)
    setSelectedCategory(SettingsSectionsHubNavigatorCategory::fullSettings);
}
