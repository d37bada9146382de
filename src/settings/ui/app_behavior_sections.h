#pragma once

#include "platform/foundation/user_defaults.h"

#include <QString>
#include <QStringList>

// The expanded states of the App Behaviour tab's sections, stored under
// "NotificationsTab.section." + identifier + ".expanded". The settings store calls these while
// it loads and during a factory reset; the settings tabs own the keys.

inline const QStringList& appBehaviorSectionIdentifiers() {
  static const QStringList ids{QStringLiteral("quilloraTools"), QStringLiteral("archiver7Zip"),
                               QStringLiteral("inAppBrowserInternetAccess")};
  return ids;
}

inline QString appBehaviorSectionExpandedKey(const QString& section) {
  return QStringLiteral("NotificationsTab.section.") + section + QStringLiteral(".expanded");
}

// Every section collapsed: none is expanded by default.
inline void resetAppBehaviorSectionExpansion(UserDefaults& defaults) {
  for (const QString& section : appBehaviorSectionIdentifiers())
    defaults.set(appBehaviorSectionExpandedKey(section), false);
}

// The tab's one-time migrations of the section states. They touch only the section keys and
// their own flags; the settings tabs fill this in with their migration history, and until then
// there is nothing stored for them to migrate.
inline void runAppBehaviorSectionCollapseMigrations(UserDefaults& defaults) { (void)defaults; }
