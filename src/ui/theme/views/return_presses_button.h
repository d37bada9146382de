#pragma once

#include <QObject>

// Return and Enter press the focused push button, as Space does, in every themed window (as on
// this desktop's dialogs, where the focused button is the one Return presses): before a window's
// own Return (a card's "choose", a dialog's default button) takes the key. Check boxes and other
// toggles keep Space alone. One filter on the application; installed with the interface theme.
class QAbstractButton;

class ReturnPressesButton final : public QObject {
  Q_OBJECT
 public:
  static void install();
  // A button of another kind that Return presses too: a row that shows or hides a section acts
  // on Return as a push button does.
  static void pressOnReturn(QAbstractButton* button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
};
