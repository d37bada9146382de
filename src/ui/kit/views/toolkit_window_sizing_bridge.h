#pragma once

#include "ui/kit/toolkit_window_tool.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// Gives a tool window the minimum content size of its tool. Installed on the window's root
// widget, it applies when the window is first shown and again whenever the tool changes while the
// window is shown: the window's minimum size becomes the tool's, and a window smaller than that by
// more than half a unit grows to it (only the short dimension). The bridge lives as long as the
// widget it watches.
class ToolkitWindowSizingBridge : public QObject {
  Q_OBJECT
 public:
  static ToolkitWindowSizingBridge* install(QWidget* root, ToolkitWindowTool tool);

  ToolkitWindowTool tool() const { return m_tool; }
  void setTool(ToolkitWindowTool tool);
  // The sizing step for `tool` on `window` (its top-level widget).
  static void applySizing(ToolkitWindowTool tool, QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ToolkitWindowSizingBridge(QWidget* root, ToolkitWindowTool tool);
  void watchWindow();

  QPointer<QWidget> m_root;
  QPointer<QWidget> m_window;
  ToolkitWindowTool m_tool;
  bool m_applied = false;
};
