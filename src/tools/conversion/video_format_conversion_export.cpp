#include "tools/conversion/video_format_conversion_export.h"

#include "history/log_manager.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/process_runner.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/media_probe.h"
#include "tools/conversion/capture_history_image_conversion.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSize>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace videoexport_detail {

QStringList reencode(int crf, const QString& speed, std::optional<QSize> box) {
  QStringList args{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), speed,
                   QStringLiteral("-crf"), QString::number(crf), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
  // Fits inside the box, never enlarges, and keeps both sides even for 4:2:0.
  const QString fit = box ? QStringLiteral("scale='min(%1,iw)':'min(%2,ih)':force_original_aspect_ratio=decrease,")
                                .arg(box->width())
                                .arg(box->height())
                          : QString();
  args << QStringLiteral("-vf") << fit + QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2");
  args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k");
  return args;
}

QString muxer(const QString& extension) {
  return extension == QLatin1String("mov") ? QStringLiteral("mov") : QStringLiteral("mp4");
}

// The last line FFmpeg printed on standard error, its reason for giving up.
QString lastLine(const QByteArray& bytes) {
  const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (auto it = lines.crbegin(); it != lines.crend(); ++it)
    if (!it->trimmed().isEmpty()) return it->trimmed();
  return {};
}

VideoFormatConversionExportResult failure(VideoFormatConversionExportError::Kind kind, const QString& detail) {
  return VideoFormatConversionExportResult{std::nullopt, VideoFormatConversionExportError{kind, detail}};
}

}  // namespace videoexport_detail

QString VideoFormatConversionExportError::description() const {
  switch (kind) {
    case Kind::notReadable: return QStringLiteral("Not readable: ") + detail;
    case Kind::noVideoTrack: return QStringLiteral("No video track: ") + detail;
    case Kind::noCompatiblePreset: return QStringLiteral("No compatible export preset for %1.").arg(detail);
    case Kind::exportFailed: return detail;
    case Kind::cancelled: return QStringLiteral("Export cancelled.");
  }
  return detail;
}

namespace VideoFormatConversionExport {

QList<Preset> presets(VideoFormatConversionTranscodingPolicy policy) {
  using videoexport_detail::reencode;
  static const QList<Preset> all{
      {QStringLiteral("passthrough"), {QStringLiteral("-c"), QStringLiteral("copy")}},
      {QStringLiteral("highest"), reencode(18, QStringLiteral("medium"), std::nullopt)},
      {QStringLiteral("1920x1080"), reencode(20, QStringLiteral("medium"), QSize(1920, 1080))},
      {QStringLiteral("1280x720"), reencode(22, QStringLiteral("medium"), QSize(1280, 720))},
      {QStringLiteral("960x540"), reencode(23, QStringLiteral("fast"), QSize(960, 540))},
      {QStringLiteral("medium"), reencode(28, QStringLiteral("fast"), std::nullopt)},
  };
  return policy == VideoFormatConversionTranscodingPolicy::passthroughOnly ? all.mid(0, 1) : all;
}

QString fileExtension(const QString& container) {
  const QString word = container.toLower();
  if (word == QLatin1String("mov") || word == QLatin1String("m4v")) return word;
  return QStringLiteral("mp4");
}

VideoFormatConversionExportResult run(const VideoFormatConversionExportRequest& request) {
  using namespace videoexport_detail;
  using Kind = VideoFormatConversionExportError::Kind;
  const QString sourceName = QFileInfo(request.source).fileName();
  const std::optional<MediaProbe::Info> info = MediaProbe::probe(request.source);
  if (!info) return failure(Kind::notReadable, sourceName);
  if (info->videoTracks == 0) return failure(Kind::noVideoTrack, sourceName);
  const std::optional<QString> ffmpeg = ImageEncoderTools::locateExecutable(QStringLiteral("ffmpeg"));
  if (!ffmpeg) return failure(Kind::exportFailed, QStringLiteral("Video export requires FFmpeg (the ffmpeg package)."));

  const QString extension = fileExtension(request.outputContainer);
  const QString base = CaptureHistoryImageConversion::outputBaseName(request.source, request.preferredBaseName);
  const QString folder = QFileInfo(request.outputDirectory).absoluteFilePath();
  const double durationUs = info->duration.seconds() * 1e6;

  std::optional<VideoFormatConversionExportError> lastError;
  for (const Preset& preset : presets(request.policy)) {
    if (request.isCancelled && request.isCancelled()) return failure(Kind::cancelled, {});
    // FFmpeg fills a hidden file; it takes a "(converted N)" name only once complete.
    const QString staged = NoClobberFile::stagingPath(QDir(folder).filePath(base + QLatin1Char('.') + extension));
    ProcessRequest process;
    process.program = *ffmpeg;
    process.arguments = QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                    QStringLiteral("error"), QStringLiteral("-n"), QStringLiteral("-i"), request.source,
                                    QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-map"),
                                    QStringLiteral("0:a?")}
                        << preset.arguments
                        << QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart"), QStringLiteral("-progress"),
                                       QStringLiteral("pipe:1"), QStringLiteral("-stats_period"), QStringLiteral("0.15"),
                                       QStringLiteral("-nostats"), QStringLiteral("-f"), muxer(extension), staged};
    process.keepStandardOutput = false;
    process.cancelToken = std::make_shared<ProcessCancelToken>(request.isCancelled);
    if (request.onProgress) request.onProgress(0.0f);
    process.onStandardOutput = [&request, durationUs](const QByteArray& bytes) {
      if (!request.onProgress || durationUs <= 0) return;
      for (const QByteArray& line : bytes.split('\n')) {
        if (!line.startsWith("out_time_us=")) continue;
        bool ok = false;
        const double doneUs = line.mid(12).trimmed().toDouble(&ok);
        if (ok && doneUs >= 0) request.onProgress(float(std::min(1.0, doneUs / durationUs)));
      }
    };
    const ProcessResult result = ProcessRunner::runAndWait(process);
    if (result.outcome == ProcessResult::Outcome::Cancelled) {
      QFile::remove(staged);
      return failure(Kind::cancelled, {});
    }
    if (result.succeeded() && QFileInfo(staged).size() > 0) {
      QString error;
      const QString published = NoClobberFile::publishAs(
          staged,
          [&](int index) {
            return QDir(folder).filePath(CaptureHistoryImageConversion::convertedFileName(base, index, extension));
          },
          100000, &error);
      if (!published.isEmpty()) {
        if (request.onProgress) request.onProgress(1.0f);
        return VideoFormatConversionExportResult{published, std::nullopt};
      }
      QFile::remove(staged);
      return failure(Kind::exportFailed, error);
    }
    QFile::remove(staged);
    if (!result.succeeded()) {
      const QString reason = lastLine(result.standardError);
      lastError = VideoFormatConversionExportError{
          Kind::exportFailed, reason.isEmpty() ? QStringLiteral("Unknown failure") : reason};
    }
  }
  if (lastError) return VideoFormatConversionExportResult{std::nullopt, lastError};
  return failure(Kind::noCompatiblePreset, request.outputContainer);
}

}  // namespace VideoFormatConversionExport

QSet<QString> allowedVideoConversionSources(LogManager& logManager) {
  QSet<QString> allowed;
  for (const QString& path : logManager.availableRecordings())
    allowed.insert(CaptureHistoryImageConversion::standardizedPath(path));
  return allowed;
}

bool isVideoConversionSourceAllowed(const QString& path, const QSet<QString>& allowedSources) {
  const QString standardized = CaptureHistoryImageConversion::standardizedPath(path);
  return QFileInfo::exists(standardized) && allowedSources.contains(standardized);
}

bool isVideoConversionSourceAllowed(const QString& path) {
  return isVideoConversionSourceAllowed(path, allowedVideoConversionSources(LogManager::shared()));
}

void exportVideoFormatConversion(VideoFormatConversionExportRequest request, QObject* context,
                                 std::function<void(const VideoFormatConversionExportResult&)> completion) {
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  // Progress reaches the interface thread at most every 0.15 s.
  if (auto onProgress = request.onProgress) {
    auto clock = std::make_shared<QElapsedTimer>();
    request.onProgress = [onProgress, clock, guard, hasContext](float fraction) {
      if (clock->isValid() && clock->elapsed() < 150 && fraction < 1.0f) return;
      clock->start();
      Scheduler::main().async([onProgress, fraction, guard, hasContext] {
        if (!hasContext || guard) onProgress(fraction);
      });
    };
  }
  QThreadPool::globalInstance()->start([request, guard, hasContext, completion = std::move(completion)] {
    const VideoFormatConversionExportResult result = VideoFormatConversionExport::run(request);
    Scheduler::main().async([guard, hasContext, completion, result] {
      if ((!hasContext || guard) && completion) completion(result);
    });
  });
}
