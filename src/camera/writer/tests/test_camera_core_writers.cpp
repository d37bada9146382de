#include "platform/testing/test_registry.h"
#include "camera/writer/camera_core_dual_track_writer.h"
#include "camera/writer/camera_core_file_namer.h"
#include "camera/writer/camera_core_single_track_writer.h"
#include "camera/writer/camera_core_writer_settings.h"
#include "platform/testing/media_tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>

namespace {

bool cameraWriterAppendWhenReady(const std::function<bool()>& append) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (append()) return true;
    QThread::usleep(500);
  }
  return false;
}

PixelBuffer cameraWriterFrame(int width, int height, int index) {
  PixelBuffer p = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y) memset(p.data() + size_t(y) * p.bytesPerRow(), (index * 5 + y) & 0xff, size_t(width) * 4);
  return p;
}

AudioSampleBuffer cameraWriterTone(int64_t firstFrame, int frames) {
  std::vector<float> s(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i)
    s[size_t(i) * 2] = s[size_t(i) * 2 + 1] = 0.4f * float(std::sin(2 * M_PI * 440.0 * double(firstFrame + i) / 48000.0));
  return AudioSampleBuffer(std::move(s), 2, 48000, MediaTime(firstFrame, 48000));
}

void cameraWriterFinish(MovieWriter& writer, const std::function<void(std::function<void()>)>& finish) {
  QSemaphore done;
  finish([&done] { done.release(); });
  QVERIFY(done.tryAcquire(1, 60000));
  QCOMPARE(writer.status(), MovieWriter::Status::completed);
}

QJsonArray cameraWriterStreams(const QString& path) { return MediaTools::ffprobe(path).value("streams").toArray(); }

}  // namespace

class CameraCoreWritersTest : public QObject {
  Q_OBJECT

 private slots:
  void bitRatesFollowTheTierAndEachTracksPixels_data() {
    QTest::addColumn<int>("tier");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<qint64>("video");
    QTest::addColumn<qint64>("audio");
    QTest::newRow("1080p high") << int(CameraCoreEncodingTier::high) << 1920 << 1080 << qint64(12000000) << qint64(192000);
    QTest::newRow("1080p low") << int(CameraCoreEncodingTier::low) << 1920 << 1080 << qint64(4147200) << qint64(96000);
    QTest::newRow("2160p high") << int(CameraCoreEncodingTier::high) << 3840 << 2160 << qint64(33177600) << qint64(192000);
    QTest::newRow("2160p medium") << int(CameraCoreEncodingTier::medium) << 3840 << 2160 << qint64(24883200) << qint64(128000);
    QTest::newRow("480p medium floor") << int(CameraCoreEncodingTier::medium) << 640 << 480 << qint64(8000000) << qint64(128000);
    QTest::newRow("no pixels") << int(CameraCoreEncodingTier::low) << 0 << 0 << qint64(4000000) << qint64(96000);
  }
  void bitRatesFollowTheTierAndEachTracksPixels() {
    QFETCH(int, tier);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(qint64, video);
    QFETCH(qint64, audio);
    QCOMPARE(CameraCoreWriterSettings::videoBitRate(CameraCoreEncodingTier(tier), width, height), video);
    QCOMPARE(CameraCoreWriterSettings::audioBitRate(CameraCoreEncodingTier(tier)), audio);
    const MovieVideoSettings at60 = CameraCoreWriterSettings::videoOutputSettings(
        VideoCodec::h264, CameraCoreWriterSettings::frameRate(CameraCoreFrameRate::fps60), video, width, height);
    QCOMPARE(at60.maxKeyFrameInterval.value_or(0), 60);
    QVERIFY(at60.highProfile);
    QVERIFY(!CameraCoreWriterSettings::videoOutputSettings(VideoCodec::hevc, 30, video, width, height).highProfile);
  }

  void fileNamesCarryTheUtcTimeWithoutColonsOrDots() {
    const QDateTime late(QDate(2025, 3, 7), QTime(23, 59, 59, 999), Qt::UTC);
    QCOMPARE(CameraCoreFileNamer::fileName(QStringLiteral("CameraCore"), late),
             QStringLiteral("CameraCore-2025-03-07T23-59-59-999Z.mov"));
    // Local times are named in UTC too.
    const QDateTime local = QDateTime(QDate(2025, 3, 8), QTime(1, 5, 9, 123), Qt::OffsetFromUTC, 3600);
    QCOMPARE(CameraCoreFileNamer::makeURL(QStringLiteral("/videos"), QStringLiteral("CameraCore"), local).toLocalFile(),
             QStringLiteral("/videos/CameraCore-2025-03-08T00-05-09-123Z.mov"));
  }

  // Two cameras and a microphone in one movie: one track per camera at its own size, H.265
  // falling back to H.264 on a machine without libx265, the AAC track last; Camera 2's frames
  // before Camera 1's first are not written, and after Camera 2 is switched off none are.
  void twoCamerasGoIntoOneMovieWithTheirOwnTracks() {
    qputenv("QUILLORA_UNAVAILABLE_ENCODERS", "libx265");
    auto restore = qScopeGuard([] { qunsetenv("QUILLORA_UNAVAILABLE_ENCODERS"); });
    QTemporaryDir dir;
    QStringList log;
    CameraCoreOutcome failure;
    CameraCoreDualTrackWriter::Request request{QUrl::fromLocalFile(dir.filePath("dual.mov")),
                                               1280, 720, 640, 480, true, CameraCoreCodec::h265,
                                               CameraCoreEncodingTier::medium, CameraCoreFrameRate::fps30};
    auto writer = CameraCoreDualTrackWriter::make(request, [&log](const QString& line) { log << line; }, &failure);
    QVERIFY2(writer, qPrintable(failure ? failure->description() : QString()));
    QCOMPARE(log, (QStringList{"⚠️ CameraCore: HEVC not accepted by writer; using H.264.",
                               "CameraCore: Writer video H.264 @ 1280x720, ~8 Mbps avg",
                               "⚠️ CameraCore: HEVC not accepted by writer; using H.264.",
                               "CameraCore: Writer video H.264 @ 640x480, ~8 Mbps avg"}));
    log.clear();
    auto sink = [&log](const QString& line) { log << line; };
    writer->appendSecondary(cameraWriterFrame(640, 480, 0), MediaTime(0, 600), sink);  // before the start: dropped
    writer->start();
    int64_t audioFrames = 0;
    for (int i = 0; i < 60; ++i) {
      const MediaTime t(i * 20, 600);
      QVERIFY(cameraWriterAppendWhenReady([&] { return writer->primaryVideoInput->isReadyForMoreMediaData(); }));
      writer->appendPrimary(cameraWriterFrame(1280, 720, i), t, sink);
      if (i == 30) writer->secondaryAppendEnabled = false;
      QVERIFY(cameraWriterAppendWhenReady([&] { return writer->secondaryVideoInput->isReadyForMoreMediaData(); }));
      writer->appendSecondary(cameraWriterFrame(640, 480, i), t, sink);
      while (audioFrames < int64_t(i + 1) * 1600) {
        const AudioSampleBuffer tone = cameraWriterTone(audioFrames, 1024);
        QVERIFY(cameraWriterAppendWhenReady([&] { return writer->audioInput->appendAudio(tone); }));
        audioFrames += 1024;
      }
    }
    QVERIFY2(log.isEmpty(), qPrintable(log.join('\n')));
    writer->markInputsFinished();
    cameraWriterFinish(*writer->writer, [&](std::function<void()> done) { writer->finish(std::move(done)); });

    const QJsonArray streams = cameraWriterStreams(writer->url.toLocalFile());
    QCOMPARE(streams.size(), 3);
    QCOMPARE(streams[0].toObject().value("codec_name").toString(), QStringLiteral("h264"));
    QCOMPARE(streams[0].toObject().value("width").toInt(), 1280);
    QCOMPARE(streams[0].toObject().value("nb_frames").toString().toInt(), 60);
    QCOMPARE(streams[1].toObject().value("codec_name").toString(), QStringLiteral("h264"));
    QCOMPARE(streams[1].toObject().value("height").toInt(), 480);
    QCOMPARE(streams[1].toObject().value("nb_frames").toString().toInt(), 30);
    QCOMPARE(streams[2].toObject().value("codec_name").toString(), QStringLiteral("aac"));
    QCOMPARE(streams[2].toObject().value("channels").toInt(), 2);
    QCOMPARE(streams[2].toObject().value("sample_rate").toString(), QStringLiteral("48000"));
  }

  // A file already holding the name is never touched: the movie takes the next free name.
  void aTakenNameIsLeftAsItIs() {
    QTemporaryDir dir;
    const QString path = dir.filePath("CameraCore-2025-03-07T14-05-09-123Z.mov");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("somebody else's movie");
    existing.close();
    const QByteArray before = QCryptographicHash::hash("somebody else's movie", QCryptographicHash::Sha256);
    CameraCoreOutcome failure;
    CameraCoreSingleTrackWriter::Request request{QUrl::fromLocalFile(path), 320, 240, false, CameraCoreCodec::h265,
                                                 CameraCoreEncodingTier::low, CameraCoreFrameRate::fps30};
    QStringList log;
    auto bundle = CameraCoreSingleTrackWriter::make(request, [&log](const QString& line) { log << line; }, &failure);
    QVERIFY(bundle);
    QCOMPARE(log, QStringList{"CameraCore: Writer video HEVC @ 320x240, ~4 Mbps avg"});
    QCOMPARE(bundle->url.toLocalFile(), dir.filePath("CameraCore-2025-03-07T14-05-09-123Z_2.mov"));
    QVERIFY(!bundle->audioInput);
    bundle->startIfNeeded();
    for (int i = 0; i < 10; ++i)
      QVERIFY(cameraWriterAppendWhenReady(
          [&] { return bundle->videoAdaptor->appendPixelBuffer(cameraWriterFrame(320, 240, i), MediaTime(i * 20, 600)); }));
    bundle->markInputsFinished();
    cameraWriterFinish(*bundle->writer, [&](std::function<void()> done) { bundle->finishAsync(std::move(done)); });
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(check.readAll(), QCryptographicHash::Sha256), before);
    QCOMPARE(cameraWriterStreams(bundle->url.toLocalFile())[0].toObject().value("codec_name").toString(),
             QStringLiteral("hevc"));
  }

  void aFolderThatCannotBeWrittenFailsTheStart() {
    CameraCoreOutcome failure;
    CameraCoreSingleTrackWriter::Request request{QUrl::fromLocalFile("/proc/quillora-no-such/x.mov"), 320, 240, true};
    QVERIFY(!CameraCoreSingleTrackWriter::make(request, {}, &failure));
    QVERIFY(failure && failure->is(CameraCoreError::Kind::recordingStartFailed));
    QVERIFY2(failure->description().startsWith("Recording start failed: Cannot create"), qPrintable(failure->description()));
  }
};

QUILLORA_TEST_MAIN(CameraCoreWritersTest)
#include "test_camera_core_writers.moc"
