#pragma once

#include <QLayout>
#include <QList>

// The grid of the informational guides: equal columns with `spacing` between cells, each at least
// `columnMinimum` wide and never narrower than the widest cell's minimum width (a card is never
// squeezed until its values are cut off); min(itemCount, 3) of them when they fit the width
// offered (a count below 2 counts as 1), else as many as fit, at least one. Each cell is as wide
// as its column and its content sits at the top; a row is as tall as its tallest cell, so the
// height follows the width.
class InformationalGuideGrid : public QLayout {
 public:
  InformationalGuideGrid(int itemCount, int columnMinimum, int spacing, QWidget* parent = nullptr);
  ~InformationalGuideGrid() override;

  static int columnCount(int itemCount, int columnMinimum, int spacing, int width);
  // The columns at the current geometry.
  int columnCount() const { return columnCount(m_itemCount, effectiveColumnMinimum(), m_spacing, geometry().width()); }
  // columnMinimum, raised to the widest cell's minimum width.
  int effectiveColumnMinimum() const;
  int itemCount() const { return m_itemCount; }
  int columnMinimum() const { return m_columnMinimum; }

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(m_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;
  QList<QLayoutItem*> m_items;
  int m_itemCount;
  int m_columnMinimum;
  int m_spacing;
};
