#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <functional>

class QPainter;

// The chrome of a themed control (its fills, gradients, strokes and shadows, never its text)
// painted once into a pixmap and then only copied. Antialiased fills of a few hundred spans
// are what a repaint of a window full of controls spends its time on; copying a pixmap is a
// plain blit. Text stays out of the cache: glyphs drawn into a transparent pixmap lose the
// antialiasing they get against the real background.
namespace ThemeChromeCache {

// Everything the chrome's pixels depend on apart from its size: the body's name, its colours,
// widths and state. Two paints with equal keys and sizes must paint the same pixels.
class Key {
 public:
  explicit Key(const char* body) : m_text(QString::fromLatin1(body)) {}
  Key& operator<<(double value);
  Key& operator<<(int value);
  Key& operator<<(bool value) { return *this << int(value); }
  Key& operator<<(const QColor& color);
  const QString& text() const { return m_text; }

 private:
  QString m_text;
};

// Paints `chrome` (in the painter's own coordinates, everything inside `area`) through the
// cache, keyed by `key`, the area's size and its sub-pixel placement, the device pixel ratio
// and the render hints. Where a pixmap would not give the same picture (a scaled or rotated
// painter, a painter at partial opacity, a vector device) it paints directly.
void paint(QPainter& p, const QRectF& area, const Key& key, const std::function<void(QPainter&)>& chrome);

// While one lives, every chrome is painted directly (what the cached copies are compared with).
class Bypass {
 public:
  Bypass();
  ~Bypass();
  Bypass(const Bypass&) = delete;
  Bypass& operator=(const Bypass&) = delete;
};

// How far a shadow of blur `radius` moved by (dx, dy) reaches past its shape.
double shadowReach(double radius, double dx, double dy);

}  // namespace ThemeChromeCache
