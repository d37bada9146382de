#include "ui/controls/views/adaptive_card_row.h"

#include <QBoxLayout>
#include <QEvent>
#include <QResizeEvent>

AdaptiveCardRow::AdaptiveCardRow(int spacing, QWidget* parent) : QWidget(parent) {
  m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(spacing);
  // The row's narrowest width is its widest card's (minimumSizeHint), never the sum the layout
  // would impose while the cards stand side by side: that would keep the row from stacking again.
  m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void AdaptiveCardRow::addCard(QWidget* card, int narrowest) {
  m_cards << card;
  m_narrowest << narrowest;
  card->setParent(this);
  m_layout->addWidget(card, 1, Qt::AlignTop);
  arrange(width());
}

int AdaptiveCardRow::sideBySideWidth() const {
  int total = 0, shown = 0;
  for (qsizetype i = 0; i < m_cards.size(); ++i) {
    if (m_cards.at(i)->isHidden()) continue;
    total += std::max(m_narrowest.at(i), m_cards.at(i)->minimumSizeHint().width());
    ++shown;
  }
  return total + std::max(0, shown - 1) * m_layout->spacing();
}

QSize AdaptiveCardRow::minimumSizeHint() const {
  int width = 0, height = 0;
  for (QWidget* card : m_cards) {
    if (card->isHidden()) continue;
    width = std::max(width, card->minimumSizeHint().width());
    height = std::max(height, card->minimumSizeHint().height());
  }
  return {width, height};
}

void AdaptiveCardRow::arrange(int width) {
  const bool stacked = width < sideBySideWidth();
  if (stacked == m_stacked && m_layout->direction() == (stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight)) return;
  m_stacked = stacked;
  m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // Stacked cards take the full width; side by side they keep to the top of the row.
  for (QWidget* card : m_cards) m_layout->setAlignment(card, stacked ? Qt::Alignment() : Qt::AlignTop);
  updateGeometry();
}

void AdaptiveCardRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(event->size().width());
}

bool AdaptiveCardRow::event(QEvent* event) {
  // A card shown or hidden changes what fits side by side.
  if (event->type() == QEvent::LayoutRequest) arrange(width());
  return QWidget::event(event);
}
