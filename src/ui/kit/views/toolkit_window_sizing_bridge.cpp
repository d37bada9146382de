#include "ui/kit/views/toolkit_window_sizing_bridge.h"

#include <QEvent>
#include <QSize>
#include <cmath>

ToolkitWindowSizingBridge* ToolkitWindowSizingBridge::install(QWidget* root, ToolkitWindowTool tool) {
  return root ? new ToolkitWindowSizingBridge(root, tool) : nullptr;
}

ToolkitWindowSizingBridge::ToolkitWindowSizingBridge(QWidget* root, ToolkitWindowTool tool)
    : QObject(root), m_root(root), m_tool(tool) {
  root->installEventFilter(this);
  watchWindow();
  if (m_window && m_window->isVisible()) {
    m_applied = true;
    applySizing(m_tool, m_window);
  }
}

void ToolkitWindowSizingBridge::watchWindow() {
  QWidget* window = m_root ? m_root->window() : nullptr;
  if (window == m_window) return;
  if (m_window && m_window != m_root) m_window->removeEventFilter(this);
  m_window = window;
  m_applied = false;
  if (m_window && m_window != m_root) m_window->installEventFilter(this);
}

void ToolkitWindowSizingBridge::setTool(ToolkitWindowTool tool) {
  m_tool = tool;
  watchWindow();
  if (m_window && m_window->isVisible()) {
    m_applied = true;
    applySizing(m_tool, m_window);
  }
}

void ToolkitWindowSizingBridge::applySizing(ToolkitWindowTool tool, QWidget* window) {
  if (!window) return;
  window = window->window();
  const QSizeF minimum = ToolkitWindowSizing::minimumSize(tool);
  window->setMinimumSize(int(std::ceil(minimum.width())), int(std::ceil(minimum.height())));
  // A frameless tool window's content is the whole window.
  if (const auto grown = ToolkitWindowSizing::grownContentSize(QSizeF(window->size()), minimum))
    window->resize(int(std::ceil(grown->width())), int(std::ceil(grown->height())));
}

bool ToolkitWindowSizingBridge::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_root && event->type() == QEvent::ParentChange) watchWindow();
  if (watched == m_window && event->type() == QEvent::Show && !m_applied) {
    m_applied = true;
    applySizing(m_tool, m_window);
  }
  return false;
}
