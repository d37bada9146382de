#pragma once

#include "ui/theme/views/themed_root.h"

#include <QEvent>
#include <QFont>
#include <QLabel>

// Secondary text in the secondary text colour of the theme the label's window has now: a colour
// copied from the palette when the card is made would stay that of no theme (or of the last one).
class CameraCardSecondaryLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  bool event(QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish || type == QEvent::Show || type == QEvent::ParentChange ||
        type == ThemedRoot::themeChangeEventType()) {
      const QColor colour = ThemeEnvironment::context(this).d.colors.secondaryText;
      if (palette().color(QPalette::WindowText) != colour) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, colour);
        setPalette(pal);
      }
    }
    return QLabel::event(event);
  }
};

// A card text at a pixel size and weight (0: the widget's size), in the secondary colour when asked.
inline QLabel* cameraCardLabel(const QString& text, int pixelSize, QFont::Weight weight, bool secondary,
                               QWidget* parent) {
  auto* label = secondary ? new CameraCardSecondaryLabel(text, parent) : new QLabel(text, parent);
  QFont f = label->font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  f.setWeight(weight);
  label->setFont(f);
  return label;
}
