#pragma once

#include "ui/theme/views/themed_buttons.h"

// The archiver's compact icon button: a symbol on the themed selector tile at 36 × 32 with corner
// radius 10 and a 14-point symbol, filled with the accent when prominent. Disabled with its
// window or parent like any widget.
class ArchiverCompactIconButton : public SelectorIconButton {
  Q_OBJECT
 public:
  explicit ArchiverCompactIconButton(const QString& systemImage = {}, QWidget* parent = nullptr);
  QString systemImage() const { return m_systemImage; }
  void setSystemImage(const QString& systemImage);
  bool isProminent() const { return iconArgs().isProminent; }
  QColor accent() const { return iconArgs().accent; }

 private:
  QString m_systemImage;
};
