#include "guide_windows/layout/views/informational_guide_grid.h"

#include <QWidget>
#include <algorithm>

InformationalGuideGrid::InformationalGuideGrid(int itemCount, int columnMinimum, int spacing, QWidget* parent)
    : QLayout(parent), m_itemCount(itemCount), m_columnMinimum(columnMinimum), m_spacing(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

InformationalGuideGrid::~InformationalGuideGrid() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

int InformationalGuideGrid::columnCount(int itemCount, int columnMinimum, int spacing, int width) {
  const int preferred = std::min(std::max(itemCount, 1), 3);
  for (int columns = preferred; columns > 1; --columns)
    if (columns * columnMinimum + (columns - 1) * spacing <= width) return columns;
  return 1;
}

int InformationalGuideGrid::effectiveColumnMinimum() const {
  int widest = m_columnMinimum;
  for (const QLayoutItem* item : m_items) widest = std::max(widest, item->minimumSize().width());
  return widest;
}

void InformationalGuideGrid::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* InformationalGuideGrid::itemAt(int index) const {
  return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* InformationalGuideGrid::takeAt(int index) {
  return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int InformationalGuideGrid::arrange(const QRect& rect, bool apply) const {
  const QMargins margins = contentsMargins();
  const QRect area = rect.marginsRemoved(margins);
  const int minimum = effectiveColumnMinimum();
  const int columns = columnCount(m_itemCount, minimum, m_spacing, area.width());
  // Narrower than the column's minimum: it keeps it and overflows to the trailing side.
  const int columnWidth = std::max(minimum, (area.width() - (columns - 1) * m_spacing) / columns);
  int y = area.top();
  for (qsizetype start = 0; start < m_items.size(); start += columns) {
    int rowHeight = 0;
    const qsizetype end = std::min<qsizetype>(start + columns, m_items.size());
    for (qsizetype i = start; i < end; ++i) {
      QLayoutItem* item = m_items[i];
      const int h = item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
      rowHeight = std::max(rowHeight, h);
    }
    if (apply) {
      // Every cell of a row is offered the row's height, so cards that stretch come out equally
      // tall; a cell that cannot grow that far stays at the top of its slot.
      for (qsizetype i = start; i < end; ++i) {
        QLayoutItem* item = m_items[i];
        const int h = std::min(rowHeight, std::max(item->maximumSize().height(), 0));
        const int x = area.left() + int(i - start) * (columnWidth + m_spacing);
        item->setGeometry(QRect(x, y, columnWidth, h));
      }
    }
    y += rowHeight + (end < m_items.size() ? m_spacing : 0);
  }
  return y - area.top() + margins.top() + margins.bottom();
}

int InformationalGuideGrid::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize InformationalGuideGrid::sizeHint() const {
  if (m_items.isEmpty()) return {0, 0};
  const int columns = std::min(std::max(m_itemCount, 1), 3);
  const int width = columns * effectiveColumnMinimum() + (columns - 1) * m_spacing;
  return {width, heightForWidth(width)};
}

QSize InformationalGuideGrid::minimumSize() const { return {0, 0}; }

void InformationalGuideGrid::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}
