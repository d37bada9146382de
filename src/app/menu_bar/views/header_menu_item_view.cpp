#include "app/menu_bar/views/header_menu_item_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

QFont headerMenuFont() { return QApplication::font("QMenu"); }

QColor headerLabelColour(const QWidget* view) { return view->palette().color(QPalette::Active, QPalette::WindowText); }

}  // namespace

HeaderMenuItemView::HeaderMenuItemView(const QString& title, const QImage& image, QWidget* parent)
    : QWidget(parent), m_title(title), m_image(image) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF HeaderMenuItemView::imageRect(const QSizeF& size) const {
  if (m_image.isNull()) return {};
  const QSizeF imageSize = m_image.deviceIndependentSize();
  return QRectF(leftInset, (size.height() - imageSize.height()) / 2, imageSize.width(), imageSize.height());
}

qreal HeaderMenuItemView::textX() const {
  return m_image.isNull() ? leftInset : leftInset + m_image.deviceIndependentSize().width() + imageGap;
}

QSize HeaderMenuItemView::sizeHint() const {
  const qreal textWidth = QFontMetricsF(headerMenuFont()).horizontalAdvance(m_title);
  const qreal width = std::max<qreal>(minimumWidth, textX() + textWidth);
  return QSize(qCeil(width), rowHeight);
}

void HeaderMenuItemView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor colour = headerLabelColour(this);
  if (!m_image.isNull()) painter.drawImage(imageRect(size()), m_image);
  if (m_title.isEmpty()) return;
  painter.setFont(headerMenuFont());
  // The label colour also while the item is disabled: the view draws, not the menu.
  painter.setPen(colour);
  const qreal x = textX();
  const QFontMetricsF metrics(painter.font());
  const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width() - x, 1e9), Qt::TextWordWrap, m_title);
  const qreal textHeight = bounds.height();
  painter.drawText(QRectF(x, (height() - textHeight) / 2, width() - x, textHeight), Qt::AlignLeft | Qt::TextWordWrap,
                   m_title);
}
