#pragma once

#include "hotkeys/hotkey_config.h"

#include <QMap>
#include <QStringList>

// The vocabulary of hot-key actions.
namespace HotkeyActions {

inline const QString multiWindow = QStringLiteral("screenshot_multi_window");
inline const QString window = QStringLiteral("screenshot_window");

// The 27 identifiers the dispatcher accepts, in their fixed order.
const QStringList& all();
// The display name of an identifier of all(), else empty.
QString displayName(const QString& action);
// The command that runs an action from outside, for the desktop's own keyboard settings:
// "quillora-action screenshot-selection" (the identifier with '-' for '_'; the launcher knows the
// same names).
QString launcherCommand(const QString& action);
// Identifiers that are no longer actions; a stored table loses them.
const QStringList& retired();
// The six screenshot actions that a running recording may block.
const QStringList& screenshotActions();

// The shortcut that runs the multi-window screenshot for a window binding: the same key with
// "option" added; none for a binding without modifiers or with a key the mapping does not know.
std::optional<HotkeyConfig> multiWindowCompanion(const HotkeyConfig& window);

}  // namespace HotkeyActions

using HotkeyTable = QMap<QString, HotkeyConfig>;
