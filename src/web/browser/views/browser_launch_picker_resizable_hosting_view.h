#pragma once

#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QFlags>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

// The edges of a borderless panel the user drags to resize it (y grows downward: top is the
// window's minimum y).
enum class BrowserLaunchPickerResizeEdge { left = 1, right = 2, bottom = 4, top = 8 };
Q_DECLARE_FLAGS(BrowserLaunchPickerResizeEdges, BrowserLaunchPickerResizeEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(BrowserLaunchPickerResizeEdges)

// Hosts a panel's content and lets the user resize the borderless window by dragging a 10-point
// band along its edges, within the view's own bounds and the window's. A drag is measured from
// its start, never incrementally. The content fills the view; the content never sizes the window.
class BrowserLaunchPickerResizableHostingView : public QWidget, public QuilloraWindowResizeEdgeProviding {
  Q_OBJECT
 public:
  static constexpr double kEdgeBand = 10;
  static constexpr double kTinyWindow = 20;

  explicit BrowserLaunchPickerResizableHostingView(QWidget* rootView = nullptr, QWidget* parent = nullptr);

  // Replaces the hosted content (the previous one is deleted).
  void setRootView(QWidget* rootView);
  QWidget* rootView() const { return m_rootView; }

  QSizeF resizeMinSize() const { return m_resizeMinSize; }
  QSizeF resizeMaxSize() const { return m_resizeMaxSize; }
  void setResizeMinSize(const QSizeF& size) { m_resizeMinSize = size; }
  void setResizeMaxSize(const QSizeF& size) { m_resizeMaxSize = size; }
  BrowserLaunchPickerResizeEdges activeResizeEdges() const { return m_activeEdges; }

  // The edges at a point of the window (in its coordinates); none without a window, outside it
  // or when the window is 20 points or less in either direction.
  BrowserLaunchPickerResizeEdges resizeEdges(const QPointF& windowPoint) const;
  // A proposed frame width (height) within the window's and the view's bounds, against the
  // frame the drag started from.
  double clampedWidth(double proposed) const;
  double clampedHeight(double proposed) const;

  bool isUserResizing() const override { return m_isUserResizing; }
  bool isResizeEdge(const QPoint& windowPoint) const override { return resizeEdges(QPointF(windowPoint)) != 0; }

  QSize sizeHint() const override { return {}; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool beginResize(const QPointF& windowPoint, const QPointF& globalPoint);
  void dragResize(const QPointF& globalPoint);
  void updateCursor(const QPointF& windowPoint);

  QWidget* m_rootView = nullptr;
  QSizeF m_resizeMinSize{0, 0};
  QSizeF m_resizeMaxSize;
  bool m_isUserResizing = false;
  BrowserLaunchPickerResizeEdges m_activeEdges;
  QPointF m_resizeStartMouse;
  QRectF m_resizeStartFrame;
};

// Makes the window resizable from its edges up to at least 8000 x 6000 with the given minimum;
// a hosting view among its direct content takes the same bounds.
void applyBrowserLaunchPickerResizing(QWidget* window, double minimumWidth, double minimumHeight);
