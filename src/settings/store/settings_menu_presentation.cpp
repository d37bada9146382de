#include "settings/store/settings_menu_presentation.h"

#include "platform/foundation/user_defaults.h"

namespace SettingsMenuPresentationRules {

SettingsMenuPresentation resolveStored(UserDefaults& d) {
  const QString key = QStringLiteral("QuilloraSettingsMenuPresentation");
  if (const auto stored = d.stringValue(key)) return caseNamedOrFirst<SettingsMenuPresentation>(*stored);
  const bool full = d.boolOr(QStringLiteral("ShowFullSettingsInMenuBar"), true);
  const bool enabled = d.boolOr(QStringLiteral("SettingsPopoutLauncherEnabled"), false);
  const std::optional<bool> row = d.boolValue(QStringLiteral("ShowSettingsPopoutLauncherInMenuBar"));
  SettingsMenuPresentation result = full ? SettingsMenuPresentation::fullSettingsOnly : SettingsMenuPresentation::none;
  if (row && enabled) {
    if (full) result = *row ? SettingsMenuPresentation::both : SettingsMenuPresentation::fullSettingsOnly;
    else result = *row ? SettingsMenuPresentation::settingsSectionsOnly : SettingsMenuPresentation::none;
  }
  d.set(key, caseName(result));
  return result;
}

QString optionTitle(SettingsMenuPresentation presentation) {
  switch (presentation) {
    case SettingsMenuPresentation::fullSettingsOnly: return QStringLiteral("Settings only");
    case SettingsMenuPresentation::settingsSectionsOnly: return QStringLiteral("Settings Sections only");
    case SettingsMenuPresentation::both: return QStringLiteral("Both");
    case SettingsMenuPresentation::none: return QStringLiteral("Neither");
  }
  return {};
}

QString shortcutOrNotAssigned(const QString& shortcut) {
  return shortcut.isEmpty() ? QStringLiteral("not assigned") : shortcut;
}

QString description(SettingsMenuPresentation presentation, const QString& settingsShortcut,
                    const QString& launcherShortcut) {
  switch (presentation) {
    case SettingsMenuPresentation::fullSettingsOnly:
      return QStringLiteral("Shows the Settings item in the system tray menu.");
    case SettingsMenuPresentation::settingsSectionsOnly:
      return QStringLiteral("Shows Settings Sections\u2026 in the system tray menu.");
    case SettingsMenuPresentation::both:
      return QStringLiteral("Shows both Settings and Settings Sections\u2026 in the menu.");
    case SettingsMenuPresentation::none:
      return QStringLiteral("Hides both Settings and Settings Sections\u2026 from the menu. Open Settings (") +
             shortcutOrNotAssigned(settingsShortcut) + QStringLiteral(") and Settings Sections (") +
             shortcutOrNotAssigned(launcherShortcut) + QStringLiteral(") shortcuts still work.");
  }
  return {};
}

bool showsSettingsRow(SettingsMenuPresentation p) {
  return p == SettingsMenuPresentation::fullSettingsOnly || p == SettingsMenuPresentation::both;
}
bool showsSectionsRow(SettingsMenuPresentation p) {
  return p == SettingsMenuPresentation::settingsSectionsOnly || p == SettingsMenuPresentation::both;
}

}  // namespace SettingsMenuPresentationRules
