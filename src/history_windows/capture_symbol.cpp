#include "history_windows/capture_symbol.h"

#include "ui/theme/theme_symbol.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

void drawPlayTriangle(QPainter& p, const QRectF& r, const QColor& fill) {
  QPainterPath tri;
  tri.moveTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.28);
  tri.lineTo(r.left() + r.width() * 0.74, r.center().y());
  tri.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.72);
  tri.closeSubpath();
  p.fillPath(tri, fill);
}

void drawMagnifier(QPainter& p, const QRectF& r, const QColor& c, bool plus) {
  const double s = r.width();
  const QRectF lens(r.left() + s * 0.08, r.top() + s * 0.08, s * 0.62, s * 0.62);
  p.setPen(QPen(c, std::max(1.2, s * 0.1), Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(lens);
  p.drawLine(QPointF(lens.right() - s * 0.06, lens.bottom() - s * 0.06), QPointF(r.right() - s * 0.06, r.bottom() - s * 0.06));
  const QPointF c0 = lens.center();
  p.drawLine(QPointF(c0.x() - s * 0.15, c0.y()), QPointF(c0.x() + s * 0.15, c0.y()));
  if (plus) p.drawLine(QPointF(c0.x(), c0.y() - s * 0.15), QPointF(c0.x(), c0.y() + s * 0.15));
}

void drawFallbackSymbol(QPainter& p, const QRectF& box, const QString& name, const QColor& c) {
  const double s = box.width();
  const QRectF r = box;
  const double stroke = std::max(1.2, s * 0.09);
  p.setPen(QPen(c, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (name == QLatin1String("play.circle.fill") || name == QLatin1String("pause.circle.fill")) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));
    const QColor inner = c.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
    if (name.startsWith(QLatin1String("play"))) {
      drawPlayTriangle(p, r, inner);
    } else {
      p.fillRect(QRectF(r.left() + s * 0.34, r.top() + s * 0.3, s * 0.11, s * 0.4), inner);
      p.fillRect(QRectF(r.left() + s * 0.55, r.top() + s * 0.3, s * 0.11, s * 0.4), inner);
    }
  } else if (name == QLatin1String("play.circle")) {
    p.drawEllipse(r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
    drawPlayTriangle(p, r, c);
  } else if (name == QLatin1String("eye")) {
    QPainterPath eye;
    eye.moveTo(r.left() + s * 0.05, r.center().y());
    eye.quadTo(r.center().x(), r.top() + s * 0.05, r.right() - s * 0.05, r.center().y());
    eye.quadTo(r.center().x(), r.bottom() - s * 0.05, r.left() + s * 0.05, r.center().y());
    p.drawPath(eye);
    p.setBrush(c);
    p.drawEllipse(r.center(), s * 0.13, s * 0.13);
  } else if (name == QLatin1String("trash")) {
    p.drawLine(QPointF(r.left() + s * 0.15, r.top() + s * 0.25), QPointF(r.right() - s * 0.15, r.top() + s * 0.25));
    p.drawLine(QPointF(r.left() + s * 0.4, r.top() + s * 0.12), QPointF(r.right() - s * 0.4, r.top() + s * 0.12));
    p.drawRoundedRect(QRectF(r.left() + s * 0.24, r.top() + s * 0.25, s * 0.52, s * 0.65), s * 0.06, s * 0.06);
  } else if (name == QLatin1String("ellipsis")) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(r.center().x() + i * s * 0.3, r.center().y()), s * 0.08, s * 0.08);
  } else if (name == QLatin1String("photo")) {
    const QRectF frame = r.adjusted(s * 0.08, s * 0.18, -s * 0.08, -s * 0.18);
    p.drawRoundedRect(frame, s * 0.08, s * 0.08);
    QPainterPath hills;
    hills.moveTo(frame.left(), frame.bottom() - s * 0.08);
    hills.lineTo(frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45);
    hills.lineTo(frame.left() + frame.width() * 0.6, frame.bottom() - frame.height() * 0.3);
    hills.lineTo(frame.right(), frame.top() + frame.height() * 0.4);
    p.drawPath(hills);
  } else if (name == QLatin1String("film")) {
    const QRectF frame = r.adjusted(s * 0.14, s * 0.08, -s * 0.14, -s * 0.08);
    p.drawRoundedRect(frame, s * 0.06, s * 0.06);
    p.drawLine(QPointF(frame.left() + frame.width() * 0.25, frame.top()), QPointF(frame.left() + frame.width() * 0.25, frame.bottom()));
    p.drawLine(QPointF(frame.right() - frame.width() * 0.25, frame.top()), QPointF(frame.right() - frame.width() * 0.25, frame.bottom()));
  } else if (name == QLatin1String("globe")) {
    p.drawEllipse(r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08));
    p.drawEllipse(QRectF(r.center().x() - s * 0.18, r.top() + s * 0.08, s * 0.36, s * 0.84));
    p.drawLine(QPointF(r.left() + s * 0.08, r.center().y()), QPointF(r.right() - s * 0.08, r.center().y()));
  } else if (name.startsWith(QLatin1String("speaker"))) {
    QPainterPath cone;
    cone.moveTo(r.left() + s * 0.08, r.top() + s * 0.38);
    cone.lineTo(r.left() + s * 0.28, r.top() + s * 0.38);
    cone.lineTo(r.left() + s * 0.5, r.top() + s * 0.16);
    cone.lineTo(r.left() + s * 0.5, r.bottom() - s * 0.16);
    cone.lineTo(r.left() + s * 0.28, r.bottom() - s * 0.38);
    cone.lineTo(r.left() + s * 0.08, r.bottom() - s * 0.38);
    cone.closeSubpath();
    p.fillPath(cone, c);
    if (name.contains(QLatin1String("slash"))) {
      p.drawLine(QPointF(r.left() + s * 0.62, r.top() + s * 0.35), QPointF(r.right() - s * 0.08, r.bottom() - s * 0.35));
      p.drawLine(QPointF(r.left() + s * 0.62, r.bottom() - s * 0.35), QPointF(r.right() - s * 0.08, r.top() + s * 0.35));
    } else {
      p.drawArc(QRectF(r.left() + s * 0.4, r.top() + s * 0.3, s * 0.3, s * 0.4), -60 * 16, 120 * 16);
      p.drawArc(QRectF(r.left() + s * 0.4, r.top() + s * 0.15, s * 0.5, s * 0.7), -60 * 16, 120 * 16);
    }
  } else if (name == QLatin1String("arrow.up.left.and.arrow.down.right")) {
    const QPointF a(r.left() + s * 0.15, r.top() + s * 0.15), b(r.right() - s * 0.15, r.bottom() - s * 0.15);
    p.drawLine(a, b);
    p.drawLine(a, a + QPointF(s * 0.3, 0));
    p.drawLine(a, a + QPointF(0, s * 0.3));
    p.drawLine(b, b - QPointF(s * 0.3, 0));
    p.drawLine(b, b - QPointF(0, s * 0.3));
  } else if (name == QLatin1String("minus.magnifyingglass") || name == QLatin1String("plus.magnifyingglass")) {
    drawMagnifier(p, r, c, name.startsWith(QLatin1String("plus")));
  } else {
    p.drawEllipse(r.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2));
  }
}

}  // namespace

namespace {

// Whether the icon theme has the symbol, asked once per name: rows draw the same few symbols
// many times a second while a long list scrolls.
bool themeHasCaptureSymbol(const QString& name) {
  static QHash<QString, bool> known;
  const auto it = known.constFind(name);
  if (it != known.constEnd()) return *it;
  const bool exists = ThemeSymbol::exists(name);
  known.insert(name, exists);
  return exists;
}

}  // namespace

void paintCaptureSymbol(QPainter& p, const QRectF& rect, const QString& name, double pointSize, const QColor& color) {
  if (themeHasCaptureSymbol(name)) {
    ThemeSymbol::paint(p, rect, name, pointSize, color);
    return;
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect.center() - QPointF(pointSize / 2, pointSize / 2), QSizeF(pointSize, pointSize));
  drawFallbackSymbol(p, box, name, color);
  p.restore();
}
