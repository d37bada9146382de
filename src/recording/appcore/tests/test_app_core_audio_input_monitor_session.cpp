#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/appcore/app_core_audio_input_monitor.h"
#include "recording/appcore/app_core_audio_waveform_model.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// The recording streams open on the test session's sound server, one line each.
QStringList monitorSourceOutputs() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")}, &out);
  return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString monitorSineSourceIndex() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &out);
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (line.section(QLatin1Char('\t'), 1, 1) == QLatin1String("quillora_sine")) return line.section(QLatin1Char('\t'), 0, 0);
  return {};
}

}  // namespace

class AppCoreAudioInputMonitorSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // Two starts open the default microphone once; the shaped sine reaches the model within a
  // second; the stop closes the stream and nothing follows its last snapshot.
  void monitorsTheDefaultMicrophoneOnce() {
    AppCoreAudioWaveformModel model;
    AppCoreAudioInputMonitor monitor(model);
    QVERIFY(monitor.start());
    QVERIFY(monitor.start());
    QVERIFY(model.isMonitoring());
    QCOMPARE(model.deviceLabel(), QStringLiteral("Microphone"));
    const QStringList outputs = monitorSourceOutputs();
    QCOMPARE(outputs.size(), 1);
    QCOMPARE(outputs.first().section(QLatin1Char('\t'), 1, 1), monitorSineSourceIndex());

    QElapsedTimer heard;
    heard.start();
    QTRY_VERIFY_WITH_TIMEOUT(!model.micBuckets().empty(), 1500);
    QVERIFY2(heard.elapsed() <= 1200, qPrintable(QString::number(heard.elapsed())));
    // Normalised and tripled: the sine meters near full scale, never above it.
    QTRY_VERIFY_WITH_TIMEOUT(model.micLevel() > 0.5f, 2000);
    QVERIFY(model.micLevel() <= 1.0f);

    monitor.stop();
    QVERIFY(!monitor.isRunning());
    QCoreApplication::processEvents();
    const size_t after = model.micBuckets().size();
    QTest::qWait(300);
    QCOMPARE(model.micBuckets().size(), after);
    QTRY_COMPARE_WITH_TIMEOUT(monitorSourceOutputs().size(), 0, 2000);
    monitor.stop();  // a second stop changes nothing
    QVERIFY(!monitor.isRunning());
  }

  // Without a sound server the start fails with its log line, the model waits empty in the
  // monitoring state, and the next start (the server back) monitors.
  void aFailedStartIsRetried() {
    AppCoreAudioWaveformModel model;
    AppCoreAudioInputMonitor monitor(model);
    LogCapture log;
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillora/native");
    const bool started = monitor.start();
    if (saved.isEmpty()) qunsetenv("PULSE_SERVER");
    else qputenv("PULSE_SERVER", saved);
    QVERIFY(!started);
    QVERIFY(!monitor.isRunning());
    QVERIFY(log.contains(QStringLiteral("⚠️ AppCoreAudioInputMonitor: failed to start microphone — ")));
    QTest::qWait(100);
    QVERIFY(model.isMonitoring());
    QVERIFY(model.micBuckets().empty());

    monitor.stop();
    QVERIFY(monitor.start());
    QTRY_VERIFY_WITH_TIMEOUT(!model.micBuckets().empty(), 2000);
    monitor.stop();
  }
};

QUILLORA_TEST_MAIN(AppCoreAudioInputMonitorSessionTest)
#include "test_app_core_audio_input_monitor_session.moc"
