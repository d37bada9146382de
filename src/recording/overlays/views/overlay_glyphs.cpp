#include "recording/overlays/views/overlay_glyphs.h"

#include "ui/theme/theme_symbol.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace OverlayGlyphs {

namespace {

void paintMicrophone(QPainter& p, const QRectF& r, const QColor& color, bool filled, bool slashed) {
  const double w = r.width(), h = r.height();
  const QRectF capsule(r.center().x() - w * 0.17, r.top() + h * 0.08, w * 0.34, h * 0.55);
  QPen pen(color, qMax(1.2, w * 0.09), Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  if (filled) p.setBrush(color);
  else p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(capsule, capsule.width() / 2, capsule.width() / 2);
  p.setBrush(Qt::NoBrush);
  const QRectF arc(r.center().x() - w * 0.3, r.top() + h * 0.25, w * 0.6, h * 0.5);
  p.drawArc(arc, 180 * 16, 180 * 16);
  p.drawLine(QPointF(r.center().x(), arc.bottom()), QPointF(r.center().x(), r.bottom() - h * 0.05));
  if (slashed) p.drawLine(QPointF(r.left() + w * 0.12, r.top() + h * 0.1), QPointF(r.right() - w * 0.12, r.bottom() - h * 0.1));
}

}  // namespace

void paint(QPainter& p, const QRectF& rect, const QString& name, const QColor& color) {
  if (ThemeSymbol::exists(name) && ThemeSymbol::paint(p, rect, name, rect.height(), color)) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect.adjusted(1, 1, -1, -1);
  const QPointF c = r.center();
  const double d = qMin(r.width(), r.height());
  const QRectF circle(c.x() - d / 2, c.y() - d / 2, d, d);
  if (name.endsWith(QLatin1String(".circle.fill"))) {
    // The inner mark is cut out of the disc.
    QPainterPath disc;
    disc.addEllipse(circle);
    QPainterPath mark;
    if (name.startsWith(QLatin1String("pause"))) {
      mark.addRect(QRectF(c.x() - d * 0.18, c.y() - d * 0.22, d * 0.12, d * 0.44));
      mark.addRect(QRectF(c.x() + d * 0.06, c.y() - d * 0.22, d * 0.12, d * 0.44));
    } else if (name.startsWith(QLatin1String("play"))) {
      mark.moveTo(c.x() - d * 0.12, c.y() - d * 0.22);
      mark.lineTo(c.x() + d * 0.24, c.y());
      mark.lineTo(c.x() - d * 0.12, c.y() + d * 0.22);
      mark.closeSubpath();
    } else {
      mark.addRoundedRect(QRectF(c.x() - d * 0.18, c.y() - d * 0.18, d * 0.36, d * 0.36), d * 0.05, d * 0.05);
    }
    p.fillPath(disc.subtracted(mark), color);
  } else if (name == QLatin1String("questionmark.circle")) {
    p.setPen(QPen(color, qMax(1.2, d * 0.08)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(circle.adjusted(d * 0.04, d * 0.04, -d * 0.04, -d * 0.04));
    QFont font = p.font();
    font.setPixelSize(qMax(1, int(d * 0.62)));
    font.setBold(true);
    p.setFont(font);
    p.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
  } else if (name.startsWith(QLatin1String("mic"))) {
    paintMicrophone(p, r, color, name.contains(QLatin1String("fill")), name.contains(QLatin1String("slash")));
  } else if (name == QLatin1String("video")) {
    p.setPen(QPen(color, qMax(1.2, d * 0.08)));
    p.setBrush(Qt::NoBrush);
    const QRectF body(r.left(), c.y() - d * 0.25, r.width() * 0.65, d * 0.5);
    p.drawRoundedRect(body, d * 0.08, d * 0.08);
    QPainterPath lens;
    lens.moveTo(body.right() + d * 0.04, c.y());
    lens.lineTo(r.right(), c.y() - d * 0.2);
    lens.lineTo(r.right(), c.y() + d * 0.2);
    lens.closeSubpath();
    p.drawPath(lens);
  }
  p.restore();
}

}  // namespace OverlayGlyphs
