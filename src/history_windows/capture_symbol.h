#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The symbols of the capture-history views: the icon theme's when it has them, else drawn here
// so a row never loses its buttons on a desktop without them.
void paintCaptureSymbol(QPainter& p, const QRectF& rect, const QString& name, double pointSize, const QColor& color);
