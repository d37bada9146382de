// A tab recorded with the microphone (the session's 440 Hz sine source) through a microphone
// capture of its own: the movie holds the sound and is verified.

#include "platform/testing/test_registry.h"

#include "platform/testing/media_tools.h"
#include "support/web_recording_engine_rig.h"

#include <QJsonArray>
#include <QTest>

using namespace webrecordingtest;

class TestWebRecordingCaptureEngineAudioSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void recordsTheMicrophoneWithoutAWindowCoordinator() {
    EngineRig rig;
    auto engine = rig.makeEngine();
    QCOMPARE(startEngine(*engine, rig.tab, QStringLiteral("Sound"), false, true).has_value(), false);
    QTest::qWait(2500);
    stopEngine(*engine);
    QTRY_COMPARE_WITH_TIMEOUT(rig.reports.finalised.size(), 1, 30000);
    const FinalisedFile file = rig.reports.finalised.first();
    QVERIFY2(file.success, qPrintable(file.error));
    bool hasAAC = false;
    for (const QJsonValue& stream : MediaTools::ffprobe(file.url.toLocalFile())[QStringLiteral("streams")].toArray()) {
      const QJsonObject s = stream.toObject();
      if (s[QStringLiteral("codec_name")].toString() == QLatin1String("aac")) {
        hasAAC = true;
        QCOMPARE(s[QStringLiteral("channels")].toInt(), 2);
        QCOMPARE(s[QStringLiteral("sample_rate")].toString(), QStringLiteral("48000"));
        QVERIFY(s[QStringLiteral("duration")].toString().toDouble() > 1.0);
      }
    }
    QVERIFY(hasAAC);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingCaptureEngineAudioSession)
#include "test_web_recording_capture_engine_audio_session.moc"
