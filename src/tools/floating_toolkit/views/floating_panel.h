#pragma once

#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QWidget>

// The floating toolkit's window: frameless, above other windows on every workspace, out of the
// taskbar and pager, translucent, and never taking the keyboard focus (shown without activating).
// Its window states are written before each mapping, after the application's own taskbar choice,
// so the window manager maps it with them. It takes its size from its content: the user drags it
// from any point of its background, edges included, and never resizes it.
class FloatingPanel : public QWidget, public QuilloraWindowResizeEdgeProviding {
  Q_OBJECT
 public:
  explicit FloatingPanel(QWidget* parent = nullptr);

  bool isUserResizing() const override { return false; }
  bool isResizeEdge(const QPoint&) const override { return false; }

  // The states are asked of the X server (tests).
  static bool hasWindowState(QWidget* window, const char* stateName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void writeWindowStates();
};
