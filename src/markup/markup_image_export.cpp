#include "markup/markup_image_export.h"

#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>
#include <cstdio>

namespace {

constexpr double kLossyQuality = 0.92;

// A dangling link still occupies its name.
bool nameIsTaken(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// The edited picture at the depth of the file it replaces. The editor draws in 8 bits a sample:
// from a 16-bit file every pixel the edit left alone takes the file's own value back, and only
// what was drawn is widened, so the rest of the picture is exactly what it was.
QImage atDepthOf(const QImage& edited, const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QImage original = reader.read();
  if (original.isNull() || original.depth() != 64) return edited;
  if (original.size() != edited.size()) {
    qlog(QStringLiteral("Quillora: the edit changed the picture's size; %1 is saved at 8 bits a sample").arg(path));
    return edited;
  }
  QImage merged =
      original.convertToFormat(original.hasAlphaChannel() ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
  const QImage seen = original.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage drawn = edited.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (merged.isNull() || seen.isNull() || drawn.isNull()) return edited;
  for (int y = 0; y < merged.height(); ++y) {
    const auto* before = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
    const auto* after = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
    auto* out = reinterpret_cast<QRgba64*>(merged.scanLine(y));
    for (int x = 0; x < merged.width(); ++x)
      if (before[x] != after[x]) out[x] = QRgba64::fromArgb32(qUnpremultiply(after[x]));
  }
  return merged;
}

}  // namespace

std::optional<ImageFormat> imageTypeForExtension(const QString& extension) {
  const QString lower = extension.toLower();
  if (lower == QLatin1String("png")) return ImageFormat(ImageFormat::png);
  if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) return ImageFormat(ImageFormat::jpeg);
  if (lower == QLatin1String("tiff") || lower == QLatin1String("tif")) return ImageFormat(ImageFormat::tiff);
  if (lower == QLatin1String("heic")) return ImageFormat(ImageFormat::heic);
  return std::nullopt;
}

QString editedCopyURL(const QString& sourcePath) {
  const QFileInfo source(sourcePath);
  const QDir folder = source.absoluteDir();
  const QString base = source.completeBaseName();
  const QString extension = imageTypeForExtension(source.suffix()) ? source.suffix() : QStringLiteral("png");
  QString candidate = folder.filePath(base + QStringLiteral("-edited.") + extension);
  for (int counter = 2; nameIsTaken(candidate); ++counter) {
    candidate = folder.filePath(QStringLiteral("%1-edited %2.%3").arg(base).arg(counter).arg(extension));
  }
  return candidate;
}

bool writeImage(const QImage& image, const QString& path, ImageWriteTarget target, QString* writtenPath) {
  if (image.isNull() || path.isEmpty()) return false;
  const ImageFormat format = imageTypeForExtension(QFileInfo(path).suffix()).value_or(ImageFormat::png);
  if (target == ImageWriteTarget::newCopy) {
    const ImageSaveResult result = ImageIOEncoding::writeWithImageIO(image, path, format, kLossyQuality);
    if (!result.ok()) return false;
    if (writtenPath) *writtenPath = result.path;
    return true;
  }

  // In place: write a hidden file beside the original, then rename it over the original in one
  // step. A link is followed so that the file it names is updated and the link stays a link.
  const QFileInfo destination(path);
  const QString finalPath = destination.exists()      ? destination.canonicalFilePath()
                            : destination.isSymLink() ? destination.symLinkTarget()
                                                      : destination.absoluteFilePath();
  // The file keeps how it was encoded (a TIFF's compression, a JPEG's colour sampling): a
  // rewrite is neither several times larger nor coarser than what it replaces.
  const bool deepCapable = format == ImageFormat::png || format == ImageFormat::tiff;
  const QImage kept = deepCapable && QFileInfo::exists(finalPath) ? atDepthOf(image, finalPath) : image;
  const ImageSaveResult staged = ImageIOEncoding::writeWithImageIO(
      kept, NoClobberFile::stagingPath(finalPath), format, kLossyQuality, KeptImageEncoding::of(finalPath, format));
  if (!staged.ok()) return false;
  if (QFileInfo::exists(finalPath)) QFile::setPermissions(staged.path, QFile::permissions(finalPath));
  if (std::rename(QFile::encodeName(staged.path).constData(), QFile::encodeName(finalPath).constData()) != 0) {
    QFile::remove(staged.path);
    return false;
  }
  if (writtenPath) *writtenPath = finalPath;
  return true;
}
