#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;

// Cards side by side while the row is wide enough for each at its narrowest readable width, one
// above the other when it is not, so a page never scrolls sideways and no card is squeezed until
// its text and buttons are cut. Hidden cards take no room.
class AdaptiveCardRow : public QWidget {
  Q_OBJECT
 public:
  explicit AdaptiveCardRow(int spacing, QWidget* parent = nullptr);
  // `narrowest`: the width below which the card no longer reads beside the others (its own
  // minimum size counts too when it is larger).
  void addCard(QWidget* card, int narrowest);
  bool isStacked() const { return m_stacked; }
  // The width at which the visible cards go side by side.
  int sideBySideWidth() const;
  // Never wider than its widest card needs: the row stacks rather than widen the page.
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void arrange(int width);

  QBoxLayout* m_layout;
  QList<QWidget*> m_cards;
  QList<int> m_narrowest;
  bool m_stacked = true;
};
