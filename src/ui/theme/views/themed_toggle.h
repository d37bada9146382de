#pragma once

#include "ui/theme/themed_control_bodies.h"

#include <QAbstractButton>

class AppSettings;
#include <QVariantAnimation>

// An on/off switch in the current theme's look: label at the leading edge, switch at the
// trailing edge (only the switch takes clicks). With the "onOffCircles" control style it shows
// an "Off" and an "On" circle instead, in every theme.
class ThemedToggle : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ThemedToggle(const QString& label = {}, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  bool showsOnOffCircles() const;
  SwitchBody switchBody() const;
  QRectF switchRect() const;
  QRectF circleRect(bool on) const;
  // 0 (off) … 1 (on) as the thumb stands now; between the two only while it animates.
  double thumbPosition() const { return m_thumb; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void nextCheckState() override;
  bool event(QEvent* event) override;

 private:
  void animateTo(bool on);
  QRectF switchRectFor(SwitchBody body) const;
  bool circlesChosen(const AppSettings* settings) const;
  void settle();

  QVariantAnimation m_thumbAnimation;
  QVariantAnimation m_trackAnimation;
  double m_thumb = 0;
  double m_track = 0;
  int m_pressedCircle = -1;  // 0 "Off", 1 "On"
};
