#include "platform/testing/test_registry.h"
#include "platform/testing/media_tools.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <QProcess>
#include <QtTest>
#include <atomic>
#include <cmath>

namespace {

// Counts buffers and how loud they are, from the audio queue.
struct Sink {
  std::atomic<int> buffers{0};
  std::atomic<int> loud{0};
  std::atomic<int64_t> lastPtsNs{0};
  std::atomic<bool> ordered{true};
  void take(const AudioSampleBuffer& b) {
    ++buffers;
    double sum = 0;
    for (float v : b.samples()) sum += double(v) * v;
    if (std::sqrt(sum / double(b.samples().size())) > 0.05) ++loud;
    const int64_t pts = b.presentationTime().convertScale(MediaTime::kHostTimescale).value();
    if (pts <= lastPtsNs - 50000000) ordered = false;  // tolerate jitter, not reordering
    lastPtsNs = pts;
  }
};

}  // namespace

class MCMicCaptureSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void capturesTheDefaultSourceAfterWarmUp() {
    SerialQueue audioQ(QStringLiteral("test.mic.audio"));
    Sink sink;
    auto made = MCMicCapture::make(&audioQ, std::nullopt, [&](const AudioSampleBuffer& b) { sink.take(b); }, 48000);
    QVERIFY2(made, made ? "" : qPrintable(made.failure().description()));
    auto mic = made.value();
    QCOMPARE(mic->deviceUniqueID(), QStringLiteral("quillora_sine"));
    const MediaTime before = MediaTime::hostNow();
    mic->start();
    QTRY_VERIFY_WITH_TIMEOUT(sink.buffers >= 30, 10000);
    mic->stop();
    const int afterStop = sink.buffers;
    QTest::qWait(200);
    QCOMPARE(sink.buffers.load(), afterStop);  // nothing after stop returns
    QVERIFY(sink.loud >= 20);
    QVERIFY(sink.ordered);
    // Stamped on the monotonic clock: now minus the source's latency. The test server's sine
    // source reports a large latency and, on a loaded machine, delivers in late bursts, so only
    // "near now" is checked.
    const int64_t last = sink.lastPtsNs;
    QVERIFY2(last > before.value() - 2000000000LL && last < MediaTime::hostNow().value() + 2000000000LL,
             qPrintable(QStringLiteral("%1 not in %2..%3").arg(last).arg(before.value()).arg(MediaTime::hostNow().value())));
  }

  void losingTheDeviceMovesToTheDefault() {
    QString module;
    QVERIFY(MediaTools::pactl({"load-module", "module-sine-source", "source_name=quillora_pref", "frequency=880"}, &module));
    SerialQueue audioQ(QStringLiteral("test.mic.audio"));
    Sink sink;
    LogCapture log;
    auto made = MCMicCapture::make(&audioQ, QStringLiteral("quillora_pref"), [&](const AudioSampleBuffer& b) { sink.take(b); }, 48000);
    QVERIFY(made);
    auto mic = made.value();
    QCOMPARE(mic->deviceUniqueID(), QStringLiteral("quillora_pref"));
    mic->start();
    QTRY_VERIFY_WITH_TIMEOUT(sink.buffers >= 20, 10000);
    QVERIFY(MediaTools::pactl({"unload-module", module}));
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("🔄 MCMicCapture: Switching to default audio device")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mic->deviceUniqueID(), QStringLiteral("quillora_sine"), 10000);
    const int atSwitch = sink.buffers;
    QTRY_VERIFY_WITH_TIMEOUT(sink.buffers >= atSwitch + 20, 10000);  // the sound goes on
    QCOMPARE(log.count(QStringLiteral("Switching to default audio device")), 1);
    mic->stop();
  }

  void anotherDeviceComingAndGoingOnlyLogs() {
    SerialQueue audioQ(QStringLiteral("test.mic.audio"));
    Sink sink;
    LogCapture log;
    auto made = MCMicCapture::make(&audioQ, std::nullopt, [&](const AudioSampleBuffer& b) { sink.take(b); }, 48000);
    QVERIFY(made);
    auto mic = made.value();
    mic->start();
    QString module;
    QVERIFY(MediaTools::pactl({"load-module", "module-sine-source", "source_name=quillora_other"}, &module));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("🎤 MCMicCapture: Audio device connected - ")), 10000);
    QVERIFY(MediaTools::pactl({"unload-module", module}));
    QTest::qWait(300);
    QCOMPARE(mic->deviceUniqueID(), QStringLiteral("quillora_sine"));
    QVERIFY(!log.contains(QStringLiteral("Switching to default")));
    mic->stop();
  }

  void aRuntimeErrorRestarts() {
    SerialQueue audioQ(QStringLiteral("test.mic.audio"));
    Sink sink;
    auto made = MCMicCapture::make(&audioQ, std::nullopt, [&](const AudioSampleBuffer& b) { sink.take(b); }, 48000);
    QVERIFY(made);
    auto mic = made.value();
    mic->start();
    QTRY_VERIFY_WITH_TIMEOUT(sink.buffers >= 5, 10000);
    LogCapture log;
    mic->handleRuntimeError(std::nullopt);
    QVERIFY(log.hasLine(QStringLiteral("🔄 MCMicCapture: Session restarted after error")));
    QVERIFY(!log.contains(QStringLiteral("Runtime error")));
    const int atRestart = sink.buffers;
    QTRY_VERIFY_WITH_TIMEOUT(sink.buffers >= atRestart + 10, 10000);
    mic->stop();
  }

  void noSoundServerMeansNoMicrophone() {
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/quillora/native");
    SerialQueue audioQ(QStringLiteral("test.mic.audio"));
    auto made = MCMicCapture::make(&audioQ, std::nullopt, [](const AudioSampleBuffer&) {}, 48000);
    qputenv("PULSE_SERVER", saved);
    QVERIFY(!made);
    QCOMPARE(made.failure().description(), QStringLiteral("No microphone device is available."));
  }
};

QUILLORA_TEST_MAIN(MCMicCaptureSessionTest)
#include "test_mc_mic_capture_session.moc"
