#pragma once

#include <QObject>
#include <QRegion>

class QWidget;

// Cuts a window to its rounded card while no compositing manager runs (X11), on every show and
// resize: what is outside the card then shows the screen, not black.
class RoundedCardCutter : public QObject {
  Q_OBJECT
 public:
  RoundedCardCutter(QWidget* window, double radius);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cut();
  QWidget* m_window;
  double m_radius;
  QRegion m_applied;
};
