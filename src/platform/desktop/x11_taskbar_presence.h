#pragma once

#include <QObject>

class QWindow;

// Whether our windows show in the taskbar, through the EWMH hint _NET_WM_STATE_SKIP_TASKBAR:
// set on every top-level window of ours, those on screen now (asked of the window manager) and
// those shown later (written before they are mapped). Without an X11 connection it only
// remembers the choice.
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

  bool m_shown = true;
  bool m_filtering = false;
};
