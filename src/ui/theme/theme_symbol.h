#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Named symbols ("info.circle.fill"): the application's own drawing of the name, else the icon
// theme's icon of that name (a freedesktop name such as "edit-copy"). A name neither knows is
// left out of its badge and named in the log once per process.
namespace ThemeSymbol {
bool paint(QPainter& p, const QRectF& rect, const QString& name, double pointSize, const QColor& color);
bool exists(const QString& name);
// The resource path of the application's own drawing of `name` (it may not exist).
QString ownSymbolPath(const QString& name);
// The names asked for so far in this process that resolved to nothing, in the order first asked.
QStringList unresolvedNames();
}  // namespace ThemeSymbol
