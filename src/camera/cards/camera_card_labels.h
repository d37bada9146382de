#pragma once

#include <QFont>
#include <QLabel>

// A card text at a pixel size and weight (0: the widget's size), in the secondary colour when asked.
inline QLabel* cameraCardLabel(const QString& text, int pixelSize, QFont::Weight weight, bool secondary,
                               QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  f.setWeight(weight);
  label->setFont(f);
  if (secondary) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    label->setPalette(pal);
  }
  return label;
}
