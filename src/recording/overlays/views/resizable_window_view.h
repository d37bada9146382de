#pragma once

#include "recording/overlays/resizable_overlay_geometry.h"
#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>

class AppSettings;
class QVBoxLayout;

// The content of a resizable overlay window (the control bar, its size preview): it holds the
// real content, resizes its window from any of the four 8-px edge bands within 280…480 ×
// 180…360, shows resize cursors over them, and stores the final size in the settings at
// mouse-up ("RecordingOverlayWidth"/"...Height"), also when it did not change. It watches the
// window's mouse events before its content does, so the content can cover the whole window.
// The window mover leaves presses on the bands alone (QuilloraWindowResizeEdgeProviding).
class ResizableWindowView : public QWidget, public QuilloraWindowResizeEdgeProviding {
  Q_OBJECT
 public:
  explicit ResizableWindowView(AppSettings& settings, QWidget* parent = nullptr);
  ~ResizableWindowView() override;

  void setHostedContentView(QWidget* content);
  QWidget* hostedContentView() const { return m_hosted; }
  // Lays the content out at once to fill the view.
  void refreshHostedLayout();

  std::optional<ResizableOverlayGeometry::Edge> resizeEdge(const QPoint& viewPoint) const;
  bool isUserResizing() const override { return m_isUserResizing; }
  bool isResizeEdge(const QPoint& windowPoint) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool handleWindowMouse(QEvent* event);
  void finishResize();
  void updateHoverCursor(const QPoint& viewPoint);

  AppSettings& m_settings;
  QVBoxLayout* m_layout = nullptr;
  QPointer<QWidget> m_hosted;
  bool m_isUserResizing = false;
  std::optional<ResizableOverlayGeometry::Edge> m_resizeEdge;
  QPoint m_initialMouseLocation;
  QRect m_initialWindowFrame;
};
