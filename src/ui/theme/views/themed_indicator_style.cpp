#include "ui/theme/views/themed_indicator_style.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

void ThemedIndicatorStyle::install() {
  if (!qApp || qobject_cast<ThemedIndicatorStyle*>(QApplication::style())) return;
  QApplication::setStyle(new ThemedIndicatorStyle);
}

void ThemedIndicatorStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
  if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck)
    return QProxyStyle::drawPrimitive(element, option, painter, widget);
  // A check box in a list draws on the row, a check box button on its window.
  const QPalette::ColorRole ink = element == PE_IndicatorItemViewItemCheck ? QPalette::Text : QPalette::WindowText;
  const QPalette& palette = option->palette;
  const QColor edge = palette.color(ink);
  const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
  if (box.width() < 4 || box.height() < 4) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(edge, 1.5));
  painter->setBrush(palette.color(QPalette::Base));
  painter->drawRoundedRect(box, 2.5, 2.5);
  QPen mark(edge, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter->setPen(mark);
  painter->setBrush(Qt::NoBrush);
  const QRectF in = box.adjusted(box.width() * 0.22, box.height() * 0.22, -box.width() * 0.22, -box.height() * 0.22);
  if (option->state & State_NoChange) {
    painter->drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
  } else if (option->state & State_On) {
    QPainterPath tick;
    tick.moveTo(in.left(), in.top() + in.height() * 0.55);
    tick.lineTo(in.left() + in.width() * 0.38, in.bottom());
    tick.lineTo(in.right(), in.top());
    painter->drawPath(tick);
  }
  painter->restore();
}
