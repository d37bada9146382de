#include "web/capture/views/web_capture_browser_window.h"

#include "web/capture/web_capture_window_frame_store.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

void WebCaptureBrowserWindow::stepClearOfOtherBrowserWindows() {
  constexpr int kStep = 28;
  constexpr int kNear = 8;
  for (int step = 0; step < 10; ++step) {
    bool covered = false;
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other == this || !other->isVisible() || !qobject_cast<WebCaptureBrowserWindow*>(other)) continue;
      if ((other->geometry().topLeft() - geometry().topLeft()).manhattanLength() <= kNear) covered = true;
    }
    if (!covered) return;
    const QRectF moved = WebCaptureWindowFrameStore::clampWebCaptureWindowFrameToScreen(
        QRectF(geometry()).translated(kStep, kStep));
    if (moved.toRect().topLeft() == geometry().topLeft()) return;  // at the screen's edge
    setGeometry(moved.toRect());
  }
}

WebCaptureBrowserWindow::WebCaptureBrowserWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setMinimumSize(600, 400);
  m_liveResizeSettle = new QTimer(this);
  m_liveResizeSettle->setSingleShot(true);
  m_liveResizeSettle->setInterval(kLiveResizeSettleMs);
  connect(m_liveResizeSettle, &QTimer::timeout, this, [this] {
    if (!m_liveResizing) return;
    m_liveResizing = false;
    emit liveResizeEnded();
  });
  // Presses land on the content, which fills the window: the edges are watched for the window.
  qApp->installEventFilter(this);
}

WebCaptureBrowserWindow::~WebCaptureBrowserWindow() { qApp->removeEventFilter(this); }

Qt::Edges WebCaptureBrowserWindow::edgesAt(const QPoint& p) const {
  Qt::Edges edges;
  if (p.x() < kResizeBand) edges |= Qt::LeftEdge;
  if (p.x() >= width() - kResizeBand) edges |= Qt::RightEdge;
  if (p.y() < kResizeBand) edges |= Qt::TopEdge;
  if (p.y() >= height() - kResizeBand) edges |= Qt::BottomEdge;
  return edges;
}

bool WebCaptureBrowserWindow::isResizeEdge(const QPoint& windowPoint) const { return edgesAt(windowPoint) != 0; }

void WebCaptureBrowserWindow::beginLiveResize() {
  m_liveResizing = true;
  m_liveResizeSettle->start();
}

bool WebCaptureBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != this) return false;
  auto* press = static_cast<QMouseEvent*>(event);
  if (press->button() != Qt::LeftButton) return false;
  const Qt::Edges edges = edgesAt(mapFromGlobal(press->globalPosition().toPoint()));
  if (!edges || !windowHandle()) return false;
  if (!windowHandle()->startSystemResize(edges)) return false;
  beginLiveResize();
  return true;
}

void WebCaptureBrowserWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_liveResizing) return;
  m_liveResizeSettle->start();
  emit liveResized();
}

void WebCaptureBrowserWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted()) emit willClose();
}
