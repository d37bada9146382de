#include "platform/testing/test_registry.h"

#include "platform/speech/engine/speech_engine.h"
#include "platform/testing/log_capture.h"

#include <QSignalSpy>
#include <QtTest>

// This program links no synthesizer and has no speech module beside it: what the reader gets when
// the module is missing or cannot load.
class SpeechEnginesTest : public QObject {
  Q_OBJECT

 private slots:
  void aMissingModuleLeavesTheReaderMuteAndSaysWhy() {
    LogCapture log;
    QVERIFY(!SpeechEngines::isLoaded());
    QVERIFY(SpeechEngines::availableVoices().isEmpty());
    QVERIFY(SpeechEngines::isLoaded());
    QVERIFY(SpeechEngines::defaultVoice().isEmpty());
    QVERIFY(!SpeechEngines::naturalRate(QStringLiteral("gmw/en-US")));
    SpeechEngine& engine = SpeechEngines::shared();
    QSignalSpy finished(&engine, &SpeechEngine::finishedSpeaking);
    engine.setVoice(QStringLiteral("gmw/en-US"));
    QCOMPARE(engine.startSpeaking(QStringLiteral("Nothing is heard.")), quint64(0));
    engine.stopSpeaking();
    QCOMPARE(finished.count(), 0);
    QTRY_VERIFY(log.contains(QStringLiteral("speech module could not be loaded")));
    QVERIFY(log.contains(QStringLiteral("libquillora_speech.so")));
  }
};

QUILLORA_TEST_MAIN(SpeechEnginesTest)
#include "test_speech_engines.moc"
