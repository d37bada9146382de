#include "capture/screenshot/image_io_encoding.h"

#include "capture/screenshot/encoder_bridge_image.h"
#include "capture/screenshot/heif_image_writer.h"
#include "platform/capture/jpeg_encoder.h"
#include "platform/capture/png_encoder.h"
#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/pending_saves.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageWriter>

#include <cerrno>
#include <cmath>
#include <functional>

namespace {

// Qt writer plugin names of the formats Qt writes for us.
QByteArray qtWriterName(ImageFormat format) {
  switch (format) {
    case ImageFormat::png: return "png";
    case ImageFormat::jpeg: return "jpeg";
    case ImageFormat::tiff: return "tiff";
    case ImageFormat::bmp: return "bmp";
    default: return {};
  }
}

// Qt's quality scale, 0...100.
int jpegQuality(double quality) { return static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)); }

bool writeWithQt(const QImage& image, const QString& path, ImageFormat format, double quality, QString* error,
                 int* errorNumber) {
  // Encoded in memory first: some of Qt's writers (TIFF) seek while writing, which clears a
  // file's error state, and report success when a full disk refused their bytes. Written in one
  // go, the file's write says for certain whether everything arrived.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, qtWriterName(format));
  if (format == ImageFormat::jpeg) writer.setQuality(jpegQuality(quality));
  if (!writer.write(image)) {
    if (error) *error = writer.errorString();
    return false;
  }
  QFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
    *errorNumber = errno;
    if (error) *error = file.errorString();
    return false;
  }
  const bool ok = file.write(bytes) == bytes.size();
  if (!ok) *errorNumber = errno;
  if (!ok && error) *error = file.errorString();
  file.close();
  return ok;
}

QString quitBeforeSaved() { return QStringLiteral("Quillora quit before the file was saved."); }

}  // namespace

KeptImageEncoding KeptImageEncoding::of(const QString& path, ImageFormat format) {
  KeptImageEncoding kept;
  if (format == ImageFormat::tiff) {
    // An uncompressed file stays as Qt's writer makes it.
    const auto compression = TiffImageWriter::compressionOf(path);
    if (compression && !(*compression == TiffImageWriter::Compression{})) kept.tiffCompression = compression;
    if (TiffImageWriter::pageCount(path) > 1) kept.tiffPagesFrom = path;
  } else if (format == ImageFormat::jpeg) {
    kept.jpegSampling = JpegEncoder::chromaSamplingOf(path);
  } else if (format == ImageFormat::png) {
    kept.pngColourProfile = true;
  }
  return kept;
}

namespace ImageIOEncoding {

QSet<QString> writableTypeIdentifiers() {
  QSet<QString> identifiers;
  const QList<QByteArray> qtFormats = QImageWriter::supportedImageFormats();
  for (ImageFormat format : {ImageFormat::png, ImageFormat::jpeg, ImageFormat::tiff, ImageFormat::bmp}) {
    if (qtFormats.contains(qtWriterName(format))) identifiers << format.typeIdentifier();
  }
  if (qtFormats.contains("webp")) identifiers << ImageFormat(ImageFormat::webp).typeIdentifier();
  if (HeifImageWriter::hasEncoder(HeifImageWriter::Codec::hevc))
    identifiers << ImageFormat(ImageFormat::heic).typeIdentifier();
  if (HeifImageWriter::hasEncoder(HeifImageWriter::Codec::av1))
    identifiers << ImageFormat(ImageFormat::avif).typeIdentifier();
  return identifiers;
}

bool canWriteAVIF() { return writableTypeIdentifiers().contains(ImageFormat(ImageFormat::avif).typeIdentifier()); }

ImageSaveResult writeWithImageIO(const QImage& image, const QString& destination, ImageFormat format,
                                 double quality, const KeptImageEncoding& kept) {
  ImageSaveResult result;
  if (format == ImageFormat::webp) {
    result.error = DisplayCaptureError::imageEncodeFailed(
        QStringLiteral("WebP is exported with the cwebp tool, not the built-in image encoder."));
    return result;
  }
  const QString uti = format.typeIdentifier();
  if (image.isNull()) {
    qlog(QStringLiteral("Quillora: CGImageDestinationFinalize failed (uti=%1, path=%2)").arg(uti, destination));
    result.error = DisplayCaptureError::saveFailed();
    return result;
  }
  const QString staged = NoClobberFile::stagingPath(destination);
  if (!QDir(QFileInfo(destination).absolutePath()).exists()) {
    qlog(QStringLiteral("Quillora: CGImageDestinationCreateWithURL failed (no folder, path=%1)").arg(destination));
    result.error = DisplayCaptureError::saveFailed(ENOENT);
    return result;
  }
  const bool canCreate = writableTypeIdentifiers().contains(uti);
  if (!canCreate) {
    qlog(QStringLiteral("Quillora: CGImageDestinationCreateWithURL failed (uti=%1, path=%2)").arg(uti, destination));
    result.error = DisplayCaptureError::imageEncodeFailed(
        QStringLiteral("Could not create image encoder for ") + format.displayName() +
        QStringLiteral(". Image I/O may not support this output type (UTI: ") + uti + QStringLiteral(") on this system."));
    return result;
  }
  QString problem;
  // The errno of the write that failed, taken before any clean-up can change it: the notice
  // tells a full disk from a missing file by it.
  int failedWith = 0;
  std::function<bool(int fd, QString* error)> fill;
  // A palette picture goes to Qt's writer, which keeps it a palette, and so does a rewrite of a
  // picture with a colour profile, which Qt's writer keeps and ours does not.
  if (format == ImageFormat::png && PngEncoder::handles(image) && image.format() != QImage::Format_Indexed8 &&
      !(kept.pngColourProfile && image.colorSpace().isValid()))
    fill = [&](int fd, QString* error) {
      errno = 0;
      const bool ok = PngEncoder::writeTo(fd, image, PngEncoder::Compression::fast, error);
      if (!ok) failedWith = errno;
      return ok;
    };
  else if (format == ImageFormat::jpeg && JpegEncoder::handles(image))
    fill = [&](int fd, QString* error) {
      errno = 0;
      const bool ok = JpegEncoder::writeTo(fd, image, jpegQuality(quality), error,
                                           kept.jpegSampling.value_or(JpegEncoder::ChromaSampling::s420));
      if (!ok) failedWith = errno;
      return ok;
    };
  if (fill) {
    // Our own PNG and JPEG writers fill the file in one go: into a hidden staging file that takes
    // the free name only once it is complete, so no moment shows a partial file under it.
    errno = 0;
    const std::function<bool(int fd, QString* error)> fillUnlessLeft = [&](int fd, QString* error) {
      if (!fill(fd, error)) return false;
      if (!PendingSaves::leavingUnfinished()) return true;
      if (error) *error = quitBeforeSaved();
      return false;
    };
    result.path = NoClobberFile::createAtFreeName(destination, fillUnlessLeft, &problem);
    if (result.path.isEmpty()) {
      // Not the fill's own write: its sync or the move into place (their errno is still there).
      if (failedWith == 0) failedWith = errno;
      qlog(QStringLiteral("Quillora: CGImageDestinationFinalize failed (uti=%1, path=%2)").arg(uti, destination));
      result.error = DisplayCaptureError::saveFailed(failedWith);
    }
    return result;
  }
  // Once the quit lets go of this still its staging file goes at once: the process may leave
  // before this writer ends, and nothing would take it away then.
  const PendingSaves::Token staging = PendingSaves::removedIfLetGo(staged);
  bool written = false;
  if (!staging) {
    problem = quitBeforeSaved();
  } else if (format == ImageFormat::tiff && (kept.tiffCompression || image.depth() == 64 || !kept.tiffPagesFrom.isEmpty())) {
    // libtiff keeps what Qt's writer cannot: the compression, 16-bit samples and the other pages.
    written = TiffImageWriter::write(image, staged, kept.tiffCompression.value_or(TiffImageWriter::Compression{}),
                                     &problem, &failedWith);
    if (written && !kept.tiffPagesFrom.isEmpty())
      written = TiffImageWriter::appendPages(kept.tiffPagesFrom, 1, staged, &problem, &failedWith);
  } else if (format == ImageFormat::heic || format == ImageFormat::avif) {
    written = HeifImageWriter::write(image, staged,
                                     format == ImageFormat::heic ? HeifImageWriter::Codec::hevc : HeifImageWriter::Codec::av1,
                                     quality, &problem, &failedWith);
  } else {
    written = writeWithQt(image, staged, format, quality, &problem, &failedWith);
  }
  // The quit has let go of this still and the process leaves: nothing would list the file, so
  // none is made.
  if (written && PendingSaves::leavingUnfinished()) {
    written = false;
    problem = quitBeforeSaved();
  }
  if (written) {
    errno = 0;
    result.path = NoClobberFile::publish(staged, destination, &problem);
    written = !result.path.isEmpty();
    if (!written) failedWith = errno;
  }
  if (!written) {
    QFile::remove(staged);
    qlog(QStringLiteral("Quillora: CGImageDestinationFinalize failed (uti=%1, path=%2)").arg(uti, destination));
    result.path.clear();
    result.error = DisplayCaptureError::saveFailed(failedWith);
  }
  return result;
}

int avifencQuality(double quality) {
  if (quality >= 1.0) return 90;
  const double scaled = std::round(quality * 100.0);  // halves away from zero
  if (scaled >= 90) return 90;
  if (scaled < 2) return 1;
  return static_cast<int>(scaled);
}

namespace {

// Hands the image to an outside encoder through a picture held only in memory. `encode` returns
// the path written or sets its error text.
ImageSaveResult encodeThroughBridge(const QImage& image,
                                    const std::function<std::optional<QString>(const EncoderInput& input, QString* error)>& encode,
                                    const std::function<void(const QString& error)>& onFailure = {}) {
  ImageSaveResult result;
  QString error;
  const std::optional<EncoderBridgeImage> bridge = EncoderBridgeImage::write(image, &error);
  if (!bridge) {
    qlog(QStringLiteral("❌ Could not hand the image to the encoder: %1").arg(error));
    result.error = DisplayCaptureError::saveFailed();
    return result;
  }
  const std::optional<QString> written = encode(bridge->input(), &error);
  if (!written) {
    if (onFailure) onFailure(error);
    result.error = DisplayCaptureError::imageEncodeFailed(error);
    return result;
  }
  result.path = *written;
  return result;
}

}  // namespace

ImageSaveResult saveImage(const QImage& image, const QString& destination, ImageFormat format, int webPQuality,
                          double quality) {
  ImageSaveResult result;
  if (format == ImageFormat::avif) {
    if (locateAvifencExecutable()) {
      return encodeThroughBridge(
          image,
          [&](const EncoderInput& bridge, QString* error) {
            AVIFCLIError failure;
            const std::optional<QString> written = encodeAVIFWithAvifenc(bridge, destination, avifencQuality(quality), &failure);
            if (!written) *error = failure.description();
            return written;
          },
          [](const QString& error) { qlog(QStringLiteral("⚠️ AVIF encode via avifenc failed: %1").arg(error)); });
    }
    if (canWriteAVIF()) return writeWithImageIO(image, destination, format, quality);
    qlog(QStringLiteral("⚠️ AVIF encoding unavailable: bundled avifenc missing and Image I/O has no AVIF encoder"));
    result.error = DisplayCaptureError::imageEncodeFailed(QStringLiteral(
        "AVIF encoder not found: the avifenc tool is missing and Linux has no built-in AVIF encoder. Install "
        "avifenc (the libavif-bin package) to restore AVIF saving."));
    return result;
  }
  if (format == ImageFormat::webp) {
    if (locateCwebpExecutable()) {
      return encodeThroughBridge(image, [&](const EncoderInput& bridge, QString* error) {
        WebPCLIError failure;
        const std::optional<QString> written = encodeWebPWithCwebp(bridge, destination, webPQuality, &failure);
        if (!written) *error = failure.description();
        return written;
      });
    }
    qlog(QStringLiteral("⚠️ WebP encoding unavailable on this system; cannot save as WebP"));
    result.error = DisplayCaptureError::imageEncodeFailed(QStringLiteral(
        "WebP encoding is not available on this computer. Choose PNG, JPEG, TIFF, HEIC, or AVIF in Settings → Screenshots."));
    return result;
  }
  return writeWithImageIO(image, destination, format, quality);
}

}  // namespace ImageIOEncoding
