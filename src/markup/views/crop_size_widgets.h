#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// The pixel-size fields and their quiet captions shared by the crop editor and the crop toolbar,
// so both show sizes alike.
QLineEdit* makeCropSizeField(const QString& help, int width, QWidget* parent);
QLabel* makeCropHintLabel(const QString& text, int pixelSize, QWidget* parent);
