// The recording convert sheet's export against plain FFmpeg on the same file, in one run: the
// stream copy of an H.264/AAC recording, and the first re-encode (the copy refused because the
// recording's PCM sound does not fit an MP4) beside `ffmpeg -c:v libx264 -crf 18 -c:a aac`.
// Prints the times and the ratios (ours / FFmpeg's). bench/convert makes the recordings and runs it.
//
//   quillora_bench_convert <H.264/AAC recording> <H.264/PCM recording> <work folder>

#include "platform/foundation/process_runner.h"
#include "tools/conversion/video_format_conversion_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

struct ExportTiming {
  double seconds = 0;
  bool ok = false;
};

ExportTiming timeExport(const QString& source, const QString& folder, VideoFormatConversionTranscodingPolicy policy) {
  QDir().mkpath(folder);
  VideoFormatConversionExportRequest request;
  request.source = source;
  request.outputDirectory = folder;
  request.policy = policy;
  QElapsedTimer clock;
  clock.start();
  const VideoFormatConversionExportResult result = VideoFormatConversionExport::run(request);
  ExportTiming timing{clock.nsecsElapsed() / 1e9, result.ok()};
  if (!result.ok() && result.error) std::fprintf(stderr, "export failed: %s\n", qPrintable(result.error->description()));
  return timing;
}

ExportTiming timeFfmpeg(const QStringList& arguments) {
  ProcessRequest request;
  request.program = QStringLiteral("/usr/bin/ffmpeg");
  request.arguments = QStringList{"-v", "error", "-y", "-nostdin"} + arguments;
  QElapsedTimer clock;
  clock.start();
  const ProcessResult result = ProcessRunner::runAndWait(request);
  return {clock.nsecsElapsed() / 1e9, result.succeeded()};
}

void printRow(const char* what, const ExportTiming& ours, const ExportTiming& ffmpeg) {
  std::printf("%-28s ours %7.2f s%s   ffmpeg %7.2f s%s   ratio %.2f\n", what, ours.seconds, ours.ok ? "" : " (failed)",
              ffmpeg.seconds, ffmpeg.ok ? "" : " (failed)", ffmpeg.seconds > 0 ? ours.seconds / ffmpeg.seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "usage: %s <h264-aac recording> <h264-pcm recording> <work folder>\n", argv[0]);
    return 2;
  }
  const QString aac = args.at(1), pcm = args.at(2), work = args.at(3);
  QDir().mkpath(work + "/ffmpeg");

  const ExportTiming copyOurs =
      timeExport(aac, work + "/passthrough", VideoFormatConversionTranscodingPolicy::passthroughOnly);
  const ExportTiming copyFfmpeg = timeFfmpeg({"-i", aac, "-c", "copy", work + "/ffmpeg/copy.mp4"});
  const ExportTiming encodeOurs =
      timeExport(pcm, work + "/reencode", VideoFormatConversionTranscodingPolicy::allowReencode);
  const ExportTiming encodeFfmpeg =
      timeFfmpeg({"-i", pcm, "-c:v", "libx264", "-crf", "18", "-c:a", "aac", work + "/ffmpeg/encode.mp4"});

  std::printf("recording: %s (%.1f MB)\n", qPrintable(QFileInfo(aac).fileName()), QFileInfo(aac).size() / 1e6);
  printRow("passthrough (stream copy)", copyOurs, copyFfmpeg);
  printRow("first re-encode (CRF 18)", encodeOurs, encodeFfmpeg);
  return copyOurs.ok && encodeOurs.ok && copyFfmpeg.ok && encodeFfmpeg.ok ? 0 : 1;
}
