#pragma once

#include <QString>
#include <QtGlobal>

// Shortcut triggers as desktops write them. We ask for a trigger in the form of the freedesktop
// shortcuts specification ("CTRL+ALT+SHIFT+LOGO+3": modifiers, then the key's XKB keysym name);
// a desktop describes what it gave in its own words ("Shift+Meta+3", "<Shift><Super>3", "⇧⌘3"),
// which we read back as well as we can to tell whether it gave what we asked for.
namespace PortalShortcutTriggers {

// keysym: the key's unshifted keysym; modifiers: KeyModifier flags. Empty for a keysym without a
// name.
QString preferredTrigger(quint32 keysym, quint8 modifiers);

// Whether a desktop's description names exactly these keys. False for a description we cannot
// read (it then counts as a different trigger).
bool describes(const QString& description, quint32 keysym, quint8 modifiers);

}  // namespace PortalShortcutTriggers
