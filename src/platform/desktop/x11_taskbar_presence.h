#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWindow;

// Whether our windows show in the taskbar, through the EWMH hint _NET_WM_STATE_SKIP_TASKBAR:
// set on every top-level window of ours, those on screen now (asked of the window manager) and
// those shown later (written before they are mapped). Without an X11 connection it only
// remembers the choice. Out of the taskbar, our windows are passed over by window managers that
// give the keyboard back only to taskbar windows when the window that had it closes (openbox):
// it is then given back here, to the window of ours that had it before.
class X11TaskbarPresence : public QObject {
  Q_OBJECT
 public:
  static X11TaskbarPresence& shared();

  void setShownInTaskbar(bool shown);
  bool isShownInTaskbar() const { return m_shown; }

  // Whether the window currently carries the skip-taskbar hint (asks the X server).
  static bool windowSkipsTaskbar(QWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit X11TaskbarPresence(QObject* parent = nullptr);
  void apply(QWindow* window, bool mapped);
  void noteFocus(QWindow* window);
  void windowHidden(QWindow* window);
  void handBack(quint32 closed, int attempt);

  QList<QPointer<QWindow>> m_focusOrder;  // the windows that had the keyboard, latest first

  bool m_shown = true;
  bool m_filtering = false;
};
