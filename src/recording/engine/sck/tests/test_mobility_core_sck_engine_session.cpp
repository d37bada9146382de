#include "platform/testing/test_registry.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/randr_monitors.h"
#include "platform/media/video_frame_grabber.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"
#include "platform/testing/solid_colour_window.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"
#include "recording/engine/core/tests/fixtures/recording_delegate_log.h"
#include "recording/engine/sck/mobility_core_sck_engine_backend.h"
#include "recording/engine/sck/tests/sck_session_support.h"
#include "recording/overlays/region_recording_finder_thumbnail.h"
#include "settings/store/app_settings.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/x11_painted_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QDeadlineTimer>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

// One recording through the capture facade, as the application makes it.
struct SckRun {
  RecordingDelegateLog log;
  MobilityCoreCaptureEngine facade;
  QTemporaryDir folder;
  // The screen engine the facade made last.
  std::shared_ptr<std::weak_ptr<MobilityCoreSCKEngine>> made = std::make_shared<std::weak_ptr<MobilityCoreSCKEngine>>();

  explicit SckRun(MobilityCoreSCKEngine::Hooks hooks = {}) {
    CaptureEngineFactories::install(CaptureEngineBackend::Kind::sck, [hooks, made = made] {
      auto backend = std::make_unique<MobilityCoreSCKEngineBackend>(hooks);
      *made = backend->engine();
      return backend;
    });
    facade.setDelegate(&log);
    MobilityCoreOptions& o = facade.options();
    o.outputDirectory = QUrl::fromLocalFile(folder.path());
    o.fps = 30;
    o.captureMicrophone = false;
  }
  ~SckRun() { MobilityCoreSCKEngineBackend::installFactory(); }

  // Starts and waits until it records (true) or fails (false).
  bool start(const MobilityCoreCaptureMode& mode) {
    facade.start(mode);
    return QTest::qWaitFor([&] { return log.events.contains(QStringLiteral("state:recording")) || !log.failures().isEmpty(); },
                           20000) &&
           log.failures().isEmpty();
  }
  bool stop() {
    bool done = false;
    facade.stop([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 60000);
  }
  bool settle() {
    return QTest::qWaitFor([&] { return !facade.isStarting() && !facade.holdsLock(); }, 20000);
  }
  QStringList files() const {
    return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  }
  QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
  std::shared_ptr<MobilityCoreSCKEngine> engine() const { return made->lock(); }
  // The engine's pause or resume, answered within five seconds.
  bool pauseOrResume(bool pause) {
    std::optional<bool> result;
    if (pause)
      facade.pauseSCK([&](bool done) { result = done; });
    else
      facade.resumeSCK([&](bool done) { result = done; });
    return QTest::qWaitFor([&] { return result.has_value(); }, 5000) && result.value_or(false);
  }
};

// Stops the run and checks its one movie: no seam in its picture or its sound, the sound ending
// with the picture and, with `ticksAreItsTime`, as many ticks written or skipped as its time asks.
void expectOneSeamlessStoppedMovie(SckRun& run, int fps, bool ticksAreItsTime, int pauses = 0) {
  const QStringList files = run.files();
  QCOMPARE(files.size(), 1);
  QCOMPARE(run.log.counts.size(), 1);
  const RecordingFrameCounts counts = run.log.counts.first();
  qInfo("%s", qPrintable(counts.summary()));
  if (ticksAreItsTime) QCOMPARE(counts.written + counts.skipped, std::llround(counts.seconds * counts.requestedFps));
  const QString fault = SckSession::pausedMovieFault(run.path(files.first()), fps, counts.skipped, pauses);
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void expectOneSeamlessMovie(SckRun& run, int fps, bool ticksAreItsTime, int pauses = 0) {
  QVERIFY(run.stop());
  expectOneSeamlessStoppedMovie(run, fps, ticksAreItsTime, pauses);
}

// A window whose picture changes all the time: every tick of a capture of it needs a new buffer.
class ChangingWindow : public QRasterWindow {
 public:
  ChangingWindow() {
    setFlag(Qt::FramelessWindowHint);
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      ++m_step;
      update();
    });
    m_timer.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRect(QPoint(0, 0), size()), QColor::fromHsv(int(m_step * 7 % 360), 200, 220));
  }

 private:
  QTimer m_timer;
  quint64 m_step = 0;
};

bool sckLockIsFree() {
  MobilityCoreExclusiveLock lock(MobilityCoreOptions().exclusiveLockName);
  const bool free = lock.tryLock();
  if (free) lock.unlock();
  return free;
}

QString sckOurSourceOutputs() {
  QString out;
  MediaTools::pactl({QStringLiteral("list"), QStringLiteral("source-outputs"), QStringLiteral("short")}, &out);
  return out;
}

// The colour at a point of the movie's frame near `seconds`.
QColor sckColourAt(const QString& path, double seconds, QPoint at) {
  const auto frame = VideoFrameGrabber::frame(path, {seconds}, QSize(4096, 4096));
  if (!frame) return {};
  const QImage image(reinterpret_cast<const uchar*>(frame->pixels.constData()), frame->size.width(),
                     frame->size.height(), frame->size.width() * 4, QImage::Format_RGB32);
  return image.pixelColor(at);
}

bool sckNear(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}


// Output of a finished command run with its arguments (empty when it failed).
QByteArray sckCommandOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return process.readAllStandardOutput();
}

// Where the movie's picture turns from dark to light or back (seconds).
QList<double> sckPictureChanges(const QString& path) {
  const QString out = QString::fromUtf8(sckCommandOutput(
      QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                 QStringLiteral("-vf"),
                                 QStringLiteral("scale=64:36,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-"),
                                 QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")}));
  static const QRegularExpression entry(QStringLiteral("pts_time:([0-9.]+)\\s*\\n\\S*YAVG=([0-9.]+)"));
  QList<double> changes;
  double previous = -1;
  for (auto it = entry.globalMatch(out); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const double y = m.captured(2).toDouble();
    if (previous >= 0 && std::abs(y - previous) > 50) changes << m.captured(1).toDouble();
    previous = y;
  }
  return changes;
}

// Where a loud sound begins in the movie's sound track after at least 0.3 s of quiet (seconds).
QList<double> sckSoundOnsets(const QString& path) {
  const QByteArray pcm = sckCommandOutput(
      QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                 QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-ac"), QStringLiteral("1"),
                                 QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
                                 QStringLiteral("s16le"), QStringLiteral("-")});
  const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
  const qsizetype count = pcm.size() / 2;
  QList<double> onsets;
  qsizetype last = -1;
  for (qsizetype i = 0; i < count; ++i) {
    if (std::abs(int(samples[i])) <= 3000) continue;
    if (last < 0 || i - last > 48000 * 3 / 10) onsets << double(i) / 48000;
    last = i;
  }
  return onsets;
}

}  // namespace

class MobilityCoreSCKEngineSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void mainDisplayWithMicrophoneMakesOneVerifiedMovie() {
    const SckSession::Monitors monitors = SckSession::monitors();
    QVERIFY(monitors.right);
    SckRun run;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start(MobilityCoreCaptureMode::mainDisplay(monitors.right)));
    QTest::qWait(5000);
    QVERIFY(run.stop());
    QVERIFY2(run.log.failures().isEmpty(), qPrintable(run.log.failures().join(QLatin1Char('\n'))));
    QVERIFY(sckLockIsFree());

    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    const QRegularExpression name(QStringLiteral("^Quillora_%1_%2_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.mov$")
                                      .arg(QRegularExpression::escape(monitors.rightName))
                                      .arg(monitors.right));
    QVERIFY2(name.match(files.first()).hasMatch(), qPrintable(files.first()));
    QVERIFY(run.log.events.contains(QStringLiteral("file:%1:1").arg(files.first())));

    const QJsonObject probe = MediaTools::ffprobe(run.path(files.first()));
    const QJsonArray video = SckSession::streamsOfType(probe, QStringLiteral("video"));
    const QJsonArray audio = SckSession::streamsOfType(probe, QStringLiteral("audio"));
    QCOMPARE(video.size(), 1);
    QCOMPARE(audio.size(), 1);
    const QJsonObject v = video.first().toObject();
    QCOMPARE(v.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    QCOMPARE(v.value(QStringLiteral("width")).toInt(), 1920);
    QCOMPARE(v.value(QStringLiteral("height")).toInt(), 1080);
    const double duration = v.value(QStringLiteral("duration")).toString().toDouble();
    qInfo("movie %.3f s for 5 s of recording", duration);
    // The movie's clock starts before the pipelines are built, so a loaded machine adds its
    // build time to the five seconds (5.2-5.5 s with eight copies side by side, 6.1 s once
    // beside a whole test suite and a clean build).
    QVERIFY2(duration >= 4.7 && duration <= 6.5, qPrintable(QString::number(duration)));
    const double rate = v.value(QStringLiteral("nb_frames")).toString().toDouble() / duration;
    // How many frames a loaded machine keeps up with is for bench/record-screen to measure; here the
    // picture must only keep moving (a stuck encoder writes one frame).
    QVERIFY2(rate > 1, qPrintable(QString::number(rate)));
    const QJsonObject a = audio.first().toObject();
    QCOMPARE(a.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    QCOMPARE(a.value(QStringLiteral("channels")).toInt(), 2);
    QCOMPARE(a.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    const double pitch = SckSession::dominantPitch(run.path(files.first()));
    QVERIFY2(std::abs(pitch - 440.0) < 15, qPrintable(QString::number(pitch)));
    QVERIFY(sckOurSourceOutputs().isEmpty());
  }

  // The interface thread is busy while the whole stop runs (a loaded machine, a slow turn of its
  // loop): the engine's reports still arrive in the order things happened, the saved file before
  // the idle that ends the stop; an idle heard first answers the stop with no file, and the
  // user is told a saved recording was not saved.
  void theStopsReportsKeepTheirOrderWhenTheInterfaceIsBusy() {
    const SckSession::Monitors monitors = SckSession::monitors();
    SckRun run;
    QVERIFY(run.start(MobilityCoreCaptureMode::mainDisplay(monitors.right)));
    QTest::qWait(1500);
    bool done = false;
    run.facade.stop([&] { done = true; });
    // Long enough for the engine to stop, finish and verify the movie on its own threads.
    for (QDeadlineTimer deadline(30000); !deadline.hasExpired();) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const auto engine = run.engine();
      if (!engine || engine->state() == MobilityCoreState::idle) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QVERIFY(QTest::qWaitFor([&] { return done; }, 60000));
    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    const qsizetype saved = run.log.events.indexOf(QStringLiteral("file:%1:1").arg(files.first()));
    const qsizetype idle = run.log.events.indexOf(QStringLiteral("state:idle"));
    QVERIFY2(saved >= 0 && idle > saved, qPrintable(run.log.events.join(QLatin1Char(' '))));
    QVERIFY2(!run.log.events.contains(QStringLiteral("state:stopping")) ||
                 run.log.events.indexOf(QStringLiteral("state:stopping")) < saved,
             qPrintable(run.log.events.join(QLatin1Char(' '))));
  }

  // The session's microphone hands its sound over seconds late, in bursts: the stop waits for
  // the sound up to its moment, so the sound lasts as long as the picture.
  void soundLastsAsLongAsThePicture() {
    const SckSession::Monitors monitors = SckSession::monitors();
    for (int round = 0; round < 2; ++round) {
      SckRun run;
      run.facade.options().captureMicrophone = true;
      run.facade.options().fps = 30;
      QVERIFY(run.start(MobilityCoreCaptureMode::mainDisplay(monitors.left)));
      QTest::qWait(3000);
      QVERIFY(run.stop());
      const QStringList files = run.files();
      QCOMPARE(files.size(), 1);
      const QJsonObject probe = MediaTools::ffprobe(run.path(files.first()));
      const auto duration = [&](const QString& type) {
        return SckSession::streamsOfType(probe, type).first().toObject().value(QStringLiteral("duration")).toString().toDouble();
      };
      const double picture = duration(QStringLiteral("video"));
      const double sound = duration(QStringLiteral("audio"));
      qInfo("picture %.3f s, sound %.3f s", picture, sound);
      QVERIFY2(std::abs(sound - picture) <= 0.3, qPrintable(QStringLiteral("picture %1 s, sound %2 s").arg(picture).arg(sound)));
    }
  }

  // Under a CPU hog many ticks bring no frame: each one is counted, so the frames written and
  // the ticks skipped add up to the frames asked for over the recording's time.
  void everyTickIsWrittenOrCountedAsSkipped() {
    const SckSession::Monitors monitors = SckSession::monitors();
    std::atomic<bool> hogging{true};
    std::vector<std::thread> hog;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
      hog.emplace_back([&hogging] {
        std::atomic<unsigned long> spin{0};
        while (hogging.load(std::memory_order_relaxed)) spin.fetch_add(1, std::memory_order_relaxed);
      });
    SckRun run;
    run.facade.options().fps = 60;
    const bool started = run.start(MobilityCoreCaptureMode::mainDisplay(monitors.left));
    QElapsedTimer recording;
    recording.start();
    QTest::qWait(4000);
    const double wallSeconds = recording.elapsed() / 1000.0;
    const bool stopped = run.stop();
    hogging = false;
    for (auto& thread : hog) thread.join();
    QVERIFY(started && stopped);
    QCOMPARE(run.log.counts.size(), 1);
    const RecordingFrameCounts counts = run.log.counts.first();
    qInfo("%s (recorded for %.2f s by the test's clock)", qPrintable(counts.summary()), wallSeconds);
    QCOMPARE(counts.requestedFps, 60.0);
    // The recording's own span also holds the start and the stop, which a hogged machine stretches.
    QVERIFY2(counts.seconds > wallSeconds - 0.5 && counts.seconds < wallSeconds + 2.5,
             qPrintable(QString::number(counts.seconds)));
    const double asked = counts.requestedFps * counts.seconds;
    QVERIFY2(std::abs(double(counts.written + counts.skipped) - asked) <= asked * 0.02,
             qPrintable(QStringLiteral("%1 written + %2 skipped against %3").arg(counts.written).arg(counts.skipped).arg(asked)));
    const MediaTools::FrameCount decoded = MediaTools::countFrames(run.path(run.files().first()));
    QCOMPARE(decoded.frames.value(0), counts.written);
  }

  // The movie starts with the recording's first tick and keeps one sample a tick at its stated
  // rate, each lasting one tick, the last one included (a tick that brought no frame lengthens the
  // sample before it, and is counted as skipped); the sound starts with the picture; and the
  // recording's counts are the movie's: its frames, and the ticks its time asked for.
  void theMovieHoldsOneSampleATickFromItsFirstTick() {
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    SckRun run;
    run.facade.options().fps = fps;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)));
    QTest::qWait(3000);
    QVERIFY(run.stop());
    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    QCOMPARE(run.log.counts.size(), 1);
    const RecordingFrameCounts counts = run.log.counts.first();
    const QString path = run.path(files.first());

    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonObject v = SckSession::streamsOfType(probe, QStringLiteral("video")).first().toObject();
    const QJsonObject a = SckSession::streamsOfType(probe, QStringLiteral("audio")).first().toObject();
    const qint64 frames = v.value(QStringLiteral("nb_frames")).toString().toLongLong();
    qInfo("%s; movie: %lld frames, r_frame_rate %s, avg_frame_rate %s, sound from %s s", qPrintable(counts.summary()),
          frames, qPrintable(v.value(QStringLiteral("r_frame_rate")).toString()),
          qPrintable(v.value(QStringLiteral("avg_frame_rate")).toString()),
          qPrintable(a.value(QStringLiteral("start_time")).toString()));
    QCOMPARE(frames, counts.written);
    QCOMPARE(counts.written + counts.skipped, std::llround(counts.seconds * counts.requestedFps));
    QCOMPARE(v.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("%1/1").arg(fps));
    if (counts.skipped == 0)
      QCOMPARE(v.value(QStringLiteral("avg_frame_rate")).toString(), v.value(QStringLiteral("r_frame_rate")).toString());
    QCOMPARE(v.value(QStringLiteral("start_time")).toString().toDouble(), 0.0);
    QCOMPARE(a.value(QStringLiteral("start_time")).toString().toDouble(), 0.0);

    const QString fault = SckSession::tickSampleFault(path, fps, counts.skipped);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // A still screen is recorded as repeats of its picture, and each change is in the movie from
  // its own tick on: the frames between two changes a second apart are that second's ticks, every
  // one of them showing what the screen showed, and the movie decodes without a complaint.
  void aStillScreenIsWrittenAsRepeatsWithEachChangeAtItsTick() {
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    X11PaintedWindow window(QRect(0, 0, 640, 360), 0x202020);
    QVERIFY(window.isShown());
    window.movePointer(QPoint(1500, 900));
    const QList<uint32_t> colours = {0xe02020, 0x20e020, 0x2020e0};
    SckRun run;
    run.facade.options().fps = fps;
    QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)));
    QTest::qWait(700);
    QList<int64_t> changed;
    for (const uint32_t colour : colours) {
      changed.append(window.paint(colour));
      QTest::qWait(1000);
    }
    QVERIFY(run.stop());
    QCOMPARE(run.files().size(), 1);
    const QString path = run.path(run.files().first());

    // One pixel a frame, the colour of the window's middle.
    const QByteArray pixels = SckSession::runTool(
        QStringLiteral("/usr/bin/ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-vf"),
         QStringLiteral("crop=16:16:312:172,scale=1:1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    QVERIFY(pixels.size() >= 3 * 3 * fps);
    const auto near = [&](int frame, uint32_t rgb) {
      for (int channel = 0; channel < 3; ++channel)
        if (std::abs(int(uchar(pixels[3 * frame + channel])) - int((rgb >> (16 - 8 * channel)) & 0xff)) > 24) return false;
      return true;
    };
    QList<int> firsts;  // the first frame showing each colour
    for (const uint32_t colour : colours) {
      int first = -1;
      for (int frame = 0; frame < pixels.size() / 3 && first < 0; ++frame)
        if (near(frame, colour)) first = frame;
      QVERIFY2(first >= 0, qPrintable(QStringLiteral("no frame shows %1").arg(colour, 6, 16, QLatin1Char('0'))));
      firsts.append(first);
    }
    firsts.append(int(pixels.size() / 3));
    for (int k = 0; k < colours.size(); ++k) {
      for (int frame = firsts[k]; frame < firsts[k + 1]; ++frame)
        QVERIFY2(near(frame, colours[k]), qPrintable(QStringLiteral("frame %1 is not colour %2").arg(frame).arg(k)));
      if (k == 0) continue;
      // The change came as many ticks after the one before as the time between them holds.
      const double apart = double(changed[k] - changed[k - 1]) / 1e9 * fps;
      QVERIFY2(std::abs((firsts[k] - firsts[k - 1]) - apart) <= 1.0,
               qPrintable(QStringLiteral("change %1 came %2 frames after the one before, %3 ticks apart")
                              .arg(k)
                              .arg(firsts[k] - firsts[k - 1])
                              .arg(apart)));
    }
    // Most ticks were repeats: small packets, no picture of their own.
    const QList<QByteArray> sizes = SckSession::runTool(
        QStringLiteral("/usr/bin/ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
         QStringLiteral("-show_entries"), QStringLiteral("packet=size"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
         path}).split('\n');
    int small = 0;
    for (const QByteArray& size : sizes) small += !size.trimmed().isEmpty() && size.trimmed().toInt() <= 64;
    QVERIFY2(small >= int(pixels.size() / 3) * 3 / 4, qPrintable(QStringLiteral("%1 small packets of %2").arg(small).arg(pixels.size() / 3)));
    QProcess strict;
    strict.setStandardInputFile(QProcess::nullDevice());
    strict.start(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-err_detect"),
                                                     QStringLiteral("explode"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                     QStringLiteral("null"), QStringLiteral("-")});
    QVERIFY(strict.waitForFinished(60000));
    QCOMPARE(strict.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(strict.readAllStandardError()), QString());
  }

  // A pause leaves its time out of the movie and no seam in it: the picture still one sample a
  // tick at its rate, the sound without a hole and still with the picture.
  void aPauseLeavesNoGap() {
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    SckRun run;
    run.facade.options().fps = fps;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)));
    QTest::qWait(2000);
    QVERIFY(run.pauseOrResume(true));
    QTest::qWait(2000);
    QVERIFY(run.pauseOrResume(false));
    QTest::qWait(2000);
    expectOneSeamlessMovie(run, fps, true, 1);
  }

  // A stop while a pause is still open: the movie ends where the pause began, its picture with its
  // sound, within one of the sound's buffers, also at a rate whose tick is longer than one.
  void aStopInAnOpenPauseEndsThePictureWithTheSound_data() {
    QTest::addColumn<int>("fps");
    QTest::newRow("30 fps") << 30;
    QTest::newRow("10 fps") << 10;
  }
  void aStopInAnOpenPauseEndsThePictureWithTheSound() {
    QFETCH(int, fps);
    const SckSession::Monitors monitors = SckSession::monitors();
    QStringList ends;
    bool together = true;
    for (int round = 0; round < 4; ++round) {
      SckRun run;
      run.facade.options().fps = fps;
      run.facade.options().captureMicrophone = true;
      QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)));
      QTest::qWait(1200 + 23 * round);
      QVERIFY(run.pauseOrResume(true));
      QTest::qWait(700);
      QVERIFY(run.stop());
      QList<double> end;
      const QString fault = SckSession::oneMovieEnds(run, end);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      // A sound buffer and the encoder's grouping.
      together = SckSession::endTogether(end, 0.025, ends, QStringLiteral("round %1: ").arg(round)) && together;
    }
    qInfo("%s", qPrintable(ends.join(QStringLiteral("; "))));
    QVERIFY2(together, qPrintable(ends.join(QStringLiteral("; "))));
  }

  // The pause begins at the end of the tick it was pressed in, whose picture stays; what the
  // microphone heard after the press is not in the movie, not even in that last tick (a tenth of
  // a second at 10 fps). The microphone (the session's sine source) sounds all the while; the
  // stop comes in the pause.
  void theSoundAfterAPausePressIsNotRecorded_data() {
    QTest::addColumn<int>("fps");
    QTest::newRow("10 fps") << 10;
    QTest::newRow("30 fps") << 30;
    QTest::newRow("60 fps") << 60;
  }
  void theSoundAfterAPausePressIsNotRecorded() {
    QFETCH(int, fps);
    const SckSession::Monitors monitors = SckSession::monitors();
    QStringList seen;
    double worst = -1;
    for (int round = 0; round < 4; ++round) {
      SckRun run;
      run.facade.options().fps = fps;
      run.facade.options().captureMicrophone = true;
      QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 320, 240), monitors.left)));
      QTest::qWait(1500 + 17 * round);
      const MediaTime pressed = MediaTime::hostNow();
      QVERIFY(run.pauseOrResume(true));
      const std::optional<MediaTime> began = run.engine()->pauseTimeline().pauseStartedHost();
      QVERIFY(began);
      QTest::qWait(500);
      QVERIFY(run.stop());
      const QStringList files = run.files();
      QCOMPARE(files.size(), 1);
      const QString movie = run.path(files.first());
      QString error;
      const QList<double> end = MediaTools::streamEnds(movie, &error);
      QVERIFY2(end.size() == 2, qPrintable(error));
      const QByteArray pcm = sckCommandOutput(
          QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie,
                                     QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-ac"), QStringLiteral("1"),
                                     QStringLiteral("-ar"), QStringLiteral("48000"), QStringLiteral("-f"),
                                     QStringLiteral("s16le"), QStringLiteral("-")});
      const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
      qsizetype lastLoud = -1;
      int loudest = 0;
      for (qsizetype i = 0; i < pcm.size() / 2; ++i) {
        loudest = std::max(loudest, std::abs(int(samples[i])));
        if (std::abs(int(samples[i])) > 3000) lastLoud = i;
      }
      QVERIFY2(lastLoud > 48000 / 2, qPrintable(QStringLiteral("the tone is not in the movie (loudest %1 of %2 samples)")
                                                    .arg(loudest)
                                                    .arg(pcm.size() / 2)));
      // The sound ends where the pause began: the press lies that much before its end.
      const double pressAt = end[1] - (*began - pressed).seconds();
      const double past = double(lastLoud) / 48000 - pressAt;
      seen << QStringLiteral("round %1: pause began %2 ms after the press, the tone lasts %3 ms past it")
                  .arg(round)
                  .arg((*began - pressed).seconds() * 1000, 0, 'f', 1)
                  .arg(past * 1000, 0, 'f', 1);
      worst = std::max(worst, past);
    }
    qInfo("%s", qPrintable(seen.join(QStringLiteral("; "))));
    // The press went to the engine a moment after it was taken here.
    QVERIFY2(worst <= 0.021, qPrintable(seen.join(QStringLiteral("; "))));
  }

  // A pause that comes while the sound captured before it is still on its way to the writer (a
  // loaded machine: the sound server's hand-over, the audio queue and the writer all late)
  // keeps that sound: no hole before the seam, and the sound after it still with its picture.
  // The audio queue is held over the pause; the session's source hands over at least every two
  // seconds, so what it captured before the pause reaches the engine only after the pause began.
  void aPauseKeepsTheSoundStillOnItsWayToTheWriter() {
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    SckRun run;
    run.facade.options().fps = fps;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)));
    const std::shared_ptr<MobilityCoreSCKEngine> engine = run.engine();
    QVERIFY(engine);
    QTest::qWait(1000);
    // Let go once, also when a check below fails: the engine cannot stop on a held queue.
    const auto held = std::make_shared<QSemaphore>();
    bool released = false;
    const auto letGo = [&] {
      if (!std::exchange(released, true)) held->release();
    };
    const auto guard = qScopeGuard(letGo);
    engine->audioQueue().async([held] { held->acquire(); });
    QTest::qWait(2300);
    QVERIFY(run.pauseOrResume(true));
    letGo();
    QTest::qWait(1000);
    QVERIFY(run.pauseOrResume(false));
    QTest::qWait(2000);
    expectOneSeamlessMovie(run, fps, false, 1);
  }

  // A stop that reaches the streams only a while after its instant (a loaded machine): they go on
  // delivering all the while. The movie still ends at the stop, its picture with its sound, and
  // the pictures after it are no ticks of the recording either.
  void aStopLateToReachTheStreamsEndsThePictureWithTheSound() {
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    MobilityCoreSCKEngine::Hooks hooks;
    hooks.stopInstantTaken = [] { QThread::msleep(300); };
    SckRun run(hooks);
    run.facade.options().fps = fps;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)));
    QTest::qWait(2000);
    expectOneSeamlessMovie(run, fps, true);
  }

  // A stop comes at any moment within a tick; that tick's picture lasts to the tick's end, and so
  // does the sound: at 30 fps the two end together (within the sound encoder's frame), not up to
  // a tick apart, wherever in its tick the stop fell.
  void theSoundEndsWithTheLastTicksPicture() {
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    QStringList ends;
    bool together = true;
    for (int round = 0; round < 6; ++round) {
      SckRun run;
      run.facade.options().fps = fps;
      run.facade.options().captureMicrophone = true;
      QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 320, 240), monitors.left)));
      QTest::qWait(1200 + 11 * round);
      QVERIFY(run.stop());
      QList<double> end;
      const QString fault = SckSession::oneMovieEnds(run, end);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      together = SckSession::endTogether(end, 0.022, ends) && together;
    }
    qInfo("%s", qPrintable(ends.join(QStringLiteral("; "))));
    QVERIFY2(together, qPrintable(ends.join(QStringLiteral("; "))));
  }

  // Every display is recorded into its own file by its own stream, and each stream ticks from its
  // own start (here the second starts a varying while after the first): each file still ends
  // its picture and its sound together, on its own stream's ticks, also when the stop comes in a
  // pause (which then ends each file) and at a rate whose tick is far longer than a sound buffer.
  void everyDisplaysFileEndsItsPictureWithItsSound_data() {
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("pausedAtStop");
    QTest::newRow("30 fps") << 30 << false;
    QTest::newRow("30 fps, stopped in a pause") << 30 << true;
    QTest::newRow("10 fps, stopped in a pause") << 10 << true;
  }
  void everyDisplaysFileEndsItsPictureWithItsSound() {
    QFETCH(int, fps);
    QFETCH(bool, pausedAtStop);
    QStringList ends;
    bool together = true;
    for (int round = 0; round < 4; ++round) {
      MobilityCoreSCKEngine::Hooks hooks;
      hooks.failStreamStart = [round, fps](int index) -> std::optional<QString> {
        // Spread over the tick: the second stream's ticks lie a fifth to nearly a whole tick later.
        if (index == 1) QThread::msleep(unsigned((6 + 8 * round) * 30 / fps));
        return std::nullopt;
      };
      SckRun run(hooks);
      run.facade.options().fps = fps;
      run.facade.options().captureMicrophone = true;
      QVERIFY(run.start(MobilityCoreCaptureMode::allDisplays()));
      QTest::qWait(1500);
      if (pausedAtStop) {
        QVERIFY(run.pauseOrResume(true));
        QTest::qWait(700);
      }
      QVERIFY(run.stop());
      const QStringList files = run.files();
      QCOMPARE(files.size(), 2);
      for (const QString& file : files) {
        QString error;
        const QList<double> end = MediaTools::streamEnds(run.path(file), &error);
        QVERIFY2(end.size() == 2, qPrintable(error));
        ends << QStringLiteral("round %1 file %2: picture %3 s, sound %4 s")
                    .arg(round)
                    .arg(files.indexOf(file))
                    .arg(end[0], 0, 'f', 4)
                    .arg(end[1], 0, 'f', 4);
        if (std::abs(end[1] - end[0]) > 0.025) together = false;
        // The last picture lasts its whole tick, not only to the first file's tick end.
        const QString grid = SckSession::tickSampleFault(run.path(file), fps, -1);
        if (!grid.isEmpty()) {
          ends << QStringLiteral("round %1 file %2: %3").arg(round).arg(files.indexOf(file)).arg(grid);
          together = false;
        }
      }
    }
    qInfo("%s", qPrintable(ends.join(QStringLiteral("; "))));
    QVERIFY2(together, qPrintable(ends.join(QStringLiteral("; "))));
  }

  // The last ticks before the stop bring no frame when every buffer of the stream is still with
  // the sink (its queue held up, as on a loaded machine, while the screen keeps changing): the
  // movie's picture still lasts to the stop, with its sound, and those ticks are counted.
  void aStopAfterTicksThatBroughtNoFrameEndsThePictureWithTheSound() {
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    ChangingWindow changing;
    changing.setGeometry(QRect(40, 40, 320, 240));
    changing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&changing));
    SckRun run;
    run.facade.options().fps = fps;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)));
    const std::shared_ptr<MobilityCoreSCKEngine> engine = run.engine();
    QVERIFY(engine);
    QTest::qWait(2000);
    const auto held = std::make_shared<QSemaphore>();
    bool released = false;
    const auto letGo = [&] {
      if (!std::exchange(released, true)) held->release();
    };
    const auto guard = qScopeGuard(letGo);
    engine->videoQueue().async([held] { held->acquire(); });
    // The stream's buffers go with its first ticks; those after them find none free.
    QTest::qWait(700);
    bool stopped = false;
    run.facade.stop([&] { stopped = true; });
    QTest::qWait(100);
    letGo();
    QVERIFY(QTest::qWaitFor([&] { return stopped; }, 60000));
    expectOneSeamlessStoppedMovie(run, fps, true);
  }

  // The disk fills while recording: what the recording tells of its movie is what the kept movie
  // holds (its pictures, and the ticks its time asked for, with the early end said).
  void aFullDiskTellsTheKeptMoviesCounts() {
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 600LL * 1024 * 1024);  // just above the start's space check
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    const SckSession::Monitors monitors = SckSession::monitors();
    constexpr int fps = 30;
    SckRun run;
    MobilityCoreOptions& o = run.facade.options();
    o.outputDirectory = QUrl::fromLocalFile(disk.folder());
    o.fps = fps;
    o.captureMicrophone = true;
    QVERIFY2(run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 640, 360), monitors.left)),
             qPrintable(run.log.failures().join(QLatin1Char('\n'))));
    QTest::qWait(2500);
    QVERIFY(disk.fill());
    QVERIFY2(QTest::qWaitFor([&] { return !run.log.events.filter(QStringLiteral("interrupted:")).isEmpty(); }, 15000),
             qPrintable(run.log.events.join(QLatin1Char('\n'))));
    QTest::qWait(1000);  // the stop comes a moment after, as the application's does
    QVERIFY(run.stop());
    const QStringList files = QDir(disk.folder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QCOMPARE(files.size(), 1);
    const QString path = QDir(disk.folder()).filePath(files.first());
    QVERIFY2(MediaTools::hasTopLevelBox(path, "moof"), "the kept movie was rewritten: the disk was not full");
    QCOMPARE(run.log.counts.size(), 1);
    const RecordingFrameCounts counts = run.log.counts.first();
    const MediaTools::FrameCount decoded = MediaTools::countFrames(path);
    QVERIFY2(decoded.ok, qPrintable(decoded.errors));
    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonObject v = SckSession::streamsOfType(probe, QStringLiteral("video")).first().toObject();
    const QJsonObject a = SckSession::streamsOfType(probe, QStringLiteral("audio")).first().toObject();
    qInfo("%s; kept movie: %lld pictures over %s s, sound from %s s", qPrintable(counts.summary()), decoded.frames.value(0),
          qPrintable(v.value(QStringLiteral("duration")).toString()), qPrintable(a.value(QStringLiteral("start_time")).toString()));
    QCOMPARE(counts.written, decoded.frames.value(0));
    // Every tick the kept pictures cover is written or skipped, none beyond them; the stop is where
    // the movie ends.
    QCOMPARE(counts.written + counts.skipped, SckSession::pictureTicks(path, fps));
    QCOMPARE(counts.written + counts.skipped, std::llround(counts.seconds * counts.requestedFps));
    const double end = v.value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::abs(counts.stoppedEarlyAt - end) < 0.001, qPrintable(QStringLiteral("%1 against %2").arg(counts.stoppedEarlyAt).arg(end)));
    QVERIFY2(counts.summary().endsWith(QStringLiteral("; the recording stopped early, at %1 s").arg(end, 0, 'f', 2)),
             qPrintable(counts.summary()));
  }

  void windowModeShowsTheWindowOnlyAndRegionModeCropsWithKeyFrames() {
    const SckSession::Monitors monitors = SckSession::monitors();
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess target(helper, QColor(0, 200, 0), QRect(300, 200, 600, 400), QStringLiteral("QuilloraSckTarget"));
    QVERIFY(target.waitUntilShown());
    ColourWindowProcess cover(helper, QColor(220, 0, 0), QRect(600, 200, 600, 400), QStringLiteral("QuilloraSckCover"));
    QVERIFY(cover.waitUntilShown());
    {
      SckRun run;
      run.facade.options().container = MobilityCoreContainer::mp4;
      QVERIFY(run.start(MobilityCoreCaptureMode::window(target.windowID())));
      QTest::qWait(2000);
      QVERIFY(run.stop());
      const QStringList files = run.files();
      QCOMPARE(files.size(), 1);
      QVERIFY2(QRegularExpression(QStringLiteral("^Quillora_window_\\d{4}-.*Z\\.mp4$")).match(files.first()).hasMatch(),
               qPrintable(files.first()));
      // The covered right half shows the window itself, not what lies over it.
      QVERIFY(sckNear(sckColourAt(run.path(files.first()), 1.0, QPoint(450, 200)), QColor(0, 200, 0)));
      QVERIFY(sckNear(sckColourAt(run.path(files.first()), 1.0, QPoint(100, 200)), QColor(0, 200, 0)));
    }
    {
      SckRun run;
      QVERIFY(run.start(MobilityCoreCaptureMode::region(QRectF(200, 150, 640, 360), monitors.left)));
      QTest::qWait(3000);
      QVERIFY(run.stop());
      const QStringList files = run.files();
      QCOMPARE(files.size(), 1);
      QVERIFY(files.first().startsWith(QStringLiteral("Quillora_region_")));
      const QString path = run.path(files.first());
      const QJsonObject v = SckSession::streamsOfType(MediaTools::ffprobe(path), QStringLiteral("video")).first().toObject();
      QCOMPARE(v.value(QStringLiteral("width")).toInt(), 640);
      QCOMPARE(v.value(QStringLiteral("height")).toInt(), 360);
      const std::vector<int> keys = SckSession::keyFrameIndices(path);
      QVERIFY(keys.size() >= 2);
      for (size_t i = 1; i < keys.size(); ++i) QCOMPARE(keys[i] - keys[i - 1], 30);
      // The region starts inside the green window: its picture is green at the top left.
      QVERIFY(sckNear(sckColourAt(path, 1.0, QPoint(200, 100)), QColor(0, 200, 0)));
      QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(RegionRecordingFinderThumbnail::thumbnailPath(QUrl::fromLocalFile(path))); }, 10000));
    }
  }

  // The recorded window closes: the engine says so within two seconds (the manager then stops
  // the recording), and what was recorded up to then is a whole movie.
  void closingTheRecordedWindowInterruptsTheRecording() {
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    auto target = std::make_unique<ColourWindowProcess>(helper, QColor(0, 200, 0), QRect(300, 200, 600, 400),
                                                        QStringLiteral("QuilloraSckClosing"));
    QVERIFY(target->waitUntilShown());
    SckRun run;
    QVERIFY(run.start(MobilityCoreCaptureMode::window(target->windowID())));
    QTest::qWait(1500);
    target.reset();  // the window's application quits
    QElapsedTimer sinceClosed;
    sinceClosed.start();
    const QString interrupted = QStringLiteral("interrupted:the recorded window was closed");
    QVERIFY2(QTest::qWaitFor([&] { return run.log.events.contains(interrupted); }, 10000),
             qPrintable(run.log.events.join(QLatin1Char('\n'))));
    qInfo("the engine reported the closed window after %lld ms", sinceClosed.elapsed());
    QVERIFY2(sinceClosed.elapsed() < 2000, qPrintable(QString::number(sinceClosed.elapsed())));
    QCOMPARE(run.log.events.filter(QStringLiteral("interrupted:")).size(), 1);
    QVERIFY(run.stop());
    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    QVERIFY(run.log.events.contains(QStringLiteral("file:%1:1").arg(files.first())));
    const MediaTools::FrameCount count = MediaTools::countFrames(run.path(files.first()));
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
  }

  void multiWindowAndAllDisplaysRouteTheMicrophone() {
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess first(helper, QColor(0, 200, 0), QRect(100, 100, 400, 300), QStringLiteral("QuilloraSckFirst"));
    QVERIFY(first.waitUntilShown());
    ColourWindowProcess second(helper, QColor(0, 0, 200), QRect(700, 100, 400, 300), QStringLiteral("QuilloraSckSecond"));
    QVERIFY(second.waitUntilShown());
    {
      SckRun run;
      run.facade.options().captureMicrophone = true;
      run.facade.options().multiWindowMicWindowID = second.windowID();
      QVERIFY(run.start(MobilityCoreCaptureMode::windows({first.windowID(), second.windowID()})));
      QTest::qWait(2000);
      QVERIFY(run.stop());
      QVERIFY2(run.log.failures().isEmpty(), qPrintable(run.log.failures().join(QLatin1Char('\n'))));
      const QStringList files = run.files();
      QCOMPARE(files.size(), 2);
      for (const QString& file : files) {
        const bool isSecond = file.startsWith(QStringLiteral("Quillora_window_%1_").arg(second.windowID()));
        QVERIFY(isSecond || file.startsWith(QStringLiteral("Quillora_window_%1_").arg(first.windowID())));
        QCOMPARE(SckSession::streamsOfType(MediaTools::ffprobe(run.path(file)), QStringLiteral("audio")).size(),
                 isSecond ? 1 : 0);
      }
    }
    {
      // Every display with the microphone; a listed application and our own excluded window stay out.
      ColourWindowProcess listed(helper, QColor(200, 0, 200), QRect(1300, 500, 300, 200), QStringLiteral("QuilloraSckListed"));
      QVERIFY(listed.waitUntilShown());
      SolidColourWindow own(QColor(0, 220, 220));
      own.setGeometry(QRect(1300, 800, 300, 200));
      own.show();
      QVERIFY(QTest::qWaitForWindowExposed(&own));
      CaptureExclusionRegistry::shared().registerWindow(quint32(own.winId()));
      AppSettings::shared().setExcludedAppsFromMobilityCoreRecording({QStringLiteral("QuilloraSckListed")});
      SckRun run;
      run.facade.options().captureMicrophone = true;
      QVERIFY(run.start(MobilityCoreCaptureMode::allDisplays()));
      QTest::qWait(2000);
      QVERIFY(run.stop());
      AppSettings::shared().setExcludedAppsFromMobilityCoreRecording({});
      CaptureExclusionRegistry::shared().unregisterWindow(quint32(own.winId()));
      const QStringList files = run.files();
      QCOMPARE(files.size(), 2);
      for (const QString& file : files)
        QCOMPARE(SckSession::streamsOfType(MediaTools::ffprobe(run.path(file)), QStringLiteral("audio")).size(), 1);
      const SckSession::Monitors monitors = SckSession::monitors();
      const QString left = *std::find_if(files.begin(), files.end(), [&](const QString& f) {
        return f.contains(QStringLiteral("_%1_").arg(monitors.left));
      });
      const QColor listedSeen = sckColourAt(run.path(left), 1.0, QPoint(1450, 600));
      const QColor ownSeen = sckColourAt(run.path(left), 1.0, QPoint(1450, 900));
      QVERIFY(listedSeen.isValid() && ownSeen.isValid());
      QVERIFY(!sckNear(listedSeen, QColor(200, 0, 200)));
      QVERIFY(!sckNear(ownSeen, QColor(0, 220, 220)));
    }
  }

  void badRequestsAndFailedStartsLeaveNothingBehind() {
    const SckSession::Monitors monitors = SckSession::monitors();
    {
      SckRun run;
      std::vector<quint32> eleven;
      for (quint32 id = 1; id <= 11; ++id) eleven.push_back(id);
      QVERIFY(!run.start(MobilityCoreCaptureMode::windows(eleven)));
      QCOMPARE(run.log.failures(),
               QStringList{QStringLiteral("fail:Failed to start screen stream (Multi-window capture supports at most 10 windows).")});
      QVERIFY(run.settle());
    }
    {
      SckRun run;
      QVERIFY(!run.start(MobilityCoreCaptureMode::region(QRectF(0, 0, 100, 100), 0x7fffffff)));
      QCOMPARE(run.log.failures(), QStringList{QStringLiteral("fail:Display not found for the specified region.")});
      QVERIFY(run.settle());
    }
    {
      // The second stream refuses to start: the first, its file, the microphone and the lock go.
      MobilityCoreSCKEngine::Hooks hooks;
      hooks.failStreamStart = [](int index) -> std::optional<QString> {
        if (index == 1) return QStringLiteral("injected failure");
        return std::nullopt;
      };
      // The picture-in-picture camera the first stream started is let go too.
      struct CountingCameraFeed final : PipCameraFeed {
        std::atomic<int> setUps{0}, stops{0};
        void setUp(const MobilityCoreOptions&, const QString&) override { ++setUps; }
        void stop() override { ++stops; }
        bool isDeliveringFrames() const override { return false; }
        std::optional<PixelBuffer> latestFrame() const override { return std::nullopt; }
      } camera;
      PipCameraFeed* installedCamera = PipCameraFeed::installed();
      PipCameraFeed::install(&camera);
      auto uninstall = qScopeGuard([installedCamera] { PipCameraFeed::install(installedCamera); });
      SckRun run(hooks);
      run.facade.options().captureMicrophone = true;
      QVERIFY(!run.start(MobilityCoreCaptureMode::allDisplays()));
      QVERIFY(camera.setUps > 0);
      QVERIFY2(camera.stops >= 1, "the camera of a start that failed was left on");
      QCOMPARE(run.log.failures(), QStringList{QStringLiteral("fail:Failed to start screen stream (injected failure).")});
      QVERIFY(run.settle());
      QCOMPARE(run.files(), QStringList());
      QCOMPARE(run.log.events.filter(QStringLiteral(":0")).size(), 2);  // both announced files: not saved
      QVERIFY(sckLockIsFree());
      QVERIFY(QTest::qWaitFor([] { return sckOurSourceOutputs().isEmpty(); }, 3000));
    }
    Q_UNUSED(monitors);
  }

  // The microphone is the null sink's monitor, silent until something plays into the sink (its
  // first sound then comes seconds after the stream started). A beep played together with a
  // change of the screen, at the start and later on: in the movie each beep begins within 60 ms
  // of its picture change.
  void aMonitorsLateSoundStaysInStepWithThePicture() {
    QTemporaryDir folder;
    const QString beep = folder.filePath(QStringLiteral("beep.wav"));
    sckCommandOutput(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                              QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:duration=0.5:sample_rate=48000"),
                      QStringLiteral("-af"), QStringLiteral("volume=4"), beep});
    QVERIFY(QFileInfo::exists(beep));
    QString defaultSource;
    MediaTools::pactl({QStringLiteral("get-default-source")}, &defaultSource);
    MediaTools::pactl({QStringLiteral("set-default-source"), QStringLiteral("quillora_null.monitor")});
    const auto restore = qScopeGuard([&] {
      MediaTools::pactl({QStringLiteral("set-default-source"), defaultSource.trimmed()});
      sckCommandOutput(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("black")});
    });
    sckCommandOutput(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("black")});
    const QString movieFolder = folder.filePath(QStringLiteral("movie"));
    QVERIFY(QDir().mkpath(movieFolder));
    QProcess recorder;
    recorder.setStandardInputFile(QProcess::nullDevice());
    recorder.start(testBuildPath(QUILLORA_RECORD_SCREEN),
                   {QStringLiteral("--out"), movieFolder, QStringLiteral("--seconds"), QStringLiteral("7"),
                    QStringLiteral("--mic"), QStringLiteral("--fps"), QStringLiteral("60")});
    QVERIFY(recorder.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return recorder.readAllStandardError().contains("recording"); }, 15000));
    QElapsedTimer clock;
    clock.start();
    const QStringList colours{QStringLiteral("white"), QStringLiteral("black")};
    for (int event = 0; event < 2; ++event) {
      while (clock.elapsed() < (event == 0 ? 2000 : 5000)) QTest::qWait(5);
      QProcess::startDetached(QStringLiteral("paplay"), {QStringLiteral("--latency-msec=5"), beep});
      sckCommandOutput(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), colours[event]});
    }
    QVERIFY(recorder.waitForFinished(60000));
    const QStringList movies = QDir(movieFolder).entryList({QStringLiteral("*.mov")}, QDir::Files);
    QCOMPARE(movies.size(), 1);
    const QString movie = QDir(movieFolder).filePath(movies.first());
    const QList<double> changes = sckPictureChanges(movie);
    const QList<double> onsets = sckSoundOnsets(movie);
    QString seen;
    for (double c : changes) seen += QStringLiteral(" picture %1").arg(c, 0, 'f', 3);
    for (double o : onsets) seen += QStringLiteral(" sound %1").arg(o, 0, 'f', 3);
    qInfo("%s", qPrintable(seen));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(onsets.size(), 2);
    for (int i = 0; i < 2; ++i) QVERIFY2(std::abs(onsets[i] - changes[i]) <= 0.06, qPrintable(seen));
  }

  void aKilledRecorderLeavesAPlayableFile() {
    QTemporaryDir folder;
    QProcess recorder;
    recorder.setStandardInputFile(QProcess::nullDevice());
    recorder.start(testBuildPath(QUILLORA_RECORD_SCREEN),
                   {QStringLiteral("--out"), folder.path(), QStringLiteral("--seconds"), QStringLiteral("60"),
                    QStringLiteral("--fps"), QStringLiteral("30")});
    QVERIFY(recorder.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return recorder.readAllStandardError().contains("recording"); }, 15000));
    const auto movieSeconds = [&folder](QString* path) {
      const QStringList files = QDir(folder.path()).entryList(QStringList{QStringLiteral("*.mov")}, QDir::Files);
      if (files.size() != 1) return -1.0;
      *path = QDir(folder.path()).filePath(files.first());
      const QJsonObject probe = MediaTools::ffprobe(*path);
      return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    };
    // Killed once the movie on disk holds four seconds (a busy machine encodes behind the clock):
    // everything that had reached the file then must still play afterwards.
    QString path;
    QVERIFY(QTest::qWaitFor([&] { return movieSeconds(&path) >= 4.0; }, 45000));
    ::kill(pid_t(recorder.processId()), SIGKILL);
    QVERIFY(recorder.waitForFinished(5000));
    const double duration = movieSeconds(&path);
    QVERIFY2(duration >= 4.0, qPrintable(QString::number(duration)));
    QVERIFY(VideoFrameGrabber::frame(path, {3.9}, QSize(64, 64)).has_value());
  }

  // A display of an odd size is recorded at the even size below it, cut by its last column and
  // row: a white last column and row stay out of the movie, which a stretch would spread over
  // the movie's own last column and row.
  void anOddDisplayIsRecordedCutByItsLastColumnAndRow_data() {
    QTest::addColumn<int>("codec");
    QTest::newRow("H.264") << int(VideoCodec::h264);
    QTest::newRow("HEVC") << int(VideoCodec::hevc);
  }
  void anOddDisplayIsRecordedCutByItsLastColumnAndRow() {
    QFETCH(int, codec);
    const auto layout = [](const QString& right) {
      SessionTools::output(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("M-2")});
      SessionTools::output(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("M-2"), right,
                                                      QStringLiteral("none")});
    };
    // The right monitor's identifier once the X server gives it `size`, else 0.
    const auto rightOf = [](const QSize& size) {
      quint32 found = 0;
      (void)QTest::qWaitFor([&found, size] {
        for (const RandrMonitor& monitor : RandrMonitors::current())
          if (monitor.geometry == QRect(QPoint(1920, 0), size)) found = monitor.displayID;
        return found != 0;
      }, 10000);
      return found;
    };
    layout(QStringLiteral("333/88x201/53+1920+0"));
    const auto restore = qScopeGuard([&] {
      layout(QStringLiteral("1920/508x1080/286+1920+0"));
      if (!rightOf(QSize(1920, 1080))) qWarning("the second monitor did not come back");
    });
    const quint32 odd = rightOf(QSize(333, 201));
    QVERIFY2(odd, "the 333x201 monitor never showed");
    X11PaintedWindow dark(QRect(1920, 0, 333, 201), 0x202020);
    X11PaintedWindow lastColumn(QRect(1920 + 332, 0, 1, 201), 0xffffff);
    X11PaintedWindow lastRow(QRect(1920, 200, 333, 1), 0xffffff);
    QVERIFY(dark.isShown() && lastColumn.isShown() && lastRow.isShown());
    dark.movePointer(QPoint(900, 500));
    SckRun run;
    run.facade.options().codec = VideoCodec(codec);
    QVERIFY(run.start(MobilityCoreCaptureMode::mainDisplay(odd)));
    QTest::qWait(1500);
    QVERIFY(run.stop());
    QCOMPARE(run.files().size(), 1);
    const QString path = run.path(run.files().first());
    // Whole and standard to a strict decoder and to a second one.
    QProcess strict;
    strict.setStandardInputFile(QProcess::nullDevice());
    strict.start(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-err_detect"),
                                                     QStringLiteral("explode"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                                                     QStringLiteral("null"), QStringLiteral("-")});
    QVERIFY(strict.waitForFinished(60000));
    QCOMPARE(strict.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(strict.readAllStandardError()), QString());
    QProcess gstreamer;
    gstreamer.setStandardInputFile(QProcess::nullDevice());
    gstreamer.start(QStringLiteral("/usr/bin/gst-launch-1.0"),
                    {QStringLiteral("-q"), QStringLiteral("filesrc"), QStringLiteral("location=") + path, QStringLiteral("!"),
                     QStringLiteral("decodebin"), QStringLiteral("!"), QStringLiteral("fakesink")});
    QVERIFY(gstreamer.waitForFinished(60000));
    QVERIFY2(gstreamer.exitCode() == 0, gstreamer.readAllStandardError().constData());
    const QByteArray luma = SckSession::runTool(
        QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                            QStringLiteral("-vf"), QStringLiteral("format=gray"), QStringLiteral("-f"),
                                            QStringLiteral("rawvideo"), QStringLiteral("-")});
    constexpr int width = 332, height = 200, frameBytes = width * height;
    QVERIFY2(!luma.isEmpty() && luma.size() % frameBytes == 0,
             qPrintable(QStringLiteral("%1 bytes of picture, not whole frames of 332x200").arg(luma.size())));
    const auto* last = reinterpret_cast<const uchar*>(luma.constData()) + luma.size() - frameBytes;
    int brightest = 0;
    QPoint where;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (last[y * width + x] > brightest) {
          brightest = last[y * width + x];
          where = QPoint(x, y);
        }
    // The kept picture is the screen's own dark grey to its last kept column and row.
    for (const QPoint corner : {QPoint(0, 0), QPoint(width - 1, 0), QPoint(0, height - 1), QPoint(width - 1, height - 1)}) {
      const int value = last[corner.y() * width + corner.x()];
      QVERIFY2(value > 20 && value < 46, qPrintable(QStringLiteral("luma %1 at (%2, %3), not the screen's dark grey")
                                                        .arg(value)
                                                        .arg(corner.x())
                                                        .arg(corner.y())));
    }
    QVERIFY2(brightest < 100, qPrintable(QStringLiteral("the display's left-out edge shows at (%1, %2): luma %3")
                                             .arg(where.x())
                                             .arg(where.y())
                                             .arg(brightest)));
  }

  // A region recording's thumbnail is still being written as the recorder stops and exits: the
  // exit waits for it, every time, rather than tearing Qt down under it.
  void theRecorderExitsCleanlyWhileARegionThumbnailIsWritten() {
    for (int run = 0; run < 8; ++run) {
      QTemporaryDir folder;
      QProcess recorder;
      recorder.setStandardInputFile(QProcess::nullDevice());
      recorder.start(testBuildPath(QUILLORA_RECORD_SCREEN),
                     {QStringLiteral("--out"), folder.path(), QStringLiteral("--region"), QStringLiteral("0,0,320,240"),
                      QStringLiteral("--mp4"), QStringLiteral("--mic"), QStringLiteral("--fps"), QStringLiteral("24"),
                      QStringLiteral("--seconds"), QStringLiteral("1")});
      QVERIFY(recorder.waitForFinished(60000));
      const QString errors = QString::fromUtf8(recorder.readAllStandardError());
      QVERIFY2(recorder.exitStatus() == QProcess::NormalExit && recorder.exitCode() == 0,
               qPrintable(QStringLiteral("run %1: exit %2/%3\n%4").arg(run).arg(int(recorder.exitStatus())).arg(recorder.exitCode()).arg(errors.right(600))));
      QVERIFY2(!errors.contains(QStringLiteral("destroying locked mutex")), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(errors.right(600))));
      const QStringList movies = QDir(folder.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files);
      QCOMPARE(movies.size(), 1);
      QVERIFY2(QFile::exists(RegionRecordingFinderThumbnail::thumbnailPath(QUrl::fromLocalFile(QDir(folder.path()).filePath(movies.first())))),
               qPrintable(QStringLiteral("run %1: no thumbnail").arg(run)));
    }
  }
};

QUILLORA_TEST_MAIN(MobilityCoreSCKEngineSessionTest)
#include "test_mobility_core_sck_engine_session.moc"
