#pragma once

#include "capture/screenshot/image_format.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LogManager;
class ProcessCancelToken;
class SubsystemDiagnosticsBuffer;
class WebCaptureHistoryStore;

// Which screen hosts a conversion, and so which diagnostics buffer gets its lines.
enum class HostCaptureHistoryImageDiagnosticsRoute { batchWindow = 0, singleFileSheet = 1 };
SubsystemDiagnosticsBuffer& diagnosticsBuffer(HostCaptureHistoryImageDiagnosticsRoute route);

struct CaptureHistoryImageConversionError {
  enum class Kind { notAllowed, notReadable, noImage, saveFailed, outputFolderFailed };
  static QString description(Kind kind);
};

// One conversion: a listed capture image into `format`, written as "<base> (converted).<ext>"
// (or the first free "(converted N)") in "Quillora Converted" under `outputFolder`.
struct CaptureHistoryImageConversionRequest {
  QString source;
  ImageFormat format = ImageFormat::png;
  std::optional<QString> preferredBaseName;
  QString outputFolder;  // the save location; the subfolder is made when missing
  HostCaptureHistoryImageDiagnosticsRoute route = HostCaptureHistoryImageDiagnosticsRoute::singleFileSheet;
  // The listed capture images, read on the interface thread (allowedImageConversionSources).
  QSet<QString> allowedSources;
  // Ends a running encoder; a cancelled conversion leaves no file.
  std::shared_ptr<ProcessCancelToken> cancelToken;
};

struct CaptureHistoryImageConversionResult {
  std::optional<QString> path;  // the file written
  std::optional<CaptureHistoryImageConversionError::Kind> conversionError;  // the routine's own refusals
  QString errorDescription;  // what the caller shows, for every failure
  bool cancelled = false;
  bool ok() const { return path.has_value(); }
};

namespace CaptureHistoryImageConversion {

inline constexpr const char* kConvertedFolderName = "Quillora Converted";

// The absolute path with "." and ".." segments removed (links are not followed).
QString standardizedPath(const QString& path);
// "Shot (converted).png" for index 0, "Shot (converted 2).png" for 1, and so on.
QString convertedFileName(const QString& baseName, int index, const QString& extension);
QString convertedFolder(const QString& outputFolder);
// The base name the output takes: the source's, or the cleaned preferred one when it has text.
QString outputBaseName(const QString& source, const std::optional<QString>& preferredBaseName);

// Runs on the calling thread (a worker: it blocks while an encoder or the image writer works).
CaptureHistoryImageConversionResult convert(const CaptureHistoryImageConversionRequest& request);

}  // namespace CaptureHistoryImageConversion

// The standardized files of every available screenshot of the capture history and every
// available web capture. Interface thread (the web-capture history lives there).
QSet<QString> allowedImageConversionSources(LogManager& logManager, WebCaptureHistoryStore* webStore);
QSet<QString> allowedImageConversionSources();
// The file exists at its standardized path and that path is listed.
bool isImageConversionSourceAllowed(const QString& path, const QSet<QString>& allowedSources);
bool isImageConversionSourceAllowed(const QString& path);

// The door the convert sheets use: lists read now, conversion on a worker, `completion` called
// once on the interface thread (not at all when `context` is gone by then).
void convertCaptureHistoryImage(const QString& source, ImageFormat format, const std::optional<QString>& preferredBaseName,
                                const QString& outputFolder, HostCaptureHistoryImageDiagnosticsRoute route,
                                QObject* context, std::function<void(const CaptureHistoryImageConversionResult&)> completion);
// The same for a request made by the caller (its history's listed sources already read).
void convertCaptureHistoryImage(CaptureHistoryImageConversionRequest request, QObject* context,
                                std::function<void(const CaptureHistoryImageConversionResult&)> completion);
