#include "markup/views/crop_size_widgets.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>

QLineEdit* makeCropSizeField(const QString& help, int width, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  field->setFont(mono);
  field->setAlignment(Qt::AlignCenter);
  field->setFixedWidth(width);
  field->setToolTip(help);
  field->setAccessibleName(help);
  return field;
}

QLabel* makeCropHintLabel(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}
