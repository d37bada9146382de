#include "platform/testing/test_registry.h"
#include "platform/testing/media_tools.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "recording/engine/primitives/mc_mic_capture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>

namespace {

// Counts buffers and how loud they are, from the audio queue.
struct Sink {
  std::atomic<int> buffers{0};
  std::atomic<int> loud{0};
  std::atomic<int64_t> lastPtsNs{0};
  std::atomic<int64_t> endNs{0};  // where the latest sound handed over ends
  std::atomic<bool> ordered{true};
  void take(const AudioSampleBuffer& b) {
    ++buffers;
    endNs = std::max<int64_t>(endNs, b.presentationTime().convertScale(MediaTime::kHostTimescale).value() +
                                         int64_t(b.frameCount()) * 1000000000LL / int64_t(b.sampleRate()));
    double sum = 0;
    for (float v : b.samples()) sum += double(v) * v;
    if (std::sqrt(sum / double(b.samples().size())) > 0.05) ++loud;
    const int64_t pts = b.presentationTime().convertScale(MediaTime::kHostTimescale).value();
    if (pts <= lastPtsNs - 50000000) ordered = false;  // tolerate jitter, not reordering
    lastPtsNs = pts;
  }
};

// A sound server of the test's own whose only source is a clocked silent one: once it goes,
// there is no source at all to fall back to.
struct LoneSourceServer {
  QTemporaryDir dir;
  QProcess server;
  QString address;
  ~LoneSourceServer() {
    server.kill();
    server.waitForFinished(5000);
  }
  // With a speaker as well, the server's default source once the microphone is gone is that
  // speaker's monitor.
  bool start(bool withSpeaker = false) {
    if (!dir.isValid()) return false;
    address = QStringLiteral("unix:") + dir.filePath(QStringLiteral("native"));
    QFile script(dir.filePath(QStringLiteral("lone.pa")));
    if (!script.open(QIODevice::WriteOnly)) return false;
    script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                "load-module module-null-source source_name=quillora_lone\n"
                                "set-default-source quillora_lone\n")
                     .arg(dir.filePath(QStringLiteral("native")))
                     .toUtf8());
    if (withSpeaker) script.write("load-module module-null-sink sink_name=quillora_lone_speaker\n");
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), dir.filePath(QStringLiteral("state")));
    // Off the session's bus, where the session's own server holds the sound server's name.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
    env.remove(QStringLiteral("DISPLAY"));
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("pulseaudio"),
                 {"--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n", "-F", script.fileName(),
                  "--use-pid-file=no", "--realtime=no", "--high-priority=no", "--log-target=stderr"});
    if (!server.waitForStarted()) return false;
    for (int i = 0; i < 200; ++i) {
      if (pactl({"list", "short", "sources"}).contains(QStringLiteral("quillora_lone"))) return true;
      QTest::qWait(50);
    }
    return false;
  }
  QString pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), QStringList{"-s", address} + args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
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

  // The microphone goes away and no other source is there: the recording's sound goes on as
  // silence, handed over as time passes (a recording killed meanwhile keeps its pictures, its
  // sound reaching as far), and up to the stop.
  // A sink's monitor is no microphone: falling back to it would record what the machine plays.
  void aMicrophoneGoneWithNoOtherSourceGoesOnInSilence_data() {
    QTest::addColumn<bool>("withSpeaker");
    QTest::newRow("no other source") << false;
    QTest::newRow("only a speaker's monitor") << true;
  }

  void aMicrophoneGoneWithNoOtherSourceGoesOnInSilence() {
    QFETCH(bool, withSpeaker);
    LoneSourceServer server;
    QVERIFY(server.start(withSpeaker));
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server.address.toUtf8());
    SerialQueue audioQ(QStringLiteral("test.mic.audio"));
    Sink sink;
    LogCapture log;
    auto made = MCMicCapture::make(&audioQ, std::nullopt, [&](const AudioSampleBuffer& b) { sink.take(b); }, 48000);
    qputenv("PULSE_SERVER", saved);
    QVERIFY2(made, made ? "" : qPrintable(made.failure().description()));
    auto mic = made.value();
    QCOMPARE(mic->deviceUniqueID(), QStringLiteral("quillora_lone"));
    mic->start();
    QTRY_VERIFY_WITH_TIMEOUT(sink.buffers >= 10, 10000);
    const QString module = server.pactl({"list", "short", "modules"}).split(QLatin1Char('\n')).filter(QStringLiteral("module-null-source")).value(0).section(QLatin1Char('\t'), 0, 0);
    QVERIFY(!module.isEmpty());
    server.pactl({"unload-module", module});
    const int64_t goneNs = MediaTime::hostNow().value();
    QTRY_VERIFY_WITH_TIMEOUT(log.hasLine(QStringLiteral("🔄 MCMicCapture: Switching to default audio device")), 10000);
    // Silence follows the time, whatever the machine's load: wait until a second has passed and
    // the sound handed over reaches most of it.
    QTRY_VERIFY2_WITH_TIMEOUT(sink.endNs >= goneNs + 1000000000LL,
                              qPrintable(QStringLiteral("the sound ends %1 ms after the source went, %2 ms ago")
                                             .arg((sink.endNs - goneNs) / 1000000)
                                             .arg((MediaTime::hostNow().value() - goneNs) / 1000000)),
                              20000);
    QVERIFY(sink.ordered);
    QVERIFY2(!mic->deviceUniqueID().endsWith(QStringLiteral(".monitor")), qPrintable(mic->deviceUniqueID()));
    // The source's removal and its stream's end are one loss: handled, and said, once.
    QCOMPARE(log.count(QStringLiteral("Switching to default audio device")), 1);
    const MediaTime stop = MediaTime::hostNow();
    mic->drainUntil(stop);
    QVERIFY2(sink.endNs >= stop.value(), qPrintable(QStringLiteral("%1 ms short of the stop").arg((stop.value() - sink.endNs) / 1000000)));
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
