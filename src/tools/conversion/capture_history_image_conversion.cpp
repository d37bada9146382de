#include "tools/conversion/capture_history_image_conversion.h"

#include "capture/screenshot/encoder_bridge_image.h"
#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "history/capture_image_decoding.h"
#include "history/log_manager.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/process_runner.h"
#include "platform/foundation/scheduler.h"
#include "capture/screenshot/image_encoder_tools.h"
#include "history/sanitized_output_base_name.h"
#include "history/web_capture_history_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace imageconversion_detail {

using Level = SubsystemDiagnosticsBuffer::Level;

void note(const CaptureHistoryImageConversionRequest& request, Level level, const QString& category,
          const QString& message, const QString& detail) {
  // Lines are kept only while the hosting screen has its session open (append drops them otherwise).
  diagnosticsBuffer(request.route).append(level, category, message, detail);
}

CaptureHistoryImageConversionResult failed(CaptureHistoryImageConversionError::Kind kind) {
  CaptureHistoryImageConversionResult result;
  result.conversionError = kind;
  result.errorDescription = CaptureHistoryImageConversionError::description(kind);
  return result;
}

CaptureHistoryImageConversionResult failedWith(const QString& description, bool cancelled = false) {
  CaptureHistoryImageConversionResult result;
  result.errorDescription = description;
  result.cancelled = cancelled;
  return result;
}

bool hasPngSignature(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
}

bool isCancelled(const CaptureHistoryImageConversionRequest& request) {
  return request.cancelToken && request.cancelToken->isCancelled();
}

// The encoder or writer fills a hidden file in the target folder; it becomes the user's file only
// under a "(converted N)" name that was free at the moment of the rename, so conversions running
// side by side never take each other's name.
std::optional<QString> publishConverted(const QString& staged, const QString& folder, const QString& base,
                                        const QString& extension, QString* error) {
  const QString published = NoClobberFile::publishAs(
      staged,
      [&](int index) {
        return QDir(folder).filePath(CaptureHistoryImageConversion::convertedFileName(base, index, extension));
      },
      100000, error);
  if (published.isEmpty()) {
    QFile::remove(staged);
    return std::nullopt;
  }
  return published;
}

}  // namespace imageconversion_detail

SubsystemDiagnosticsBuffer& diagnosticsBuffer(HostCaptureHistoryImageDiagnosticsRoute route) {
  return route == HostCaptureHistoryImageDiagnosticsRoute::batchWindow ? SubsystemDiagnosticsBuffer::mediaStudioBatch()
                                                                       : SubsystemDiagnosticsBuffer::singleFileConverter();
}

QString CaptureHistoryImageConversionError::description(Kind kind) {
  switch (kind) {
    case Kind::notAllowed:
      return QStringLiteral("Only screenshots and web captures listed in capture history on disk can be converted.");
    case Kind::notReadable: return QStringLiteral("Could not read the image file.");
    case Kind::noImage: return QStringLiteral("The file does not contain a raster image.");
    case Kind::saveFailed: return QStringLiteral("Could not save the converted image.");
    case Kind::outputFolderFailed: return QStringLiteral("Could not create the output folder.");
  }
  return {};
}

namespace CaptureHistoryImageConversion {

QString standardizedPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

QString convertedFileName(const QString& baseName, int index, const QString& extension) {
  const QString suffix =
      index == 0 ? QStringLiteral(" (converted)") : QStringLiteral(" (converted %1)").arg(index + 1);
  return baseName + suffix + QLatin1Char('.') + extension;
}

QString convertedFolder(const QString& outputFolder) {
  return QDir(outputFolder).filePath(QString::fromLatin1(kConvertedFolderName));
}

QString outputBaseName(const QString& source, const std::optional<QString>& preferredBaseName) {
  const QString fallback = QFileInfo(source).completeBaseName();
  if (!preferredBaseName) return fallback;
  const QString trimmed = preferredBaseName->trimmed();
  return trimmed.isEmpty() ? fallback : sanitizedOutputBaseName(trimmed, fallback);
}

CaptureHistoryImageConversionResult convert(const CaptureHistoryImageConversionRequest& request) {
  using namespace imageconversion_detail;
  using Kind = CaptureHistoryImageConversionError::Kind;
  const QString source = standardizedPath(request.source);
  if (!isImageConversionSourceAllowed(source, request.allowedSources)) {
    note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("Source not allowed for conversion"),
         request.source);
    return failed(Kind::notAllowed);
  }
  const QString base = outputBaseName(source, request.preferredBaseName);
  const QString folder = convertedFolder(request.outputFolder);
  if (!QDir().mkpath(folder)) {
    note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("Could not create output subfolder"),
         folder);
    return failed(Kind::outputFolderFailed);
  }
  if (isCancelled(request)) return failedWith(QStringLiteral("Conversion cancelled."), true);

  const QString extension = request.format.fileExtension();
  const QString staged = NoClobberFile::stagingPath(QDir(folder).filePath(base + QLatin1Char('.') + extension));
  QString publishError;

  // WebP: cwebp reads the capture itself, without a decode in between.
  if (request.format == ImageFormat::webp) {
    WebPCLIError error;
    const std::optional<QString> written = encodeWebPWithCwebp(source, staged, 80, &error, request.cancelToken);
    if (!written) return failedWith(error.description(), error.kind == WebPCLIError::Kind::cancelled);
    const std::optional<QString> published = publishConverted(*written, folder, base, extension, &publishError);
    if (!published) return failed(Kind::saveFailed);
    note(request, Level::info, QStringLiteral("image.convert.webp"), QStringLiteral("WebP encode complete"), *published);
    return CaptureHistoryImageConversionResult{published, std::nullopt, {}, false};
  }

  // AVIF from a PNG capture: avifenc reads it as it is.
  const bool avifDirect = request.format == ImageFormat::avif && locateAvifencExecutable() && hasPngSignature(source);
  std::optional<QString> written;
  if (avifDirect) {
    AVIFCLIError error;
    written = encodeAVIFWithAvifenc(source, staged, ImageIOEncoding::avifencQuality(1.0), &error, request.cancelToken);
    if (!written) {
      note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("saveImage failed"),
           staged + QLatin1Char('\n') + error.description());
      return failedWith(error.description(), error.kind == AVIFCLIError::Kind::cancelled);
    }
  } else {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
      note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("CGImageSourceCreateWithURL failed"),
           source);
      return failed(Kind::noImage);
    }
    const QImage image = CaptureImageDecoding::decode(file.readAll());
    file.close();
    if (image.isNull()) {
      note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("No raster image at index 0"), source);
      return failed(Kind::noImage);
    }
    if (isCancelled(request)) return failedWith(QStringLiteral("Conversion cancelled."), true);
    const double quality = request.format == ImageFormat::jpeg ? 0.9 : 1.0;
    if (request.format == ImageFormat::avif && locateAvifencExecutable()) {
      // Through a PNG held only in memory, so that a cancel reaches the encoder and no copy of the
      // picture is left anywhere should we be killed.
      AVIFCLIError error;
      if (const std::optional<EncoderBridgeImage> bridge = EncoderBridgeImage::write(image))
        written = encodeAVIFWithAvifenc(bridge->input(), staged, ImageIOEncoding::avifencQuality(quality), &error,
                                        request.cancelToken);
      else
        error = AVIFCLIError{AVIFCLIError::Kind::encodingFailed, {}};
      if (!written) {
        note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("saveImage failed"),
             staged + QLatin1Char('\n') + error.description());
        return failedWith(error.description(), error.kind == AVIFCLIError::Kind::cancelled);
      }
    } else {
      const ImageSaveResult saved = ImageIOEncoding::saveImage(image, staged, request.format, 80, quality);
      if (!saved.ok()) {
        note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("saveImage failed"),
             staged + QLatin1Char('\n') + saved.error->description());
        return failedWith(saved.error->description());
      }
      written = saved.path;
    }
  }
  if (isCancelled(request)) {
    QFile::remove(*written);
    return failedWith(QStringLiteral("Conversion cancelled."), true);
  }
  const std::optional<QString> published = publishConverted(*written, folder, base, extension, &publishError);
  if (!published) {
    note(request, Level::error, QStringLiteral("image.convert"), QStringLiteral("saveImage failed"),
         staged + QLatin1Char('\n') + publishError);
    return failed(Kind::saveFailed);
  }
  const QFileInfo info(*published);
  const QString size = info.exists() ? QString::number(info.size()) : QStringLiteral("?");
  note(request, Level::info, QStringLiteral("image.convert"), QStringLiteral("Saved converted image"),
       *published + QStringLiteral("\nbytes=") + size);
  return CaptureHistoryImageConversionResult{published, std::nullopt, {}, false};
}

}  // namespace CaptureHistoryImageConversion

QSet<QString> allowedImageConversionSources(LogManager& logManager, WebCaptureHistoryStore* webStore) {
  QSet<QString> allowed;
  for (const QString& path : logManager.availableScreenshots())
    allowed.insert(CaptureHistoryImageConversion::standardizedPath(path));
  if (webStore)
    for (const QString& path : webStore->availableFileURLs())
      allowed.insert(CaptureHistoryImageConversion::standardizedPath(path));
  return allowed;
}

QSet<QString> allowedImageConversionSources() {
  return allowedImageConversionSources(LogManager::shared(), WebCaptureHistoryStore::installed());
}

bool isImageConversionSourceAllowed(const QString& path, const QSet<QString>& allowedSources) {
  const QString standardized = CaptureHistoryImageConversion::standardizedPath(path);
  return QFileInfo::exists(standardized) && allowedSources.contains(standardized);
}

bool isImageConversionSourceAllowed(const QString& path) {
  return isImageConversionSourceAllowed(path, allowedImageConversionSources());
}

void convertCaptureHistoryImage(const QString& source, ImageFormat format, const std::optional<QString>& preferredBaseName,
                                const QString& outputFolder, HostCaptureHistoryImageDiagnosticsRoute route,
                                QObject* context, std::function<void(const CaptureHistoryImageConversionResult&)> completion) {
  convertCaptureHistoryImage(CaptureHistoryImageConversionRequest{source, format, preferredBaseName, outputFolder, route,
                                                                  allowedImageConversionSources(), nullptr},
                             context, std::move(completion));
}

void convertCaptureHistoryImage(CaptureHistoryImageConversionRequest request, QObject* context,
                                std::function<void(const CaptureHistoryImageConversionResult&)> completion) {
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  QThreadPool::globalInstance()->start([request = std::move(request), guard, hasContext,
                                        completion = std::move(completion)] {
    const CaptureHistoryImageConversionResult result = CaptureHistoryImageConversion::convert(request);
    Scheduler::main().async([guard, hasContext, completion, result] {
      if ((!hasContext || guard) && completion) completion(result);
    });
  });
}
