#include "platform/testing/test_registry.h"
#include "history/playback/recent_capture_playback_session.h"
#include "history/tests/fixtures/media_fixtures.h"
#include "history_windows/recent_capture_audio_waveform_preview.h"
#include "recording/appcore/views/waveform_lane_view.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

class RecentCaptureAudioWaveformPreviewTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QVERIFY(m_dir.isValid());
    m_voice = m_dir.filePath("Voice.m4a");
    QVERIFY(MediaFixtures::writeToneAudio(m_voice, 4));
  }

  void aClickAtMidWidthSeeksToHalfTheDuration() {
    RecentCapturePlaybackSession session(m_voice);
    RecentCaptureAudioWaveformPreview preview(&session, m_voice, Qt::red, false);
    QVERIFY(preview.isLoadingBuckets());  // the spinner shows until the first load ends
    preview.resize(600, 320);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QTRY_VERIFY_WITH_TIMEOUT(!preview.isLoadingBuckets(), 10000);
    QVERIFY(preview.lane()->buckets().size() >= 1200);
    QTRY_VERIFY_WITH_TIMEOUT(session.duration() > 3.5, 10000);
    QVERIFY(preview.playedFraction().has_value());
    QWidget* canvas = preview.lane()->canvas();
    QVERIFY(canvas->isVisible() && canvas->width() > 0);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(canvas->width() / 2, canvas->height() / 2));
    QVERIFY(std::abs(session.currentTime() - session.duration() / 2) < 0.05);
    QVERIFY(std::abs(*preview.lane()->progress() - 0.5) < 0.02);
    session.pause();
    session.tearDown();
  }

  void noDurationNoSeekAndOnlyTheCurrentFileCounts() {
    const QString garbage = m_dir.filePath("garbage.m4a");
    QFile f(garbage);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'q'));
    f.close();
    RecentCapturePlaybackSession session(garbage);
    RecentCaptureAudioWaveformPreview preview(&session, garbage, Qt::red, true);
    preview.resize(400, 240);
    preview.show();
    QSignalSpy loaded(&preview, &RecentCaptureAudioWaveformPreview::bucketsLoaded);
    // Switch files before the first load ends: only the second file's peaks may land.
    preview.setPath(m_voice);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.isLoadingBuckets(), 10000);
    QTest::qWait(200);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!preview.lane()->buckets().empty());
    QVERIFY(!preview.playedFraction().has_value());
    preview.seekToFraction(0.5);
    QCOMPARE(session.currentTime(), 0.0);
    session.tearDown();
  }

 private:
  QTemporaryDir m_dir;
  QString m_voice;
};

QUILLORA_TEST_MAIN(RecentCaptureAudioWaveformPreviewTest)
#include "test_recent_capture_audio_waveform_preview_session.moc"
