#pragma once

#include <QProxyStyle>

// The application's style with check boxes every theme can show: the platform style draws a
// box's edge from the window colour, darker still, which vanishes on the dark themes' near-black
// windows. The box is drawn in the window's own text colour instead, so its edge and its mark
// stand out from the window and the field behind it at far more than 3:1 in every theme. A
// slider's groove likewise: the platform's is a pale line (about 2:1 on a light window, 1.3:1 on
// a dark one), so the track is drawn here, its unfilled part and its filled part each at 3:1 on
// the window and on a field, with the platform's handle over it; and the edges of fields and
// framed lists, which the platform draws as faintly. A drop-down list opens as a list in its
// box's own colours: the platform opens it as a menu, in the desktop's menu colours whatever the
// theme (a light list under High Contrast, its current row at 3.7:1). Everything else is left to
// the platform style. Installed with the interface theme at start-up.
class ThemedIndicatorStyle final : public QProxyStyle {
  Q_OBJECT
 public:
  static void install();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

 private:
  using QProxyStyle::QProxyStyle;
};
