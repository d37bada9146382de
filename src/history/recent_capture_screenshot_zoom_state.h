#pragma once

#include <QObject>
#include <QString>

// The zoom of a screenshot preview, shared by the inline preview and its full-screen window so
// both show the same magnification. 1 is the fitted size; every change is clamped to 1…4 and
// sets the pinch base to the same factor. Main thread.
class RecentCaptureScreenshotZoomState : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMinimum = 1.0;
  static constexpr double kMaximum = 4.0;
  static constexpr double kStep = 1.25;
  static constexpr double kZoomedInThreshold = 1.01;
  static constexpr double kPinchThreshold = 0.001;

  using QObject::QObject;

  double zoomScale() const { return m_zoomScale; }
  double pinchBaseScale() const { return m_pinchBaseScale; }
  bool isZoomedIn() const { return m_zoomScale > kZoomedInThreshold; }

  // Clamped to 1…4; zoomScale first, then pinchBaseScale.
  void setZoom(double factor);
  void zoomIn() { setZoom(m_zoomScale * kStep); }
  void zoomOut() { setZoom(m_zoomScale / kStep); }
  void zoomToFit() { setZoom(kMinimum); }

  static double clamped(double factor);
  // "Fit" at or below 1.01, else the rounded percentage ("156%").
  static QString zoomLabel(double factor);

 signals:
  void zoomScaleChanged(double scale);

 private:
  double m_zoomScale = 1.0;
  double m_pinchBaseScale = 1.0;
};
