#pragma once

#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QWidget>

class QTimer;

// The top-level window of a capture browser (tabbed or standalone): frameless, resized by the
// user from its 6-pixel edges through the window manager. It tells its controller when it is
// about to close and when the user resizes it (a resize by code is not the user's).
class WebCaptureBrowserWindow final : public QWidget, public QuilloraWindowResizeEdgeProviding {
  Q_OBJECT
 public:
  static constexpr int kResizeBand = 6;
  static constexpr int kLiveResizeSettleMs = 400;

  explicit WebCaptureBrowserWindow(QWidget* parent = nullptr);
  ~WebCaptureBrowserWindow() override;

  bool isUserResizing() const override { return m_liveResizing; }
  bool isResizeEdge(const QPoint& windowPoint) const override;
  // Marks the start of a resize by the user (the window manager then resizes the window).
  void beginLiveResize();
  // Moves a window just placed right and down, a step at a time, while another shown browser
  // window (a capture or a recording one) sits at its place: none opens exactly on another.
  void stepClearOfOtherBrowserWindows();

 signals:
  void willClose();
  void liveResized();
  void liveResizeEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Qt::Edges edgesAt(const QPoint& windowPoint) const;

  bool m_liveResizing = false;
  QTimer* m_liveResizeSettle = nullptr;
};
