#include "markup/markup_image_export.h"

#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/no_clobber_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

constexpr double kLossyQuality = 0.92;

// A dangling link still occupies its name.
bool nameIsTaken(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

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
  const ImageSaveResult staged = ImageIOEncoding::writeWithImageIO(
      image, NoClobberFile::stagingPath(finalPath), format, kLossyQuality, KeptImageEncoding::of(finalPath, format));
  if (!staged.ok()) return false;
  if (QFileInfo::exists(finalPath)) QFile::setPermissions(staged.path, QFile::permissions(finalPath));
  if (std::rename(QFile::encodeName(staged.path).constData(), QFile::encodeName(finalPath).constData()) != 0) {
    QFile::remove(staged.path);
    return false;
  }
  if (writtenPath) *writtenPath = finalPath;
  return true;
}
