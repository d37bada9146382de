#pragma once

#include "platform/testing/session_tools.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QTest>

// A real click through the X server, which moves the user time the window manager weighs an
// activation against (a synthetic click does not).
namespace realclick {

// Counts the presses our windows receive, so a test can wait until a real click has arrived.
class PressCounter : public QObject {
 public:
  PressCounter() { QCoreApplication::instance()->installEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType()) ++presses;
    return false;
  }
};

// Returns once the press has reached the application.
inline bool clickAt(const QPoint& global) {
  PressCounter counter;
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                   QString::number(global.y()), QStringLiteral("click"),
                                                   QStringLiteral("1")});
  return QTest::qWaitFor([&counter] { return counter.presses > 0; }, 10000);
}

}  // namespace realclick
