#include "guide_windows/layout/views/flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setSpacing(int spacing) {
  m_spacing = spacing;
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
  m_items << item;
  invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= m_items.size()) return nullptr;
  m_heightWidth = -1;
  return m_items.takeAt(index);
}

FlowLayoutPositions FlowLayout::layoutFor(std::optional<int> width) const {
  QList<QSize> sizes;
  for (QLayoutItem* item : m_items)
    if (!item->isEmpty()) sizes << item->sizeHint();  // hidden widgets take no place
  return flowLayoutPositions(sizes, width, m_spacing);
}

int FlowLayout::heightForWidth(int width) const {
  if (width == m_heightWidth) return m_height;
  const QMargins margins = contentsMargins();
  m_height = layoutFor(width - margins.left() - margins.right()).size.height() + margins.top() + margins.bottom();
  m_heightWidth = width;
  return m_height;
}

void FlowLayout::invalidate() {
  m_heightWidth = -1;
  QLayout::invalidate();
}

QSize FlowLayout::sizeHint() const {
  const QMargins margins = contentsMargins();
  return layoutFor(std::nullopt).size.grownBy(margins);
}

QSize FlowLayout::minimumSize() const {
  // No line is narrower than its widest piece, which never wraps.
  int widest = 0;
  for (QLayoutItem* item : m_items)
    if (!item->isEmpty()) widest = std::max(widest, item->sizeHint().width());
  const QMargins margins = contentsMargins();
  return QSize(widest, 0).grownBy(margins);
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRect area = rect.marginsRemoved(contentsMargins());
  const FlowLayoutPositions placed = layoutFor(area.width());
  int index = 0;
  for (QLayoutItem* item : m_items) {
    if (item->isEmpty()) continue;
    item->setGeometry(QRect(area.topLeft() + placed.positions.at(index++), item->sizeHint()));
  }
}
