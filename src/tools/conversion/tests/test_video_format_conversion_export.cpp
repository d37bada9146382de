#include "platform/testing/test_registry.h"

#include "history/tests/fixtures/media_fixtures.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "tools/conversion/video_format_conversion_export.h"
#include "history/conversion_file_types.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

namespace {

// "h264,aac" for the streams of a movie, by ffprobe.
QString streamCodecs(const QString& path) {
  QByteArray output;
  runSystemTool(QStringLiteral("/usr/bin/ffprobe"),
                {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path}, &output);
  return QString::fromUtf8(output).trimmed().split('\n').join(',');
}

VideoFormatConversionExportRequest exportRequest(const QString& source, const QString& folder, const QString& container) {
  VideoFormatConversionExportRequest request;
  request.source = source;
  request.outputDirectory = folder;
  request.outputContainer = container;
  request.policy = VideoFormatConversionTranscodingPolicy::passthroughOnly;
  return request;
}

}  // namespace

class TestVideoFormatConversionExport : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { ImageEncoderTools::setSearchFoldersForTesting(std::nullopt); }

  void remuxesIntoTheContainerUnderAFreeName() {
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("Clip.mov"));
    QVERIFY(MediaFixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=320x240:r=15:d=2", "-f", "lavfi", "-i",
                                      "sine=d=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                      movie}));
    QList<float> progress;
    auto request = exportRequest(movie, dir.path(), QStringLiteral("mp4"));
    request.onProgress = [&progress](float fraction) { progress << fraction; };
    const auto result = VideoFormatConversionExport::run(request);
    QVERIFY2(result.ok(), qPrintable(result.error ? result.error->description() : QString()));
    QCOMPARE(*result.path, dir.filePath(QStringLiteral("Clip (converted).mp4")));
    QCOMPARE(streamCodecs(*result.path), streamCodecs(movie));
    QCOMPARE(progress.value(progress.size() - 1), 1.0f);

    const auto again = VideoFormatConversionExport::run(exportRequest(movie, dir.path(), QStringLiteral("MOV")));
    QCOMPARE(again.path.value_or(QString()), dir.filePath(QStringLiteral("Clip (converted).mov")));
    const auto third = VideoFormatConversionExport::run(exportRequest(movie, dir.path(), QStringLiteral("webm")));
    QCOMPARE(third.path.value_or(QString()), dir.filePath(QStringLiteral("Clip (converted 2).mp4")));
  }

  void refusesWhatItCannotExport() {
    QTemporaryDir dir;
    const QString audio = dir.filePath(QStringLiteral("x.m4a"));
    QVERIFY(MediaFixtures::runFfmpeg({"-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac", audio}));
    const auto noVideo = VideoFormatConversionExport::run(exportRequest(audio, dir.path(), QStringLiteral("mp4")));
    QCOMPARE(noVideo.error->description(), QStringLiteral("No video track: x.m4a"));
    QVERIFY(isConvertibleVideoFile(audio));

    const QString junk = dir.filePath(QStringLiteral("junk.mov"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    QCOMPARE(VideoFormatConversionExport::run(exportRequest(junk, dir.path(), QStringLiteral("mp4"))).error->description(),
             QStringLiteral("Not readable: junk.mov"));
    QCOMPARE((VideoFormatConversionExportError{VideoFormatConversionExportError::Kind::noCompatiblePreset, "mp4"}
                  .description()),
             QStringLiteral("No compatible export preset for mp4."));
  }

  // A cancel during the export ends FFmpeg and leaves no file, partial or whole.
  void aCancelMidwayLeavesNoFile() {
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("Clip.mov"));
    QVERIFY(MediaFixtures::writeNumberedMovie(movie, 1));
    // An FFmpeg that starts writing its output, then hangs.
    const QString tools = dir.filePath(QStringLiteral("tools"));
    QDir().mkpath(tools);
    QFile fake(QDir(tools).filePath(QStringLiteral("ffmpeg")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nfor last; do :; done\nprintf partial > \"$last\"\necho out_time_us=100000\nexec sleep 30\n");
    fake.close();
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{tools});

    std::atomic<bool> cancelled{false};
    auto request = exportRequest(movie, dir.path(), QStringLiteral("mp4"));
    request.policy = VideoFormatConversionTranscodingPolicy::allowReencode;
    request.onProgress = [&cancelled](float fraction) {
      if (fraction > 0) cancelled = true;  // FFmpeg is running and has written
    };
    request.isCancelled = [&cancelled] { return cancelled.load(); };
    QElapsedTimer clock;
    clock.start();
    const auto result = VideoFormatConversionExport::run(request);
    QVERIFY(clock.elapsed() < 15000);
    QCOMPARE(result.error->kind, VideoFormatConversionExportError::Kind::cancelled);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files | QDir::Hidden), QStringList{});
  }
};

QUILLORA_TEST_MAIN(TestVideoFormatConversionExport)
#include "test_video_format_conversion_export.moc"
