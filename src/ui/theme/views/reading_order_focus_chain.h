#pragma once

#include <QList>
#include <QObject>

class QLayout;
class QWidget;

// Tab and Shift+Tab follow the order a reader meets the controls in, in every themed window and
// sheet. The platform orders the focus chain by when each widget was made, which our views do
// out of place (a card's header after its body, a row's trailing button first, a page's parts
// before the page): just before a Tab moves the focus, the window's chain is put in the order
// of its layouts (each box from its leading edge, each grid row by row), only where it differs.
// First the stops are settled: a group of options is one (OptionGroupKeys), and a scroll area
// whose page has stops of its own is none. One filter on the application serves every window; installed with the interface theme.
class ReadingOrderFocusChain final : public QObject {
  Q_OBJECT
 public:
  static void install();
  // The focusable widgets under `root` in reading order.
  static QList<QWidget*> readingOrder(QWidget* root);
  // Puts `window`'s focus chain in reading order.
  static void apply(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};
