#pragma once

#include <QWidget>

// The floating toolkit's window: frameless, above other windows on every workspace, out of the
// taskbar and pager, translucent, and never taking the keyboard focus (shown without activating).
// Its window states are written before each mapping, after the application's own taskbar choice,
// so the window manager maps it with them.
class FloatingPanel : public QWidget {
  Q_OBJECT
 public:
  explicit FloatingPanel(QWidget* parent = nullptr);

  // The states are asked of the X server (tests).
  static bool hasWindowState(QWidget* window, const char* stateName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void writeWindowStates();
};
