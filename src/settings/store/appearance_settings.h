#pragma once

#include "platform/foundation/service_slot.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <utility>

class AppSettings;
class UserDefaults;

// Whether Quillora's windows show in the taskbar (the "Show in Dock" setting, inverted in
// hideFromDock). The application shell implements it with the skip-taskbar hint and installs it.
class TaskbarPresenceControl : public ServiceSlot<TaskbarPresenceControl> {
 public:
  virtual ~TaskbarPresenceControl() = default;
  virtual void setShownInTaskbar(bool shown) = 0;
};

// The settings cards that may be named by "card:" quit-protection identifiers; installed by the
// settings cards. Without it every non-empty card name is kept.
class SettingsPopoutCardCatalog : public ServiceSlot<SettingsPopoutCardCatalog> {
 public:
  virtual ~SettingsPopoutCardCatalog() = default;
  virtual bool isCardID(const QString& name) const = 0;
};

// Interface themes, colour vision and accent colours: the rules that tie them together.
namespace AppearanceSettings {

// Theme cases in order; older names map to their successors, anything else to "modern".
QString themeFromStoredValue(const QString& stored);
bool themeSupportsColorblindMode(const QString& theme);

QColor iconColor(const AppSettings& settings);
QColor windowHighlightColor(const AppSettings& settings);
void setIconColor(AppSettings& settings, const QColor& color);
void setWindowHighlightColor(AppSettings& settings, const QColor& color);
QColor defaultIconColor();
QColor defaultWindowHighlightColor();

// (icon colour, highlight colour) as stored in `defaults`; unreadable text gives the default
// (logged once per key); a brown highlight gives the system orange.
std::pair<QColor, QColor> loadStoredAccentColors(const UserDefaults& defaults);

void enforceColorVisionRestriction(AppSettings& settings);
void applyEssentialAccentOverride(AppSettings& settings);
void restoreStoredAccentColors(AppSettings& settings);
void handleThemeAccentChange(AppSettings& settings, const QString& oldTheme, const QString& newTheme);

// Shows or hides the windows in the taskbar per hideFromDock, on a later turn of the main queue.
void applyDockVisibility(AppSettings& settings);

// Known identifiers kept, malformed ones dropped; sorted ascending.
QStringList normalizedQuitProtectionWindowIDs(const QStringList& ids);

}  // namespace AppearanceSettings
