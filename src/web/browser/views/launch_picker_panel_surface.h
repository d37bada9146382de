#pragma once

#include <QWidget>

// The rounded surface every floating picker or guide panel draws its content on: the content
// inset 20 points, at least 420 x 300, on a rounded rectangle (radius 14) of the window
// background, outlined in the secondary colour at 25 %. The panel window itself is clear.
class LaunchPickerPanelSurface : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kInset = 20;
  static constexpr double kCornerRadius = 14;

  explicit LaunchPickerPanelSurface(QWidget* content, QWidget* parent = nullptr);
  QWidget* content() const { return m_content; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* m_content;
};

// The same outline and fill around any rectangle (the cards and the sectioned picker use it).
class QPainter;
void paintLaunchPickerRoundedSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                                     const QColor& outline);
// A pressable card of a picker panel: control background (darker while pressed), the outline,
// and a blue ring while it has focus; radius 10.
class QAbstractButton;
void paintLaunchPickerCardBackground(QPainter& painter, const QAbstractButton& card);
