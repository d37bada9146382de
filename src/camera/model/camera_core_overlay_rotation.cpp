#include "camera/model/camera_core_overlay_rotation.h"

#include "settings/store/camera_core_overlay_documents.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>

namespace CameraCoreOverlayRotation {

AutoOrientComponents AutoOrientComponents::make(double degrees, bool flipHorizontal) {
  return {normalizedDegrees(degrees), flipHorizontal};
}

double normalizedDegrees(double degrees) { return CameraCoreOverlayDocuments::normalizedRotation(degrees); }

double combinedDegrees(double a, double b) { return normalizedDegrees(normalizedDegrees(a) + normalizedDegrees(b)); }

AutoOrientComponents components(int exifOrientation) {
  switch (exifOrientation) {
    case 2: return {0, true};
    case 3: return {180, false};
    case 4: return {180, true};
    case 5: return {270, true};
    case 6: return {90, false};
    case 7: return {90, true};
    case 8: return {270, false};
    default: return AutoOrientComponents::identity();
  }
}

bool effectiveFlip(bool user, bool autoFlip) { return user != autoFlip; }

QSizeF rotatedBoundingSize(QSizeF size, double degrees) {
  if (!std::isfinite(degrees)) return size;
  const double d = normalizedDegrees(degrees);
  if (std::abs(d) < 1e-9 || std::abs(d - 360) < 1e-9) return size;
  const double theta = d * M_PI / 180;
  const double c = std::abs(std::cos(theta));
  const double s = std::abs(std::sin(theta));
  return {size.width() * c + size.height() * s, size.width() * s + size.height() * c};
}

QImage flippedHorizontally(const QImage& image) {
  if (image.width() <= 0 || image.height() <= 0) return image;
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(true, false);
}

QImage rotated(const QImage& image, double degrees) {
  const double d = normalizedDegrees(degrees);
  if (std::abs(d) <= 1e-9 || image.isNull()) return image;
  const QSizeF box = rotatedBoundingSize(QSizeF(image.size()), d);
  QImage canvas(std::max(1, int(std::ceil(box.width() - 1e-6))), std::max(1, int(std::ceil(box.height() - 1e-6))),
                QImage::Format_ARGB32_Premultiplied);
  if (canvas.isNull()) return image;
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
  painter.rotate(d);  // y down: clockwise as seen
  painter.drawImage(QRectF(-image.width() / 2.0, -image.height() / 2.0, image.width(), image.height()), image);
  painter.end();
  return canvas;
}

QImage transformed(const QImage& image, bool flipHorizontal, bool autoFlip, double degrees) {
  const QImage mirrored = effectiveFlip(flipHorizontal, autoFlip) ? flippedHorizontally(image) : image;
  return rotated(mirrored, degrees);
}

QString strippedBidiControls(const QString& text) {
  QString cleaned = text;
  cleaned.removeIf([](QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
  });
  return cleaned;
}

AutoOrientComponents autoOrientText(QTextDocument& document) {
  QTextOption option = document.defaultTextOption();
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  document.setDefaultTextOption(option);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat format = block.blockFormat();
    format.setLayoutDirection(Qt::LeftToRight);
    if (!(format.alignment() & Qt::AlignJustify)) format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    QTextCursor(block).setBlockFormat(format);
  }
  return AutoOrientComponents::identity();
}

}  // namespace CameraCoreOverlayRotation
