#include "platform/testing/test_registry.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/log_capture.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QScopeGuard>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cmath>

namespace {

// Top-level atoms of an ISO media file, in order.
QStringList topLevelAtoms(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = f.readAll();
  QStringList atoms;
  qint64 at = 0;
  while (at + 8 <= data.size()) {
    quint64 size = quint32(qFromBigEndian<quint32>(data.constData() + at));
    atoms << QString::fromLatin1(data.mid(at + 4, 4));
    if (size == 1 && at + 16 <= data.size()) size = qFromBigEndian<quint64>(data.constData() + at + 8);
    if (size < 8) break;
    at += qint64(size);
  }
  return atoms;
}

void fillFrame(PixelBuffer& p, int i) {
  for (int y = 0; y < p.height(); ++y) memset(p.data() + size_t(y) * p.bytesPerRow(), (i * 7 + y) & 0xff, size_t(p.width()) * 4);
}

AudioSampleBuffer tone(int64_t firstFrame, int frames, double hz) {
  std::vector<float> s(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const float v = 0.5f * float(std::sin(2 * M_PI * hz * double(firstFrame + i) / 48000.0));
    s[size_t(i) * 2] = s[size_t(i) * 2 + 1] = v;
  }
  return AudioSampleBuffer(std::move(s), 2, 48000, MediaTime(firstFrame, 48000));
}

bool appendWhenReady(const std::function<bool()>& append) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (append()) return true;
    QThread::usleep(500);
  }
  return false;
}

// Writes `seconds` of 30 fps video and a tone on every audio input, then finishes.
void record(MCWriterBundle& bundle, double seconds) {
  // Frames as fast as the writer takes them: the movie's time runs ahead of any encoder, which a
  // live input would answer by letting pictures go.
  if (bundle.videoInput) bundle.videoInput->dropsPicturesPastLagBound = false;
  bundle.startIfNeeded();
  const int frames = int(seconds * 30);
  int64_t audioFrames = 0;
  for (int i = 0; i < frames; ++i) {
    if (bundle.videoAdaptor) {
      PixelBuffer p = bundle.videoAdaptor->pixelBufferPool().create();
      QVERIFY(appendWhenReady([&] {
        if (p.isNull()) p = bundle.videoAdaptor->pixelBufferPool().create();
        return !p.isNull();
      }));
      fillFrame(p, i);
      QVERIFY(appendWhenReady([&] { return bundle.videoAdaptor->appendPixelBuffer(p, MediaTime(i * 20, 600)); }));
    }
    while (audioFrames < int64_t((i + 1) * 1600)) {
      int track = 0;
      for (const auto& input : bundle.allAudioInputs()) {
        const AudioSampleBuffer b = tone(audioFrames, 1024, track++ == 0 ? 1000 : 440);
        QVERIFY(appendWhenReady([&] { return input->appendAudio(b); }));
      }
      audioFrames += 1024;
    }
  }
  bundle.markInputsFinished();
  QSemaphore done;
  bundle.finishAsync([&] { done.release(); });
  QVERIFY(done.tryAcquire(1, 120000));
}

QByteArray sha(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class MCWriterBundleTest : public QObject {
  Q_OBJECT

 private slots:
  void bitRates_data() {
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("bpp");
    QTest::addColumn<qint64>("rate");
    QTest::newRow("720p raised to the floor") << qint64(1280) << qint64(720) << qint64(3) << qint64(6000000);
    QTest::newRow("4K") << qint64(3840) << qint64(2160) << qint64(3) << qint64(24883200);
    QTest::newRow("exactly the floor") << qint64(2000) << qint64(1000) << qint64(3) << qint64(6000000);
    QTest::newRow("overflow saturates") << qint64(1) << std::numeric_limits<qint64>::max() << qint64(3)
                                        << std::numeric_limits<qint64>::max();
  }
  void bitRates() {
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, bpp);
    QFETCH(qint64, rate);
    QCOMPARE(mcVideoBitRate(width, height, bpp), rate);
  }

  void videoSettings() {
    const MovieVideoSettings h264 = mcVideoSettings(VideoCodec::h264, 1920, 1080, 60, 3, 0);
    QVERIFY(h264.highProfile);
    QCOMPARE(h264.maxKeyFrameInterval, std::optional<int>(1));
    const MovieVideoSettings hevc = mcVideoSettings(VideoCodec::hevc, 1920, 1080, 60, 3, std::nullopt);
    QVERIFY(!hevc.highProfile);
    QVERIFY(!hevc.maxKeyFrameInterval);
  }

  void badInputFailsAndTouchesNothing_data() {
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("fps");
    QTest::addColumn<qint64>("bpp");
    QTest::addColumn<QString>("text");
    QTest::newRow("width 0") << qint64(0) << qint64(1080) << qint64(30) << qint64(3)
                             << "Failed to initialize writer (Invalid dimensions: 0x1080).";
    QTest::newRow("fps 0") << qint64(1920) << qint64(1080) << qint64(0) << qint64(3) << "Failed to initialize writer (Invalid FPS: 0).";
    QTest::newRow("fps 121") << qint64(1920) << qint64(1080) << qint64(121) << qint64(3)
                             << "Failed to initialize writer (Invalid FPS: 121).";
    QTest::newRow("bpp 0") << qint64(1920) << qint64(1080) << qint64(30) << qint64(0)
                           << "Failed to initialize writer (Invalid bitrate per pixel: 0).";
  }
  void badInputFailsAndTouchesNothing() {
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, fps);
    QFETCH(qint64, bpp);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quillora.mov"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("someone's movie");
    f.close();
    const QByteArray before = sha(path);
    auto made = makeWriterBundle(QUrl::fromLocalFile(path), false, width, height, fps, VideoCodec::h264, 48000, bpp, 256000,
                                 true, true, std::nullopt);
    QVERIFY(!made);
    QCOMPARE(made.failure().description(), text);
    QCOMPARE(sha(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Quillora.mov"});
  }

  void inputsByRequest() {
    QTemporaryDir dir;
    auto none = makeWriterBundle(QUrl::fromLocalFile(dir.filePath("a.mov")), false, 320, 240, 30, VideoCodec::h264, 48000, 3,
                                 256000, false, true, std::nullopt);
    QVERIFY(none);
    QVERIFY(!none.value()->audioInput && !none.value()->micAudioInput && none.value()->allAudioInputs().empty());
    auto both = makeWriterBundle(QUrl::fromLocalFile(dir.filePath("b.mov")), false, 320, 240, 30, VideoCodec::h264, 48000, 3,
                                 256000, true, true, std::nullopt);
    QVERIFY(both);
    QCOMPARE(both.value()->appAudioInput, both.value()->audioInput);
    QCOMPARE(both.value()->allAudioInputs().size(), size_t(2));
    LogCapture log;
    both.value()->markInputsFinished();
    QVERIFY(log.hasLine(QStringLiteral("⚠️ MobilityCore: Writer never started, skipping markAsFinished()")));
  }

  void aFailedWriterIsReportedNotTouched() {
    QTemporaryDir dir;
    // 4:2:0 video needs even sizes: the encoder refuses to open, the writer fails at start.
    auto made = makeWriterBundle(QUrl::fromLocalFile(dir.filePath("odd.mov")), false, 3, 3, 30, VideoCodec::h264, 48000, 3,
                                 256000, false, false, std::nullopt);
    QVERIFY(made);
    auto bundle = made.value();
    bundle->startIfNeeded();
    QVERIFY(bundle->didStart);
    QCOMPARE(bundle->writer->status(), MovieWriter::Status::failed);
    LogCapture log;
    bundle->markInputsFinished();
    QVERIFY(log.hasLine(QStringLiteral("⚠️ MobilityCore: Writer status is 3, cannot mark inputs as finished")));
    QVERIFY(log.contains(QStringLiteral("⚠️ MobilityCore: Writer error: ")));
    QVERIFY(!bundle->videoInput->isFinished());
    QSemaphore done;
    bundle->finishAsync([&] { done.release(); });
    QVERIFY(done.tryAcquire(1, 10000));  // the completion still comes, once
  }

  void aTakenNameGetsTheNextFreeNumber() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Rec.mp4"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    QFile::copy(path, dir.filePath(QStringLiteral("Rec_2.mp4")));
    auto made = makeWriterBundle(QUrl::fromLocalFile(path), true, 320, 240, 30, VideoCodec::h264, 48000, 3, 256000, false, false,
                                 std::nullopt);
    QVERIFY(made);
    QCOMPARE(made.value()->url.toLocalFile(), dir.filePath(QStringLiteral("Rec_3.mp4")));
    made.value()->writer->cancelWriting();
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Rec_3.mp4"))));
    QCOMPARE(sha(path), QCryptographicHash::hash("mine", QCryptographicHash::Sha256));
  }

  void aFinishedMovieIsPlainWithHeaderFirst_data() {
    QTest::addColumn<bool>("mp4");
    QTest::newRow("mov") << false;
    QTest::newRow("mp4") << true;
  }
  void aFinishedMovieIsPlainWithHeaderFirst() {
    QFETCH(bool, mp4);
    QTemporaryDir dir;
    const QString path = dir.filePath(mp4 ? QStringLiteral("m.mp4") : QStringLiteral("m.mov"));
    // The version start-up gives the application is the one the movie names.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    const auto unset = qScopeGuard([] { QCoreApplication::setApplicationVersion(QString()); });
    auto made = makeWriterBundle(QUrl::fromLocalFile(path), mp4, 320, 240, 30, VideoCodec::h264, 48000, 3, 256000, true, true,
                                 std::nullopt);
    QVERIFY(made);
    record(*made.value(), 2.0);
    QCOMPARE(made.value()->writer->status(), MovieWriter::Status::completed);
    const QStringList atoms = topLevelAtoms(path);
    QVERIFY2(!atoms.contains(QStringLiteral("moof")), qPrintable(atoms.join(',')));
    QVERIFY2(atoms.indexOf(QStringLiteral("moov")) >= 0 && atoms.indexOf(QStringLiteral("moov")) < atoms.indexOf(QStringLiteral("mdat")),
             qPrintable(atoms.join(',')));
    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonArray streams = probe[QStringLiteral("streams")].toArray();
    QCOMPARE(streams.size(), 3);
    QCOMPARE(streams[0].toObject()[QStringLiteral("profile")].toString(), QStringLiteral("High"));
    QCOMPARE(streams[0].toObject()[QStringLiteral("nb_frames")].toString(), QStringLiteral("60"));
    QCOMPARE(streams[1].toObject()[QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
    QCOMPARE(streams[2].toObject()[QStringLiteral("channels")].toInt(), 2);
    const QJsonObject format = probe[QStringLiteral("format")].toObject();
    QVERIFY(qAbs(format[QStringLiteral("duration")].toString().toDouble() - 2.0) < 0.1);
    const QJsonObject tags = format[QStringLiteral("tags")].toObject();
    QCOMPARE(tags[QStringLiteral("title")].toString(), QStringLiteral("Quillora Capture"));
    QCOMPARE(tags[QStringLiteral("comment")].toString(), QStringLiteral("Recorded with Quillora"));
    QCOMPARE(tags[QStringLiteral("encoder")].toString(), QStringLiteral("Quillora 9.8.7"));
    QVERIFY(tags[QStringLiteral("creation_time")].toString().startsWith(QString::number(QDate::currentDate().year())));
    // Nothing else is left beside it (the staging file is gone).
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  void audioOnlyIsAnM4A() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talk.m4a"));
    auto made = makeAudioOnlyWriterBundle(QUrl::fromLocalFile(path), 128000, true, 48000);
    QVERIFY(made);
    QVERIFY(!made.value()->videoAdaptor && made.value()->videoInput);
    record(*made.value(), 1.0);
    const QJsonObject probe = MediaTools::ffprobe(path);
    QCOMPARE(probe[QStringLiteral("streams")].toArray().size(), 2);
    const QJsonObject format = probe[QStringLiteral("format")].toObject();
    QCOMPARE(format[QStringLiteral("tags")].toObject()[QStringLiteral("major_brand")].toString(), QStringLiteral("M4A "));
    QCOMPARE(format[QStringLiteral("tags")].toObject()[QStringLiteral("title")].toString(), QStringLiteral("Quillora Capture"));
  }
};

QUILLORA_TEST_MAIN(MCWriterBundleTest)
#include "test_mc_writer_bundle.moc"
