#include "ui/kit/views/toolkit_window_sizing_bridge.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QSize>
#include <algorithm>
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
  QSizeF minimum = ToolkitWindowSizing::minimumSize(tool);
  // A small screen at a large interface scale (1920 × 1080 at twice the scale is 960 × 540) holds
  // the whole window all the same, though smaller than it would be.
  const QScreen* screen = window->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  if (!area.isEmpty()) minimum = minimum.boundedTo(QSizeF(area.size()));
  window->setMinimumSize(int(std::ceil(minimum.width())), int(std::ceil(minimum.height())));
  // A frameless tool window's content is the whole window.
  if (const auto grown = ToolkitWindowSizing::grownContentSize(QSizeF(window->size()), minimum))
    window->resize(int(std::ceil(grown->width())), int(std::ceil(grown->height())));
  if (area.isEmpty()) return;
  if (!(window->size().width() <= area.width() && window->size().height() <= area.height()))
    window->resize(window->size().boundedTo(area.size()));
  const QRect frame = window->frameGeometry();
  QPoint at = window->pos();
  at.rx() += std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())) - frame.left();
  at.ry() += std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())) - frame.top();
  if (at != window->pos()) window->move(at);
}

bool ToolkitWindowSizingBridge::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_root && event->type() == QEvent::ParentChange) watchWindow();
  if (watched == m_window && event->type() == QEvent::Show && !m_applied) {
    m_applied = true;
    applySizing(m_tool, m_window);
  }
  return false;
}
