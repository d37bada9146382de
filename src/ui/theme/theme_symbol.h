#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// Named symbols ("info.circle.fill") come from the icon theme. A symbol the theme lacks is left
// out of its badge and named in the log once per process.
namespace ThemeSymbol {
bool paint(QPainter& p, const QRectF& rect, const QString& name, double pointSize, const QColor& color);
bool exists(const QString& name);
}  // namespace ThemeSymbol
