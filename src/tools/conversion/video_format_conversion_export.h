#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class LogManager;

// Re-exports a recording into another container with FFmpeg: a stream copy first and, when the
// policy allows, re-encodes of falling quality until one writes the container.
enum class VideoFormatConversionTranscodingPolicy { allowReencode = 0, passthroughOnly = 1 };

struct VideoFormatConversionExportError {
  enum class Kind { notReadable, noVideoTrack, noCompatiblePreset, exportFailed, cancelled };
  Kind kind = Kind::exportFailed;
  QString detail;  // the source's file name, the container, or the failure text
  QString description() const;
};

struct VideoFormatConversionExportRequest {
  QString source;
  QString outputDirectory;  // must exist; the file is written straight into it
  QString outputContainer = QStringLiteral("mp4");  // "mov", "m4v"; anything else writes ".mp4"
  std::optional<QString> preferredBaseName;
  VideoFormatConversionTranscodingPolicy policy = VideoFormatConversionTranscodingPolicy::allowReencode;
  std::function<void(float fraction)> onProgress;  // called on the worker, about every 0.15 s
  std::function<bool()> isCancelled;                // asked on the worker, about every 20 ms
};

struct VideoFormatConversionExportResult {
  std::optional<QString> path;
  std::optional<VideoFormatConversionExportError> error;
  bool ok() const { return path.has_value(); }
};

namespace VideoFormatConversionExport {

struct Preset {
  QString name;            // "passthrough", "highest", "1920x1080", "1280x720", "960x540", "medium"
  QStringList arguments;   // the FFmpeg stream arguments of the preset
};
QList<Preset> presets(VideoFormatConversionTranscodingPolicy policy);
// The container word to the file extension and FFmpeg muxer: "mov" → mov, "m4v" → m4v, else mp4.
QString fileExtension(const QString& container);

// Runs on the calling thread (a worker); blocks while FFmpeg works.
VideoFormatConversionExportResult run(const VideoFormatConversionExportRequest& request);

}  // namespace VideoFormatConversionExport

// The standardized files of the capture history's available recordings. Interface thread.
QSet<QString> allowedVideoConversionSources(LogManager& logManager);
bool isVideoConversionSourceAllowed(const QString& path, const QSet<QString>& allowedSources);
bool isVideoConversionSourceAllowed(const QString& path);

// The door the recording convert sheet uses: the export on a worker, `completion` once on the
// interface thread; `onProgress` also arrives there.
void exportVideoFormatConversion(VideoFormatConversionExportRequest request, QObject* context,
                                 std::function<void(const VideoFormatConversionExportResult&)> completion);
