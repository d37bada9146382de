#include "colour_vision/colour_vision_mapping.h"
#include "archiver/engine/archive_format.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr int kArchiveSymbolSize = 16;

struct ArchiveFormatSymbol {
  const char* name;
  QColor base;
};

ArchiveFormatSymbol archiveFormatSymbol(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::zip: return {"doc.zipper", QColor::fromRgbF(0.2f, 0.45f, 0.95f)};
    case ArchiveFormat::sevenZip: return {"archivebox.fill", QColor::fromRgbF(0.12f, 0.62f, 0.38f)};
    case ArchiveFormat::tar: return {"doc.fill", QColor::fromRgbF(0.92f, 0.52f, 0.18f)};
  }
  return {"", QColor()};
}

}  // namespace

QImage menuSymbolImage(ArchiveFormat format) {
  const ArchiveFormatSymbol symbol = archiveFormatSymbol(format);
  QColor tint = colorblindAdjustedNSColor(symbol.base);
  if (currentColorVisionSettings().useWhiteMenuIcons && isEffectiveAppearanceDark()) tint = Qt::white;

  QSvgRenderer renderer(QStringLiteral(":/symbols/%1.svg").arg(QLatin1String(symbol.name)));
  if (!renderer.isValid()) return {};
  QSize size = renderer.defaultSize();
  if (size.width() <= 0) size.setWidth(kArchiveSymbolSize);
  if (size.height() <= 0) size.setHeight(kArchiveSymbolSize);
  size.scale(kArchiveSymbolSize, kArchiveSymbolSize, Qt::KeepAspectRatio);

  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  // The symbol's shape in the one chosen colour: the menu shows it as drawn, not as a template.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), tint);
  painter.end();
  return image;
}
