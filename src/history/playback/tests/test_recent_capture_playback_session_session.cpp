#include "platform/testing/test_registry.h"
#include "history/playback/recent_capture_playback_session.h"
#include "history/tests/fixtures/media_fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

class RecentCapturePlaybackSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QVERIFY(m_dir.isValid());
    m_movie = m_dir.filePath("Recording.mp4");
    QVERIFY(MediaFixtures::writeNumberedMovie(m_movie, 3));
  }

  void playbackTimeTexts_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "00:00";
    QTest::newRow("just under a minute") << 59.9 << "00:59";
    QTest::newRow("minutes") << 247.0 << "04:07";
    QTest::newRow("last of the hour") << 3599.0 << "59:59";
    QTest::newRow("an hour") << 3600.0 << "1:00:00";
    QTest::newRow("hours") << 3723.0 << "1:02:03";
    QTest::newRow("ten hours") << 36000.0 << "10:00:00";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "00:00";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "00:00";
    QTest::newRow("negative") << -4.0 << "00:00";
  }
  void playbackTimeTexts() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatPlaybackTime(seconds), text);
  }

  void anUnplayableFileKeepsNoDurationAndSeeksToZero() {
    const QString text = m_dir.filePath("notes.mp4");
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a movie at all");
    f.close();
    RecentCapturePlaybackSession session(text);
    QTest::qWait(800);
    QCOMPARE(session.duration(), 0.0);
    session.seek(12);
    QCOMPARE(session.currentTime(), 0.0);
    session.seek(-3);
    QCOMPARE(session.currentTime(), 0.0);
    session.play();  // no duration: never rewinds, never throws up a dialog
    session.pause();
    QCOMPARE(session.currentTime(), 0.0);
  }

  void playsToTheEndThenStartsAgainFromZero() {
    RecentCapturePlaybackSession session(m_movie);
    QTRY_VERIFY_WITH_TIMEOUT(session.duration() > 2.9, 10000);
    QVERIFY(session.duration() < 3.2);
    session.seek(12);  // clamped to the duration
    QCOMPARE(session.currentTime(), session.duration());
    session.seek(-3);
    QCOMPARE(session.currentTime(), 0.0);

    // Near the end: play() rewinds first.
    session.seek(session.duration() - 0.04);
    QSignalSpy times(&session, &RecentCapturePlaybackSession::currentTimeChanged);
    session.play();
    QVERIFY(session.isPlaying());
    QVERIFY(!times.isEmpty());
    QCOMPARE(times.first().first().toDouble(), 0.0);
    // Ticks advance the position while playing; the end pauses and stays at the end.
    QTRY_VERIFY_WITH_TIMEOUT(session.currentTime() > 0.4, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!session.isPlaying(), 10000);
    QVERIFY(session.currentTime() >= session.duration() - 0.3);
    session.play();
    QVERIFY(session.currentTime() < 0.5);
    QTRY_VERIFY_WITH_TIMEOUT(session.currentTime() > 0.2, 5000);
    session.pause();
    QVERIFY(!session.isPlaying());
    session.pause();
    session.tearDown();
  }

  void aScrubHoldsTheTicksAndResumesPlayback() {
    RecentCapturePlaybackSession session(m_movie);
    QTRY_VERIFY_WITH_TIMEOUT(session.duration() > 2.9, 10000);
    session.play();
    QTRY_VERIFY_WITH_TIMEOUT(session.currentTime() > 0.2, 5000);
    session.beginScrubbing();
    QVERIFY(session.isScrubbing());
    // The player paused: the session publishes it.
    QTRY_VERIFY_WITH_TIMEOUT(!session.isPlaying(), 3000);
    session.setScrubTime(2.0);
    session.tick();
    QCOMPARE(session.currentTime(), 2.0);  // the slider owns the position during a drag
    session.endScrubbing(1.0);
    QVERIFY(!session.isScrubbing());
    QCOMPARE(session.currentTime(), 1.0);
    // What was playing before the drag plays on after it.
    QVERIFY(session.isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(session.currentTime() > 1.1, 5000);

    // Mute follows the flag.
    session.toggleMute();
    QVERIFY(session.isMuted());
    QVERIFY(session.player().isMuted());
    session.pause();

    // Torn down: no more updates, twice is harmless, commands still reach the player.
    session.tearDown();
    session.tearDown();
    const double at = session.currentTime();
    session.player().play();
    QTest::qWait(600);
    QCOMPARE(session.currentTime(), at);
    session.player().pause();
  }

 private:
  QTemporaryDir m_dir;
  QString m_movie;
};

QUILLORA_TEST_MAIN(RecentCapturePlaybackSessionTest)
#include "test_recent_capture_playback_session_session.moc"
