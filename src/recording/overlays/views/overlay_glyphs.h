#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The symbols of the recording overlays, drawn in the given colour: the icon theme's symbol when
// it has one, else a plain drawing of our own ("pause.circle.fill", "play.circle.fill",
// "stop.circle.fill", "questionmark.circle", "mic.fill", "mic.slash", "mic.slash.fill", "video").
namespace OverlayGlyphs {
void paint(QPainter& p, const QRectF& rect, const QString& name, const QColor& color);
}
