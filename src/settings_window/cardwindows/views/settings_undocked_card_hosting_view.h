#pragma once

#include "settings_window/cardwindows/settings_undocked_card_geometry.h"
#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>

// A parked panel's content: hosts the panel's root view and resizes the panel itself when the
// user drags the band around the card's edge (8 outside to 4 inside it), with resize cursors
// along the band. Each drag step is computed from the press, within the card's minimum and
// maximum sizes; at the release the owner is told (it saves the frame). The window mover starts
// no drag on the band, nor while a resize runs.
class SettingsUndockedCardHostingView : public QWidget, public QuilloraWindowResizeEdgeProviding {
  Q_OBJECT
 public:
  explicit SettingsUndockedCardHostingView(QWidget* rootView, QWidget* parent = nullptr);

  QWidget* rootView() const { return m_rootView; }
  QSizeF resizeMinSize() const { return m_resizeMinSize; }
  QSizeF resizeMaxSize() const { return m_resizeMaxSize; }
  void setResizeMinSize(const QSizeF& size) { m_resizeMinSize = size; }
  void setResizeMaxSize(const QSizeF& size) { m_resizeMaxSize = size; }
  SettingsUndockedCardResizeEdges activeResizeEdges() const { return m_activeEdges; }
  // Told at the end of every margin resize.
  void setOnResizeFinished(std::function<void()> handler) { m_onResizeFinished = std::move(handler); }

  // The edges at a point of the panel (its coordinates); none without a panel around the view.
  SettingsUndockedCardResizeEdges resizeEdges(const QPointF& windowPoint) const;
  bool isUserResizing() const override { return m_isUserResizing; }
  bool isResizeEdge(const QPoint& windowPoint) const override { return resizeEdges(QPointF(windowPoint)) != 0; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Band;
  friend class Band;

  bool beginResize(const QPointF& windowPoint, const QPointF& globalPoint);
  void dragResize(const QPointF& globalPoint);
  void endResize();

  QWidget* m_rootView;
  Band* m_band;
  QSizeF m_resizeMinSize{0, 0};
  QSizeF m_resizeMaxSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  bool m_isUserResizing = false;
  SettingsUndockedCardResizeEdges m_activeEdges;
  QPointF m_resizeStartMouse;
  QRectF m_resizeStartFrame;
  std::function<void()> m_onResizeFinished;
};

// Lies behind a parked panel's card and moves the panel by the outer ring of its margin (24
// wide); presses inside the ring go to the card above.
class SettingsUndockedCardMarginDragHandleView : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsUndockedCardMarginDragHandleView(QWidget* parent = nullptr);
  double margin() const { return m_margin; }
  void setMargin(double margin);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutStrips();

  double m_margin = SettingsUndockedCardGeometry::kMargin;
  QList<QWidget*> m_strips;
};
