#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <array>

// The lens state of one guide panel: on or off, zoom, requested diameter and centre. The panel's
// controller makes one and keeps it for the run; nothing of it is stored. Every write of the zoom
// or the diameter is normalised at once (zoom to the nearest of its steps, the diameter into
// 120...224), so observers only ever see allowed values. Main thread only.
class MiniMagnifierSession : public QObject {
  Q_OBJECT
 public:
  static constexpr double kMinimumZoom = 1.5;
  static constexpr double kMaximumZoom = 5.0;
  static constexpr double kZoomStep = 0.25;
  static constexpr double kDefaultZoom = 2.5;
  static constexpr double kMinimumDiameter = 120;
  static constexpr double kMaximumDiameter = 224;
  static constexpr double kDiameterStep = 10;

  // 1.5, 1.75, ... 5.0.
  static const std::array<double, 15>& zoomSteps();
  static double normalizedMagnification(double value);
  static double normalizedLensDiameter(double value);
  // "2.5×", "3×", "1.75×".
  static QString magnificationLabel(double magnification);

  explicit MiniMagnifierSession(QObject* parent = nullptr);

  bool isOn() const { return m_isOn; }
  void setOn(bool on);
  double magnification() const { return m_magnification; }
  void setMagnification(double value);
  double lensDiameter() const { return m_lensDiameter; }
  void setLensDiameter(double value);
  QPointF center() const { return m_center; }
  bool userHasMovedLens() const { return m_userHasMovedLens; }
  void markLensMoved() { m_userHasMovedLens = true; }
  QString magnificationLabel() const { return magnificationLabel(m_magnification); }

  // The centre for a content area of `size`: the stored one unchanged when the area has no room
  // for a usable lens, the stored one kept inside once the user moved the lens, else lens and bar
  // centred together.
  QPointF resolvedCenter(const QSizeF& size) const;
  void fitCenter(const QSizeF& size);
  // The drag target: marks the lens as moved and stores `point` kept inside the area.
  void moveLens(const QPointF& point, const QSizeF& size);

 signals:
  void isOnChanged(bool on);
  void magnificationChanged(double magnification);
  void lensDiameterChanged(double diameter);
  void centerChanged(QPointF center);

 private:
  void setCenter(const QPointF& center);

  bool m_isOn = false;
  double m_magnification = kDefaultZoom;
  double m_lensDiameter = kMaximumDiameter;
  QPointF m_center;
  bool m_userHasMovedLens = false;
};
