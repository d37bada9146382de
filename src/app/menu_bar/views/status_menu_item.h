#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QAction;
class QMenu;

// How the status menu's items carry what the menu code reads back: the identifier is the
// action's objectName, the command its "menuAction" property (a slot of the manager), the
// description its data. The shortcut is shown as the hot-key registry prints it and set as a
// widget shortcut, so only the global hot key acts.
namespace StatusMenuItem {

QAction* withIdentifier(const QMenu* menu, const QString& identifier);
QAction* withTitle(const QMenu* menu, const QString& title);
int indexOf(const QMenu* menu, const QAction* item);  // -1 when not in the menu

QString title(const QAction* item);
void setTitle(QAction* item, const QString& title);
QString command(const QAction* item);  // empty for items without a command
void setCommand(QAction* item, const QString& command);

// The tooltip as set here; none when the item has none (QAction would answer with its text).
std::optional<QString> toolTip(const QAction* item);
void setToolTip(QAction* item, const std::optional<QString>& toolTip);

QString keyEquivalent(const QAction* item);
QStringList keyEquivalentModifiers(const QAction* item);
// The text shown on the right of the item ("Shift+Super+4"), empty without a key.
QString shortcutText(const QAction* item);
void setKeyEquivalent(QAction* item, const QString& key, const QStringList& modifiers);
// Empty key and no modifiers.
void clearKeyEquivalent(QAction* item);
// Empty key; the modifiers stay as they were.
void clearKey(QAction* item);

// An on/off item shows a check mark on its symbol while it is on, whatever the menu's style
// does with the check of an item that has a symbol (most draw the symbol alone). Follows the
// item's later changes.
void showsCheckMark(QAction* item);

}  // namespace StatusMenuItem
