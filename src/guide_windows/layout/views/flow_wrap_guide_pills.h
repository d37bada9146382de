#pragma once

#include <QWidget>

class FlowLayout;

// A wrapping row of arbitrary widgets (the buttons at the foot of a guide), laid out by a
// FlowLayout with the given spacing.
class FlowWrapGuidePills : public QWidget {
  Q_OBJECT
 public:
  explicit FlowWrapGuidePills(int spacing, QWidget* parent = nullptr);
  void addPill(QWidget* pill);  // takes ownership
  FlowLayout* flowLayout() const { return m_layout; }

 private:
  FlowLayout* m_layout;
};
