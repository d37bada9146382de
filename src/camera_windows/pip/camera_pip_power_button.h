#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

struct ColorVisionSettings;
struct ThemeContext;

// The round power button of the camera settings cards: shows the switch state, runs its click
// through whatever the card connects (the power controller), holds no state of its own. Only the
// circle takes clicks. The symbol's glow is four blurred layers, rendered once per colour.
class CameraPiPPowerButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit CameraPiPPowerButton(QWidget* parent = nullptr);

  bool isOn() const { return m_isOn; }
  void setOn(bool on);

  // On and off colour for a theme definition and the colour-vision settings.
  static QColor stateColor(bool isOn, const ThemeContext& theme, const ColorVisionSettings& vision);
  QColor currentStateColor() const;

  QSize sizeHint() const override { return QSize(46, 46); }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void refreshTexts();
  const QImage& glowLayers(const QColor& color, qreal dpr);

  bool m_isOn = false;
  QImage m_glow;
  QColor m_glowColor;
  bool m_glowOn = false;
  qreal m_glowDpr = 0;
};
