#include "ui/kit/views/tools_symbol_view.h"

#include "ui/kit/views/tools_kit_style.h"
#include "ui/theme/theme_symbol.h"

#include <QPainter>

ToolsSymbolView::ToolsSymbolView(const QString& symbol, double pointSize, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_pointSize(pointSize) {
  setAccessibleName(QString());
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolsSymbolView::setSymbol(const QString& symbol) {
  m_symbol = symbol;
  update();
}

void ToolsSymbolView::setColour(const std::optional<QColor>& colour) {
  m_colour = colour;
  update();
}

void ToolsSymbolView::setBadge(double diameter, double opacity) {
  m_badgeDiameter = diameter;
  m_badgeOpacity = opacity;
  updateGeometry();
  update();
}

void ToolsSymbolView::setSymbolOpacity(double opacity) {
  m_symbolOpacity = opacity;
  update();
}

QColor ToolsSymbolView::shownColour() const { return m_colour.value_or(toolsPalette(this).textSecondary); }

QSize ToolsSymbolView::sizeHint() const {
  const int side = qCeil(qMax(m_badgeDiameter, m_pointSize + 2));
  return {side, side};
}

void ToolsSymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = shownColour();
  const QRectF area(rect());
  if (m_badgeDiameter > 0) {
    QColor fill = colour;
    fill.setAlphaF(float(colour.alphaF() * m_badgeOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF circle(area.center() - QPointF(m_badgeDiameter / 2, m_badgeDiameter / 2),
                        QSizeF(m_badgeDiameter, m_badgeDiameter));
    painter.drawEllipse(circle);
  }
  painter.setOpacity(m_symbolOpacity);
  ThemeSymbol::paint(painter, area, m_symbol, m_pointSize, colour);
}
