#pragma once

#include "ui/windows/quillora_window_resize_edge_providing.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class AppSettings;
class CameraOverlayCaptureService;
class QScreen;

// The floating camera bubble: a frameless, non-activating tool window above other windows on
// every workspace, painting the bubble service's newest frame clipped to a rounded rectangle.
// It is moved by the application's borderless-window mover; the 14 × 14 corner at its bottom
// right resizes it and keeps its bottom-left corner in place.
class CameraOverlayBubbleWindow : public QWidget, public QuilloraWindowResizeEdgeProviding {
  Q_OBJECT
 public:
  static constexpr int kHandleSize = 14;

  CameraOverlayBubbleWindow(CameraOverlayCaptureService& service, double cornerRadius, bool mirrored);

  // The content the manager keeps in step with the settings.
  void setContent(double cornerRadius, bool mirrored);
  double cornerRadius() const { return m_cornerRadius; }
  bool isMirrored() const { return m_mirrored; }
  QRect handleRect() const { return QRect(width() - kHandleSize, height() - kHandleSize, kHandleSize, kHandleSize); }
  // No picture and no camera: the bubble says "No camera connected".
  bool showsNoCameraNotice() const;

  bool isUserResizing() const override { return m_resizing; }
  bool isResizeEdge(const QPoint& windowPoint) const override { return handleRect().contains(windowPoint); }

 signals:
  // The handle moved by (dx, dy) screen pixels since the previous report.
  void resizeDragged(int dx, int dy);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CameraOverlayCaptureService& m_service;
  double m_cornerRadius;
  bool m_mirrored;
  bool m_resizing = false;
  QPoint m_lastResizePoint;
  QImage m_frame;
};

// Owns one bubble window from its first presentation to its release by the overlay manager.
// Geometry is in screen pixels with y growing downwards; the visible frame of a screen is its
// available geometry.
class CameraOverlayWindowController : public QObject {
  Q_OBJECT
 public:
  static constexpr double kAlignmentDistance = 12;
  static constexpr double kMinimumWidth = 160;
  static constexpr double kMinimumHeight = 90;

  CameraOverlayWindowController(CameraOverlayCaptureService& service, AppSettings& settings, QObject* parent = nullptr);
  ~CameraOverlayWindowController() override;

  CameraOverlayBubbleWindow* window() const { return m_window; }

  // Places the bubble at the stored position on `screen`, aligned to the margin lines, and shows
  // it without taking the focus. No screen: nothing happens.
  void present(QScreen* screen, double margin, bool useStoredMargin);
  // Resizes by a handle movement (dx right, dy down); the bottom-left corner stays.
  void resizeBy(double dx, double dy);
  // A left button went up somewhere in the application: align to the margins and store.
  void handleMouseUp();

  // Where a bubble of `size` first appears for a position preset name (the primary screen).
  static QPointF initialOrigin(const QString& preset, const QSizeF& size, double margin, QScreen* screen);
  // Pulls each edge closer than 12 px to its margin line onto it; never resizes, never clamps.
  static QRectF marginAlignedFrame(const QRectF& frame, const QRectF& visible, double margin);
  // Keeps the frame inside the margins; the left and bottom margins win when it cannot fit.
  static QRectF clampedToVisibleFrame(const QRectF& frame, const QRectF& visible, double margin);
  // The placement of the shared picture-in-picture layout (y up) turned to screen rows.
  static QRectF placedFrame(const QRectF& visible, const QSizeF& size, double normalizedX, double normalizedY);
  // Stores the window frame as the shared normalised position.
  static void storePosition(const QRectF& frame, const QRectF& visible, AppSettings& settings);
  // The screen a bubble opens on: the one holding (0, 0), else the primary one.
  static QScreen* primaryScreen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setFrame(const QRectF& frame);

  CameraOverlayCaptureService& m_service;
  AppSettings& m_settings;
  QPointer<CameraOverlayBubbleWindow> m_window;
  quint32 m_excludedWindowId = 0;
};
