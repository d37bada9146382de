#pragma once

#include <QDBusMessage>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A StatusNotifierItem and its com.canonical.dbusmenu, read and clicked over the session bus as a
// desktop's panel does (the item's bus name from StatusNotifierWatcher::items()).
namespace StatusNotifierMenu {

QDBusMessage callItem(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
QVariant itemProperty(const QString& service, const QString& name);
// The item's menu object path, empty without one.
QString menuPath(const QString& service);
// The top-level entries shown (GetLayout of the root, one level): id and label, in order.
QList<QPair<int, QString>> menuEntries(const QString& service, const QString& menuPath);
// As the panel opens the menu (AboutToShow of the root), then clicks the first shown entry whose
// label starts with `label`; false when there is none or the click was not taken.
bool clickEntry(const QString& service, const QString& menuPath, const QString& label);

}  // namespace StatusNotifierMenu
