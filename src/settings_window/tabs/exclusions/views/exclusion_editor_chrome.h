#pragma once

#include <QString>

class ExclusionCircleButton;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The parts both editors lay out the same way: the explanation under the card title, the
// trailing add and remove buttons, and the trailing "Clear All..." text button.
namespace ExclusionEditorChrome {

void addExplanation(QVBoxLayout* column, const QString& text, QWidget* parent);
struct ButtonRow {
  ExclusionCircleButton* add = nullptr;
  ExclusionCircleButton* remove = nullptr;
};
ButtonRow addButtonRow(QVBoxLayout* column, QWidget* parent);
// "Clear All..." (three full stops) at the trailing edge, 16 points below the list; returns the
// row, the button through `button`.
QWidget* clearAllRow(QWidget* parent, QPushButton** button);
void setHalfTransparent(QWidget* widget, bool half);

}  // namespace ExclusionEditorChrome
