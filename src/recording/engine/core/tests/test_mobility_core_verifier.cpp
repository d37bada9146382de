#include "platform/testing/test_registry.h"
#include "recording/engine/core/mobility_core_verifier.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A short movie made by the real ffmpeg: video, plus `audioTracks` sine tracks.
bool makeMovie(const QString& path, int audioTracks, double seconds = 1.0) {
  QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                   QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=10:duration=%1").arg(seconds)};
  for (int i = 0; i < audioTracks; ++i)
    args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
         << QStringLiteral("sine=frequency=%1:duration=%2").arg(440 * (i + 1)).arg(seconds);
  for (int i = 0; i <= audioTracks; ++i) args << QStringLiteral("-map") << QString::number(i);
  args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-c:a") << QStringLiteral("aac") << path;
  QProcess p;
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(QStringLiteral("/usr/bin/ffmpeg"), args);
  return p.waitForFinished(60000) && p.exitCode() == 0;
}

}  // namespace

class MobilityCoreVerifierTest : public QObject {
  Q_OBJECT

 private slots:
  void unreadableFilesGiveNoResult() {
    QTemporaryDir dir;
    QVERIFY(!MobilityCoreVerifier::verify(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mov")))));
    QFile f(dir.filePath(QStringLiteral("text.mov")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    QVERIFY(!MobilityCoreVerifier::verify(QUrl::fromLocalFile(f.fileName())));
  }

  void tracksAndDuration() {
    QTemporaryDir dir;
    const QString silent = dir.filePath(QStringLiteral("silent.mov"));
    const QString two = dir.filePath(QStringLiteral("two.mov"));
    QVERIFY(makeMovie(silent, 0));
    QVERIFY(makeMovie(two, 2));
    const auto a = MobilityCoreVerifier::verify(QUrl::fromLocalFile(silent));
    QVERIFY(a);
    QVERIFY(a->hasVideo && !a->hasAudio);
    QCOMPARE(a->audioTrackCount, 0);
    QVERIFY(qAbs(a->duration.seconds() - 1.0) < 0.1);
    QVERIFY(a->isValid(false));
    QVERIFY(!a->isValid(true));
    const auto b = MobilityCoreVerifier::verify(QUrl::fromLocalFile(two));
    QVERIFY(b && b->hasAudio);
    QCOMPARE(b->audioTrackCount, 2);
    QVERIFY(b->isValid(true));
  }

  void aZeroDurationIsNeverValid() {
    MobilityCoreVerifier::Result r;
    r.hasVideo = r.hasAudio = true;
    r.audioTrackCount = 1;
    r.duration = MediaTime(0, 600);
    QVERIFY(!r.isValid(false) && !r.isValid(true));
  }

  void retriesUntilTheFileReads() {
    QTemporaryDir dir;
    const QString ready = dir.filePath(QStringLiteral("ready.mov"));
    QVERIFY(makeMovie(ready, 1));
    const QString later = dir.filePath(QStringLiteral("later.mov"));
    QList<qint64> sleeps;
    const auto result = MobilityCoreVerifier::verifyWithRetries(QUrl::fromLocalFile(later), 3, 250000000, [&](qint64 ns) {
      sleeps << ns;
      QFile::copy(ready, later);
    });
    QVERIFY(result && result->hasAudio);
    QCOMPARE(sleeps, QList<qint64>{250000000});
    sleeps.clear();
    QVERIFY(!MobilityCoreVerifier::verifyWithRetries(QUrl::fromLocalFile(dir.filePath("never.mov")), 3, 1, [&](qint64 ns) { sleeps << ns; }));
    QCOMPARE(sleeps.size(), 2);
  }
};

QUILLORA_TEST_MAIN(MobilityCoreVerifierTest)
#include "test_mobility_core_verifier.moc"
