#pragma once

#include <QObject>

class QWidget;

// Sliders and spin boxes take the mouse wheel only while they have the keyboard focus. Over an
// unfocused one the wheel scrolls what holds it (the page goes on scrolling as the pointer passes
// over a slider), and the wheel never gives them the focus. One filter on the application serves
// every window; installed with the interface theme at start-up.
class WheelFocusGuard final : public QObject {
  Q_OBJECT
 public:
  static void install();
  // The slider or spin box `widget` is or lies in, if any.
  static QWidget* wheelControl(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};
