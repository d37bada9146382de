#include "ui/theme/views/archiver_compact_icon_button.h"

ArchiverCompactIconButton::ArchiverCompactIconButton(const QString& systemImage, QWidget* parent)
    : SelectorIconButton(systemImage, parent), m_systemImage(systemImage) {
  setTileSize(36, 32);
  setCornerRadius(10);
  setIconPointSize(14);
}

void ArchiverCompactIconButton::setSystemImage(const QString& systemImage) {
  m_systemImage = systemImage;
  setSymbol(systemImage);
}
