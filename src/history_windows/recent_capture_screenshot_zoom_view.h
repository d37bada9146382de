#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class CaptureSymbolButton;
#include "history/recent_capture_screenshot_zoom_state.h"

// The image at its display size, centred in a document at least as large as the viewport.
class CenteredImageDocumentView : public QWidget {
  Q_OBJECT
 public:
  explicit CenteredImageDocumentView(QWidget* parent = nullptr);
  void setImage(const QImage& image);
  void setDisplaySize(const QSizeF& size);
  QSizeF displaySize() const { return m_displaySize; }
  QRectF imageRect() const { return m_imageRect; }
  // Sizes the document for a viewport of `viewport`; frames change only when they differ.
  void layoutDocument(const QSize& viewport);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_image;
  QSizeF m_displaySize{1, 1};
  QRectF m_imageRect;
};

// Turns pinch, two-finger double tap, Ctrl+wheel, double click, drag and wheel into zoom
// requests, full-screen requests and panning; it never changes its own zoom.
class ScreenshotImageScrollView : public QScrollArea {
  Q_OBJECT
 public:
  explicit ScreenshotImageScrollView(QWidget* parent = nullptr);
  CenteredImageDocumentView* documentView() const { return m_document; }
  void setZoomScale(double scale) { m_zoomScale = scale; }
  double zoomScale() const { return m_zoomScale; }
  std::function<void(double)> onZoomChange;
  std::function<void()> onDoubleClick;
  // The visible area changed size (the window, the scroll bars, the first layout).
  std::function<void()> onViewportResized;
  void relayout();
  // A pinch step: the base (at its start) times 1 + magnification, clamped.
  void magnify(Qt::NativeGestureType phase, double magnification);
  void smartMagnify();

 protected:
  bool viewportEvent(QEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void requestZoom(double factor);
  bool handleGesture(QEvent* event);

  CenteredImageDocumentView* m_document;
  double m_zoomScale = 1;
  double m_magnifyBaseScale = 1;
  bool m_isPanning = false;
  QPoint m_panStartLocation;
  QPoint m_panStartScroll;
};

// Fits the image into the space offered, multiplies by the zoom factor and shows it scrollable.
class RecentCaptureScreenshotZoomViewport : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureScreenshotZoomViewport(const QImage& image, RecentCaptureScreenshotZoomState* zoomState,
                                      std::function<void()> onDoubleClick = {}, QWidget* parent = nullptr);
  ScreenshotImageScrollView* scrollView() const { return m_scroll; }
  QSizeF displaySize() const;
  // The fitted size times the zoom factor (the offered size when either is empty).
  static QSizeF displaySizeFor(const QSizeF& image, const QSizeF& offered, double zoomScale);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void update();

  QImage m_image;
  QPointer<RecentCaptureScreenshotZoomState> m_zoomState;
  ScreenshotImageScrollView* m_scroll;
};

// Zoom out, the zoom label, zoom in, "Fit" and an optional full-screen button.
class RecentCaptureScreenshotZoomControls : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureScreenshotZoomControls(RecentCaptureScreenshotZoomState* zoomState, double maxZoom,
                                      const QColor& accentColor, bool showsFullscreenButton,
                                      std::function<void()> onFullscreen, QWidget* parent = nullptr);
  CaptureSymbolButton* zoomOutButton() const { return m_zoomOut; }
  CaptureSymbolButton* zoomInButton() const { return m_zoomIn; }
  QLabel* zoomLabel() const { return m_label; }
  class QPushButton* fitButton() const { return m_fit; }
  CaptureSymbolButton* fullscreenButton() const { return m_fullscreen; }

 private:
  void refresh();
  QPointer<RecentCaptureScreenshotZoomState> m_zoomState;
  double m_maxZoom;
  CaptureSymbolButton* m_zoomOut;
  QLabel* m_label;
  CaptureSymbolButton* m_zoomIn;
  class QPushButton* m_fit;
  CaptureSymbolButton* m_fullscreen = nullptr;
};

// The inline screenshot preview: the viewport above the zoom bar. A new reset token starts again
// at "Fit". While zoomed in it asks its host not to scroll (scrollLockChanged).
class RecentCaptureScreenshotZoomPreview : public QWidget {
  Q_OBJECT
 public:
  RecentCaptureScreenshotZoomPreview(const QImage& image, std::optional<double> maxPreviewHeight,
                                     const QColor& accentColor, const QUuid& resetToken,
                                     RecentCaptureScreenshotZoomState* zoomState, std::function<void()> onFullscreen,
                                     QWidget* parent = nullptr);
  void setResetToken(const QUuid& token);
  RecentCaptureScreenshotZoomViewport* viewport() const { return m_viewport; }
  RecentCaptureScreenshotZoomControls* controls() const { return m_controls; }
  bool isScrollLocked() const;

 signals:
  void scrollLockChanged(bool locked);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  QUuid m_resetToken;
  QPointer<RecentCaptureScreenshotZoomState> m_zoomState;
  RecentCaptureScreenshotZoomViewport* m_viewport;
  RecentCaptureScreenshotZoomControls* m_controls;
  QColor m_accent;
};
