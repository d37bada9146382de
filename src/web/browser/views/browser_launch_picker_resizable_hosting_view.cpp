#include "web/browser/views/browser_launch_picker_resizable_hosting_view.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

constexpr double kLargestSize = std::numeric_limits<int>::max() / 2.0;

// The window-size bound the hosting view reads (Qt keeps the frame and content sizes alike for a
// frameless window).
double hostingWindowMaxWidth(const QWidget* window) { return window->maximumWidth(); }
double hostingWindowMaxHeight(const QWidget* window) { return window->maximumHeight(); }

double hostingClamp(double proposed, double start, double windowMin, double viewMin, double windowMax, double viewMax) {
  const double minimum = std::max(windowMin, viewMin);
  double maximum;
  if (windowMax <= start + 0.5 && viewMax > start + 0.5) maximum = viewMax;
  else maximum = std::max(std::min(viewMax, windowMax), minimum);
  return std::min(maximum, std::max(proposed, minimum));
}

}  // namespace

BrowserLaunchPickerResizableHostingView::BrowserLaunchPickerResizableHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent), m_resizeMaxSize(kLargestSize, kLargestSize) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setRootView(rootView);
}

void BrowserLaunchPickerResizableHostingView::setRootView(QWidget* rootView) {
  if (m_rootView == rootView) return;
  if (m_rootView) {
    m_rootView->removeEventFilter(this);
    delete m_rootView;
  }
  m_rootView = rootView;
  if (!rootView) return;
  layout()->addWidget(rootView);
  rootView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Presses on the band reach the edge handling even over interactive content.
  for (QWidget* child : rootView->findChildren<QWidget*>()) child->installEventFilter(this);
  rootView->installEventFilter(this);
}

BrowserLaunchPickerResizeEdges BrowserLaunchPickerResizableHostingView::resizeEdges(const QPointF& p) const {
  const QWidget* w = window();
  if (!w || w == this) return {};
  const QRectF bounds(0, 0, w->width(), w->height());
  // Half-open containment: the minimum sides belong to the rectangle, the maximum ones do not.
  auto contains = [](const QRectF& r, const QPointF& q) {
    return q.x() >= r.left() && q.x() < r.right() && q.y() >= r.top() && q.y() < r.bottom();
  };
  if (!contains(bounds, p)) return {};
  if (bounds.width() <= kTinyWindow || bounds.height() <= kTinyWindow) return {};
  const QRectF inner = bounds.adjusted(kEdgeBand, kEdgeBand, -kEdgeBand, -kEdgeBand);
  if (contains(inner, p)) return {};
  BrowserLaunchPickerResizeEdges edges;
  if (p.x() <= inner.left()) edges |= BrowserLaunchPickerResizeEdge::left;
  if (p.x() >= inner.right()) edges |= BrowserLaunchPickerResizeEdge::right;
  if (p.y() <= inner.top()) edges |= BrowserLaunchPickerResizeEdge::top;
  if (p.y() >= inner.bottom()) edges |= BrowserLaunchPickerResizeEdge::bottom;
  return edges;
}

double BrowserLaunchPickerResizableHostingView::clampedWidth(double proposed) const {
  const QWidget* w = window();
  return hostingClamp(proposed, m_resizeStartFrame.width(), w->minimumWidth(), m_resizeMinSize.width(),
                      hostingWindowMaxWidth(w), m_resizeMaxSize.width());
}

double BrowserLaunchPickerResizableHostingView::clampedHeight(double proposed) const {
  const QWidget* w = window();
  return hostingClamp(proposed, m_resizeStartFrame.height(), w->minimumHeight(), m_resizeMinSize.height(),
                      hostingWindowMaxHeight(w), m_resizeMaxSize.height());
}

bool BrowserLaunchPickerResizableHostingView::beginResize(const QPointF& windowPoint, const QPointF& globalPoint) {
  const BrowserLaunchPickerResizeEdges edges = resizeEdges(windowPoint);
  if (!edges || window() == this) return false;
  m_isUserResizing = true;
  m_activeEdges = edges;
  m_resizeStartMouse = globalPoint;
  m_resizeStartFrame = QRectF(window()->geometry());
  return true;
}

void BrowserLaunchPickerResizableHostingView::dragResize(const QPointF& globalPoint) {
  QWidget* w = window();
  const double dx = globalPoint.x() - m_resizeStartMouse.x();
  const double dy = globalPoint.y() - m_resizeStartMouse.y();
  QRectF frame = m_resizeStartFrame;
  if (m_activeEdges & BrowserLaunchPickerResizeEdge::left) {
    const double width = clampedWidth(m_resizeStartFrame.width() - dx);
    frame.setLeft(m_resizeStartFrame.right() - width);
    frame.setWidth(width);
  } else if (m_activeEdges & BrowserLaunchPickerResizeEdge::right) {
    frame.setWidth(clampedWidth(m_resizeStartFrame.width() + dx));
  }
  if (m_activeEdges & BrowserLaunchPickerResizeEdge::top) {
    const double height = clampedHeight(m_resizeStartFrame.height() - dy);
    frame.setTop(m_resizeStartFrame.bottom() - height);
    frame.setHeight(height);
  } else if (m_activeEdges & BrowserLaunchPickerResizeEdge::bottom) {
    frame.setHeight(clampedHeight(m_resizeStartFrame.height() + dy));
  }
  const QRect next = frame.toRect();
  // A window maximum left at the start size gives way to the view's own (Qt would clamp to it).
  if (next.width() > w->maximumWidth()) w->setMaximumWidth(next.width());
  if (next.height() > w->maximumHeight()) w->setMaximumHeight(next.height());
  if (next != w->geometry()) w->setGeometry(next);
}

void BrowserLaunchPickerResizableHostingView::updateCursor(const QPointF& windowPoint) {
  const BrowserLaunchPickerResizeEdges edges = m_isUserResizing ? m_activeEdges : resizeEdges(windowPoint);
  if (edges & (BrowserLaunchPickerResizeEdge::left | BrowserLaunchPickerResizeEdge::right)) setCursor(Qt::SizeHorCursor);
  else if (edges) setCursor(Qt::SizeVerCursor);
  else unsetCursor();
}

void BrowserLaunchPickerResizableHostingView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton &&
      beginResize(mapTo(window(), event->position().toPoint()), event->globalPosition())) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void BrowserLaunchPickerResizableHostingView::mouseMoveEvent(QMouseEvent* event) {
  if (m_isUserResizing) {
    dragResize(event->globalPosition());
    event->accept();
    return;
  }
  updateCursor(mapTo(window(), event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void BrowserLaunchPickerResizableHostingView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_isUserResizing) {
    m_isUserResizing = false;
    m_activeEdges = {};
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void BrowserLaunchPickerResizableHostingView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_isUserResizing) unsetCursor();
}

bool BrowserLaunchPickerResizableHostingView::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      const QPointF windowPoint = widget->mapTo(window(), mouse->position().toPoint());
      // The pressed child keeps the pointer until the release: its moves come through here.
      return beginResize(windowPoint, mouse->globalPosition());
    }
    case QEvent::MouseMove:
      if (!m_isUserResizing) return false;
      dragResize(static_cast<QMouseEvent*>(event)->globalPosition());
      return true;
    case QEvent::MouseButtonRelease:
      if (!m_isUserResizing) return false;
      m_isUserResizing = false;
      m_activeEdges = {};
      return true;
    case QEvent::ChildAdded:
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
      return false;
    default:
      return false;
  }
}

void applyBrowserLaunchPickerResizing(QWidget* window, double minimumWidth, double minimumHeight) {
  if (!window) return;
  window->setMaximumSize(std::max(8000, window->maximumWidth()), std::max(6000, window->maximumHeight()));
  window->setMinimumSize(int(minimumWidth), int(minimumHeight));
  auto* host = qobject_cast<BrowserLaunchPickerResizableHostingView*>(window);
  if (!host) host = window->findChild<BrowserLaunchPickerResizableHostingView*>(QString(), Qt::FindDirectChildrenOnly);
  if (!host) return;
  host->setResizeMinSize(QSizeF(minimumWidth, minimumHeight));
  host->setResizeMaxSize(QSizeF(8000, 6000));
}
