#pragma once

// What the window manager (not the toolkit) says of one of our windows, and what the user does to
// it through the window manager, for the tests of our doors' window handling on X11.
#include "platform/testing/session_tools.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QString>
#include <QTest>
#include <QThread>
#include <QWidget>

namespace WindowManagerState {

// "Normal" or "Iconic" (else what xprop printed).
inline QString of(const QWidget* window) {
  const QString text = SessionTools::output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                                                    QStringLiteral("WM_STATE")});
  const auto match = QRegularExpression(QStringLiteral("window state: (\\w+)")).match(text);
  return match.hasMatch() ? match.captured(1) : text;
}

// The window manager minimises the window, as its title bar's button or a key would.
inline void minimise(const QWidget* window) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(window->winId())});
}

// Waits until the X server says `state` of the window, without handling a single event of ours.
inline bool serverSays(const QWidget* window, const QString& state, int timeoutMs = 15000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    if (of(window) == state) return true;
    QThread::msleep(50);
  }
  return false;
}

// The user minimises `window` the moment a door has brought it back (the door's own work done,
// nothing the X server sent handled yet), and the interface thread then catches up: what went
// wrong, in round `round`, or empty when the window stays as the user left it.
inline QString userMinimisesTheMomentAfterTheDoor(const QWidget* window, int round) {
  if (!serverSays(window, QStringLiteral("Normal"))) return QStringLiteral("the door did not bring the window back");
  minimise(window);
  if (!serverSays(window, QStringLiteral("Iconic"))) return QStringLiteral("the window manager did not minimise the window");
  QTest::qWait(2000);  // the interface thread catches up
  const QString state = of(window);
  if (state != QStringLiteral("Iconic"))
    return QStringLiteral("round %1: the window is %2 again after the user minimised it").arg(round).arg(state);
  return {};
}

}  // namespace WindowManagerState
