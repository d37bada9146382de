#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/audio_input_device_catalog.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/appcore/app_core_av_capture_audio_input_capture.h"
#include "recording/appcore/app_core_file_name_segment.h"
#include "recording/appcore/app_core_session_audio.h"
#include "settings/store/app_settings.h"
#include "fixtures/appcore_audio_probe.h"
#include "fixtures/pulse_source_output_killer.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// A tone file for paplay.
QString sessionToneFile(const QString& folder, int hz, int seconds) {
  const QString path = QDir(folder).filePath(QStringLiteral("tone%1.wav").arg(hz));
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("aevalsrc=0.5*sin(2*PI*%1*t):s=48000:d=%2").arg(hz).arg(seconds),
                QStringLiteral("-ac"), QStringLiteral("2"), path});
  ffmpeg.waitForFinished(30000);
  return path;
}

// One paplay with its own application id, ended by its PID when the test is done.
std::unique_ptr<QProcess> sessionPlay(const QString& file, const QString& applicationID) {
  auto play = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PULSE_PROP"), QStringLiteral("application.id=") + applicationID);
  play->setProcessEnvironment(env);
  play->setStandardInputFile(QProcess::nullDevice());
  play->start(QStringLiteral("/usr/bin/paplay"), {QStringLiteral("--device=quillora_null"), file});
  play->waitForStarted(5000);
  return play;
}

void sessionStop(std::unique_ptr<QProcess>& play) {
  if (!play) return;
  play->kill();
  play->waitForFinished(5000);
}

// The sink index of every sink input, from `pactl list sink-inputs short`.
QStringList sessionSinkInputSinks() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("sink-inputs"), QStringLiteral("short")}, &out);
  QStringList sinks;
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) sinks << line.section(QLatin1Char('\t'), 1, 1);
  return sinks;
}

QString sessionNullSinkIndex() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("sinks"), QStringLiteral("short")}, &out);
  for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (line.section(QLatin1Char('\t'), 1, 1) == QLatin1String("quillora_null")) return line.section(QLatin1Char('\t'), 0, 0);
  return {};
}

// Collects what the capture hands on, noting the warm-up count at the first call.
struct SessionCollector {
  QMutex mutex;
  std::vector<float> samples;
  int firstCallAt = -1;
  int buffers = 0;
  std::weak_ptr<AppCoreAVCaptureAudioInputCapture> capture;

  AppCoreAVCaptureAudioInputCapture::SampleHandler handler() {
    return [this](const AudioSampleBuffer& buffer) {
      QMutexLocker lock(&mutex);
      if (firstCallAt < 0)
        if (auto c = capture.lock()) firstCallAt = c->samplesReceived;
      ++buffers;
      samples.insert(samples.end(), buffer.samples().begin(), buffer.samples().end());
    };
  }
  int count() {
    QMutexLocker lock(&mutex);
    return buffers;
  }
};

}  // namespace

class AppCoreAudioSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void theCatalogueListsSourcesAndApplications() {
    QUILLORA_REQUIRE_SESSION();
    TestEnvironment::IsolatedHome home;
    AudioInputDeviceCatalog catalogue;
    const auto sine = catalogue.device(QStringLiteral("quillora_sine"));
    QVERIFY(sine);
    QCOMPARE(sine->type, AudioInputDevice::Type::microphone);
    const auto monitor = catalogue.device(QStringLiteral("quillora_null.monitor"));
    QVERIFY(monitor);
    QCOMPARE(monitor->type, AudioInputDevice::Type::external);
    QVERIFY(!catalogue.device(QStringLiteral("gone")));
    auto play = sessionPlay(sessionToneFile(home.path(), 1000, 5), QStringLiteral("org.example.Listed"));
    QTRY_VERIFY_WITH_TIMEOUT(catalogue.device(QStringLiteral("app:org.example.Listed")), 5000);
    const auto app = catalogue.device(QStringLiteral("app:org.example.Listed"));
    QVERIFY(app->isApplication);
    QCOMPARE(app->type, AudioInputDevice::Type::external);
    sessionStop(play);
    QTRY_VERIFY_WITH_TIMEOUT(!catalogue.device(QStringLiteral("app:org.example.Listed")), 5000);

    // A source that is gone cannot be opened.
    SerialQueue audioQ(QStringLiteral("mc.appcore.audio"));
    const auto refused = AppCoreAVCaptureAudioInputCapture::make(
        &audioQ, AudioInputDevice{QStringLiteral("gone"), QStringLiteral("Gone"), AudioInputDevice::Type::microphone, true, false},
        [](const AudioSampleBuffer&) {}, 48000);
    QVERIFY(!refused);
    QCOMPARE(refused.failure().description(), QStringLiteral("No microphone device is available."));

    // The session builder looks devices up in the shared catalogue.
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    settings.setRecordingEngine(QStringLiteral("appcore"));
    settings.setAppCoreAudioCaptureMode(QStringLiteral("perAppAudio"));
    settings.setAppCorePerAppAudioInputDeviceUID(QStringLiteral(" quillora_null.monitor "));
    const auto built = AppCoreSessionAudioBuilder::buildSessionAudio(settings, MobilityCoreOptions());
    QVERIFY(built);
    QCOMPARE(built.value().perAppAudio()->captureDeviceUniqueID, QStringLiteral("quillora_null.monitor"));
  }

  // One application's playback is recorded from its own streams: the other application is not
  // heard, a stream it opens later joins, and nothing of the user's routing changes.
  void anApplicationIsRecordedWithoutTouchingTheRouting() {
    QUILLORA_REQUIRE_SESSION();
    TestEnvironment::IsolatedHome home;
    QString modulesBefore;
    QVERIFY(MediaTools::pactl({QStringLiteral("list"), QStringLiteral("modules"), QStringLiteral("short")}, &modulesBefore));
    const QString nullSink = sessionNullSinkIndex();
    QVERIFY(!nullSink.isEmpty());
    auto tone = sessionPlay(sessionToneFile(home.path(), 1000, 30), QStringLiteral("org.example.Tone"));
    auto other = sessionPlay(sessionToneFile(home.path(), 3000, 30), QStringLiteral("org.example.Other"));
    AudioInputDeviceCatalog catalogue;
    QTRY_VERIFY_WITH_TIMEOUT(catalogue.device(QStringLiteral("app:org.example.Tone")), 5000);

    SerialQueue audioQ(QStringLiteral("mc.appcore.audio"));
    SessionCollector collector;
    auto made = AppCoreAVCaptureAudioInputCapture::make(&audioQ, *catalogue.device(QStringLiteral("app:org.example.Tone")),
                                                        collector.handler(), 48000);
    QVERIFY(made);
    auto capture = made.value();
    collector.capture = capture;
    capture->samplesReceived = 0;
    QVERIFY(capture->startRunning());
    // Half a second of the tone before the third player starts (a loaded machine starts players late).
    const auto soundingFrames = [&collector] {
      QMutexLocker lock(&collector.mutex);
      size_t onset = 0;
      while (onset < collector.samples.size() && std::fabs(collector.samples[onset]) < 0.01f) ++onset;
      return collector.samples.size() / 2 - std::min(onset, collector.samples.size()) / 2;
    };
    QTRY_VERIFY_WITH_TIMEOUT(soundingFrames() > 24000, 10000);
    const QStringList sinksDuring = sessionSinkInputSinks();
    size_t lateFrom = 0;
    {
      QMutexLocker lock(&collector.mutex);
      lateFrom = collector.samples.size() / 2 + 24000;  // half a second for the player to start
    }
    auto late = sessionPlay(sessionToneFile(home.path(), 2000, 20), QStringLiteral("org.example.Tone"));
    QTest::qWait(1500);
    QCOMPARE(capture->samplesReceived >= 16, true);
    capture->stop();
    const QStringList sinksAfter = sessionSinkInputSinks();
    sessionStop(late);
    sessionStop(tone);
    sessionStop(other);

    QCOMPARE(collector.firstCallAt, 16);
    for (const QStringList& sinks : {sinksDuring, sinksAfter}) {
      QVERIFY(sinks.size() >= 2);
      for (const QString& sink : sinks) QCOMPARE(sink, nullSink);
    }
    QString modulesAfter;
    QVERIFY(MediaTools::pactl({QStringLiteral("list"), QStringLiteral("modules"), QStringLiteral("short")}, &modulesAfter));
    QCOMPARE(modulesAfter, modulesBefore);

    const std::vector<float>& audio = collector.samples;
    const size_t frames = audio.size() / 2;
    QVERIFY2(frames > lateFrom + 12000, qPrintable(QStringLiteral("%1 %2").arg(frames).arg(lateFrom)));
    size_t onset = 0;
    while (onset < audio.size() && std::fabs(audio[onset]) < 0.01f) ++onset;
    onset /= 2;
    const size_t early = lateFrom - 24000;
    QVERIFY(early > onset + 12000);
    const double tone1k = AppCoreAudioProbe::toneAmplitude(audio, 0, 48000, 1000, onset, early);
    const double tone3k = AppCoreAudioProbe::toneAmplitude(audio, 0, 48000, 3000, onset, early);
    QVERIFY2(tone1k > 0.1 && tone3k < 0.01, qPrintable(QStringLiteral("%1 %2").arg(tone1k).arg(tone3k)));
    const double late2k = AppCoreAudioProbe::toneAmplitude(audio, 0, 48000, 2000, lateFrom, frames);
    const double late3k = AppCoreAudioProbe::toneAmplitude(audio, 0, 48000, 3000, lateFrom, frames);
    QVERIFY2(late2k > 0.1 && late3k < 0.01, qPrintable(QStringLiteral("%1 %2").arg(late2k).arg(late3k)));
  }

  // A stream the sound server ends under a running capture is opened again.
  void aKilledStreamIsReopened_data() {
    QTest::addColumn<QString>("device");
    QTest::newRow("source") << "quillora_sine";
    QTest::newRow("application") << "app:org.example.Reopen";
  }
  void aKilledStreamIsReopened() {
    QUILLORA_REQUIRE_SESSION();
    QFETCH(QString, device);
    TestEnvironment::IsolatedHome home;
    auto play = sessionPlay(sessionToneFile(home.path(), 1000, 30), QStringLiteral("org.example.Reopen"));
    AudioInputDeviceCatalog catalogue;
    QTRY_VERIFY_WITH_TIMEOUT(catalogue.device(device), 5000);
    SerialQueue audioQ(QStringLiteral("mc.appcore.audio"));
    SessionCollector collector;
    auto made = AppCoreAVCaptureAudioInputCapture::make(&audioQ, *catalogue.device(device), collector.handler(), 48000);
    QVERIFY(made);
    collector.capture = made.value();
    LogCapture log;
    QVERIFY(made.value()->startRunning());
    QTRY_VERIFY_WITH_TIMEOUT(collector.count() > 5, 5000);
    QVERIFY(killAllSourceOutputs() > 0);
    QTest::qWait(300);
    const int before = collector.count();
    QTRY_VERIFY_WITH_TIMEOUT(collector.count() > before + 10, 5000);
    made.value()->stop();
    sessionStop(play);
    if (device == QLatin1String("quillora_sine"))
      QVERIFY(log.contains(QStringLiteral("🔄 AppCore Per-App Audio: Stream reopened after error")));
    QVERIFY(log.contains(QStringLiteral("🔊 AppCore Per-App Audio: AVCapture session stopped")));
  }

  void theAudioOnlyToolRecordsTheMicrophoneWithoutThePause() {
    QUILLORA_REQUIRE_SESSION();
    TestEnvironment::IsolatedHome home;
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(testBuildPath(QUILLORA_APPCORE_AUDIO_ONLY),
               {QStringLiteral("--folder"), home.path(), QStringLiteral("--mic"), QStringLiteral("quillora_sine"),
                QStringLiteral("--seconds"), QStringLiteral("3"), QStringLiteral("--pause"), QStringLiteral("1")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QString path = QString::fromUtf8(tool.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(home.path()).absoluteFilePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^Quillora_AppCore_AudioOnly_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.m4a$"))
                 .match(QFileInfo(path).fileName())
                 .hasMatch(),
             qPrintable(path));
    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonObject stream = probe.value(QStringLiteral("streams")).toArray().at(0).toObject();
    QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    QCOMPARE(stream.value(QStringLiteral("channels")).toInt(), 2);
    QCOMPARE(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    const double duration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::fabs(duration - 2.0) <= 0.2, qPrintable(QString::number(duration)));
    const std::vector<float> decoded = AppCoreAudioProbe::decodeStereo(path);
    // The sine source's 440 Hz, and nothing near it.
    const double tone = AppCoreAudioProbe::toneAmplitude(decoded, 0, 48000, 440, 0, decoded.size() / 2);
    for (double other : {400.0, 480.0, 880.0})
      QVERIFY2(tone > 0.01 && tone > 10 * AppCoreAudioProbe::toneAmplitude(decoded, 0, 48000, other, 0, decoded.size() / 2),
               qPrintable(QStringLiteral("%1 at %2").arg(tone).arg(other)));
  }

  void theAudioOnlyToolCleansTheNameAndKeepsTakenFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("spaces") << "  Interview  " << "Quillora_AppCore_Interview_";
    QTest::newRow("parent path") << "../x" << "Quillora_AppCore_.._x_";
  }
  void theAudioOnlyToolCleansTheNameAndKeepsTakenFiles() {
    QUILLORA_REQUIRE_SESSION();
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    TestEnvironment::IsolatedHome home;
    const QString folder = QDir(home.path()).filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    // Whatever second the tool starts in, a file of its name is there already.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList taken;
    for (int s = 0; s < 4; ++s) {
      const QString path = QDir(folder).filePath(prefix + appCoreFileNameDate(now.addSecs(s)) + QStringLiteral(".m4a"));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("an earlier recording");
      taken << path;
    }
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(testBuildPath(QUILLORA_APPCORE_AUDIO_ONLY),
               {QStringLiteral("--folder"), folder, QStringLiteral("--name"), name, QStringLiteral("--mic"),
                QStringLiteral("quillora_sine"), QStringLiteral("--seconds"), QStringLiteral("1")});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QString path = QString::fromUtf8(tool.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    QVERIFY2(QFileInfo(path).fileName().startsWith(prefix), qPrintable(path));
    QVERIFY(!taken.contains(path));
    for (const QString& earlier : taken) {
      QFile file(earlier);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), QByteArray("an earlier recording"));
    }
  }
};

QUILLORA_TEST_MAIN(AppCoreAudioSessionTest)
#include "test_app_core_audio_session.moc"
