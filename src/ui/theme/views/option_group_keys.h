#pragma once

#include <QList>
#include <QObject>

class SelectableOptionButton;
class QWidget;

// A group of options (two or more option buttons declared together with formGroup, one of them
// chosen) is one Tab stop, as a group of radio buttons is on this desktop: Tab and Shift+Tab stop at the
// chosen option only, and the arrow keys move to the option before or after it and choose it.
// Just before a Tab moves the focus in a themed window, the options that are not chosen leave the
// Tab order (a click still focuses them): ReadingOrderFocusChain's filter asks for it, before it
// orders the stops. One filter on the application handles the arrow keys of every window;
// installed with the interface theme.
class OptionGroupKeys final : public QObject {
  Q_OBJECT
 public:
  static void install();
  // Declares `options`, in reading order, one group: the code that builds a row of choices says
  // so. Buttons never declared (actions drawn as options, lone toggles) stay their own Tab stops
  // and an arrow key never presses them.
  static void formGroup(const QList<SelectableOptionButton*>& options);
  // The options `option` forms a group with, in reading order (itself included); empty when it
  // stands in none (never declared, or none or several of its shown options chosen).
  static QList<SelectableOptionButton*> groupOf(const SelectableOptionButton* option);
  // Takes the options of `window` that are not chosen out of the Tab order, and puts back those
  // that no longer stand in a group.
  static void applyTabStops(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};
