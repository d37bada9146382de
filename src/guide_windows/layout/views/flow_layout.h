#pragma once

#include "guide_windows/layout/flow_layout_positions.h"

#include <QLayout>
#include <QList>

// A layout that places its items left to right at their size hints and wraps them onto further
// lines when the width runs out (breadcrumbs, pill rows). Its height follows its width.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(int spacing, QWidget* parent = nullptr);
  ~FlowLayout() override;

  int spacing() const { return m_spacing; }
  void setSpacing(int spacing) override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(m_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;  // every item on one line
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

 private:
  FlowLayoutPositions layoutFor(std::optional<int> width) const;
  QList<QLayoutItem*> m_items;
  int m_spacing;
  // The last height asked for, until an item or the spacing changes: the enclosing layouts ask
  // several times per pass.
  mutable int m_heightWidth = -1;
  mutable int m_height = 0;
};
