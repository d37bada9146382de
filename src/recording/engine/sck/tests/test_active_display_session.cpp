#include "platform/testing/test_registry.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/video_frame_grabber.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/tmpfs_mount.h"
#include "platform/desktop/workspace_notices.h"
#include "hardware/system_memory_pressure.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"
#include "recording/engine/core/tests/fixtures/recording_delegate_log.h"
#include "recording/engine/primitives/multi_display_coordinator.h"
#include "recording/engine/sck/mobility_core_sck_engine_backend.h"
#include "recording/engine/sck/tests/sck_session_support.h"
#include "recording/engine/seamless/active_display_multi_stream_engine.h"
#include "recording/engine/seamless/active_display_switch_debouncer.h"
#include "recording/engine/seamless/multi_stream_writer_helper.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// One Active Display recording through the capture facade, as the application makes it.
struct ActiveRun {
  RecordingDelegateLog log;
  MobilityCoreCaptureEngine facade;
  QTemporaryDir folder;
  MobilityCoreSCKEngineBackend* backend = nullptr;

  explicit ActiveRun(MobilityCoreSCKEngine::Hooks hooks = {}) {
    CaptureEngineFactories::install(CaptureEngineBackend::Kind::sck, [this, hooks] {
      auto made = std::make_unique<MobilityCoreSCKEngineBackend>(hooks);
      backend = made.get();
      return made;
    });
    facade.setDelegate(&log);
    MobilityCoreOptions& o = facade.options();
    o.outputDirectory = QUrl::fromLocalFile(folder.path());
    o.fps = 30;
    o.captureMicrophone = false;
  }
  ~ActiveRun() { MobilityCoreSCKEngineBackend::installFactory(); }

  bool start() {
    facade.start(MobilityCoreCaptureMode::activeDisplay());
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
  bool answer(bool pause) {
    std::optional<bool> result;
    if (pause)
      facade.pauseSCK([&](bool done) { result = done; });
    else
      facade.resumeSCK([&](bool done) { result = done; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000)) return false;
    return result.value_or(false);
  }
  QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name); }
  QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

void activeMonitors(const QStringList& right) {
  SessionTools::output(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("M-2")});
  if (!right.isEmpty()) SessionTools::output(QStringLiteral("xrandr"), QStringList{QStringLiteral("--setmonitor"), QStringLiteral("M-2")} + right);
}

// The session's own layout: M-2 as a 1920×1080 monitor right of M-1.
void restoreMonitors() {
  activeMonitors({QStringLiteral("1920/508x1080/286+1920+0"), QStringLiteral("none")});
  if (!QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, 5000))
    qWarning("the second screen did not come back");
  QTest::qWait(500);
}

void movePointer(int x, int y) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
}

QColor activeColourAt(const QString& path, double seconds, QPoint at) {
  const auto frame = VideoFrameGrabber::frame(path, {seconds}, QSize(4096, 4096));
  if (!frame) return {};
  const QImage image(reinterpret_cast<const uchar*>(frame->pixels.constData()), frame->size.width(),
                     frame->size.height(), frame->size.width() * 4, QImage::Format_RGB32);
  return image.pixelColor(at);
}

bool activeNear(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

QJsonObject activeVideo(const QString& path) {
  return SckSession::streamsOfType(MediaTools::ffprobe(path), QStringLiteral("video")).first().toObject();
}

double activeDuration(const QString& path) {
  const QJsonObject probe = MediaTools::ffprobe(path);
  return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

bool activeLockIsFree() {
  MobilityCoreExclusiveLock lock(MobilityCoreOptions().exclusiveLockName);
  const bool free = lock.tryLock();
  if (free) lock.unlock();
  return free;
}

}  // namespace

class ActiveDisplaySessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    WorkspaceNotices::start();
  }

  void theMovieFollowsThePointerToTheOtherDisplay() {
    const SckSession::Monitors monitors = SckSession::monitors();
    QVERIFY(monitors.left && monitors.right);
    const QString helper = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess red(helper, QColor(220, 0, 0), QRect(100, 100, 1700, 880), QStringLiteral("QuilloraActiveRed"));
    QVERIFY(red.waitUntilShown());
    ColourWindowProcess blue(helper, QColor(0, 0, 220), QRect(2020, 100, 1700, 880), QStringLiteral("QuilloraActiveBlue"));
    QVERIFY(blue.waitUntilShown());
    movePointer(400, 400);
    QList<quint32> switched;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ActiveDisplayNotifications::kDidSwitch,
        [&](const Notification& n) { switched.append(n.userInfo.value(QStringLiteral("displayID")).toUInt()); });
    LogCapture log;
    ActiveRun run;
    QVERIFY(run.start());
    QTest::qWait(1500);
    movePointer(2400, 400);
    QTest::qWait(1500);
    QVERIFY(run.stop());
    NotificationCenter::defaultCenter().removeObserver(token);
    QVERIFY2(run.log.failures().isEmpty(), qPrintable(run.log.failures().join(QLatin1Char('\n'))));
    QVERIFY(activeLockIsFree());

    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    QString leftName;
    for (const ScreenDescription& s : ScreenDescriptions::current())
      if (s.displayID == monitors.left) leftName = s.name;
    const QRegularExpression name(QStringLiteral("^Quillora_active_%1_%2_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.mov$")
                                      .arg(QRegularExpression::escape(leftName))
                                      .arg(monitors.left));
    QVERIFY2(name.match(files.first()).hasMatch(), qPrintable(files.first()));
    QVERIFY(run.log.events.contains(QStringLiteral("file:%1:1").arg(files.first())));
    const QString path = run.path(files.first());
    const QJsonObject v = activeVideo(path);
    QCOMPARE(v.value(QStringLiteral("width")).toInt(), 1920);
    QCOMPARE(v.value(QStringLiteral("height")).toInt(), 1080);
    const double duration = activeDuration(path);
    const QColor before = activeColourAt(path, 0.8, QPoint(960, 540));
    const QColor after = activeColourAt(path, duration - 0.4, QPoint(960, 540));
    QVERIFY2(activeNear(before, QColor(220, 0, 0)), qPrintable(before.name() + QLatin1Char(' ') + after.name()));
    QVERIFY2(activeNear(after, QColor(0, 0, 220)), qPrintable(after.name()));
    QVERIFY2(log.hasLine(QStringLiteral("ActiveDisplayFrameRouter: Switched from %1 to %2 (switch #2)")
                             .arg(monitors.left)
                             .arg(monitors.right)),
             qPrintable(log.lines().filter(QStringLiteral("Switched")).join(QLatin1Char('\n'))));
    QVERIFY(switched.contains(monitors.right));
    const auto report = ActiveDisplayLastSessionReport::lastSession();
    QVERIFY(report);
    QCOMPARE(report->switchCount, 2);
    QCOMPARE(report->switchTimeline.size(), 1);
    // Its frames are counted as every recording's are: what the saved notice tells of lost ticks.
    QCOMPARE(run.log.counts.size(), 1);
    const RecordingFrameCounts counts = run.log.counts.first();
    const MediaTools::FrameCount decoded = MediaTools::countFrames(path);
    QVERIFY2(decoded.ok, qPrintable(decoded.errors));
    // Every picture, also those of the second display after the switch, on the movie's ticks.
    const QString grid = SckSession::tickSampleFault(path, 30, -1);
    QVERIFY2(grid.isEmpty(), qPrintable(grid));
    const qint64 ticks = SckSession::pictureTicks(path, 30);
    QCOMPARE(counts.written, decoded.frames.value(0));
    // Around a switch two pictures may share a tick: then none is skipped.
    QVERIFY2(std::abs(counts.written + counts.skipped - std::max(ticks, counts.written)) <= 1,
             qPrintable(QStringLiteral("%1 against the movie's %2 ticks").arg(counts.summary()).arg(ticks)));
  }

  void pauseClosesTheGapAndOnlyTheSeamlessTimelinePauses() {
    QList<QVariantMap> pressure;
    const auto token = NotificationCenter::defaultCenter().addObserver(
        ActiveDisplayNotifications::kMemoryPressure, [&](const Notification& n) { pressure.append(n.userInfo); });
    movePointer(400, 400);
    ActiveRun run;
    QElapsedTimer wall;
    wall.start();
    QVERIFY(run.start());
    QTest::qWait(2000);
    QVERIFY(run.answer(true));
    QVERIFY(!run.answer(true));  // already paused
    QVERIFY(run.backend->engine()->multiStreamEngine()->writerHelper()->pauseTimeline.isPaused());
    QVERIFY(!run.backend->engine()->pauseTimeline().isPaused());
    QTest::qWait(2000);
    QVERIFY(run.answer(false));
    NotificationCenter::defaultCenter().post(QStringLiteral("MemoryPressureDidChange"), {},
                                             {{QStringLiteral("pressure"), QVariant::fromValue(SystemMemoryPressure::critical)}});
    NotificationCenter::defaultCenter().post(QStringLiteral("MemoryPressureDidChange"), {},
                                             {{QStringLiteral("pressure"), QVariant::fromValue(SystemMemoryPressure::warning)}});
    QTest::qWait(2000);
    QVERIFY(run.stop());
    const double elapsed = double(wall.elapsed()) / 1000.0;
    NotificationCenter::defaultCenter().removeObserver(token);
    QCOMPARE(pressure.size(), 1);
    QCOMPARE(pressure.first().value(QStringLiteral("memoryPressureLevel")).toString(), QStringLiteral("Critical"));
    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    const double duration = activeDuration(run.path(files.first()));
    // Six seconds recorded, two of them paused: four, plus whatever the start took on a loaded
    // machine before the streams ran (the movie's clock starts with the writer). The pause itself
    // is gone from the movie: it is at least 1.7 s shorter than the time the recording took.
    QVERIFY2(duration >= 3.7 && duration <= elapsed - 1.7,
             qPrintable(QStringLiteral("%1 of %2").arg(duration).arg(elapsed)));
  }

  // A switch to the other display mid-recording: the movie's picture, now on the other
  // display's ticks, still ends with its sound (within the sound encoder's frame, 21 ms).
  void aSwitchKeepsThePictureWithTheSound() {
    const SckSession::Monitors monitors = SckSession::monitors();
    QVERIFY(monitors.left && monitors.right);
    QStringList ends;
    bool together = true;
    for (int round = 0; round < 4; ++round) {
      movePointer(400, 400);
      ActiveRun run;
      run.facade.options().captureMicrophone = true;
      QVERIFY(run.start());
      QTest::qWait(1500);
      movePointer(2400, 400);
      QTest::qWait(1500 + 11 * round);
      QVERIFY(run.stop());
      QList<double> end;
      const QString fault = SckSession::oneMovieEnds(run, end);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      together = SckSession::endTogether(end, 0.022, ends) && together;
    }
    QVERIFY2(together, qPrintable(ends.join(QStringLiteral("; "))));
  }

  // A pause leaves no seam, as in the other engines' movies: the picture after it keeps to the
  // ticks of the picture before it, and the sound plays on without a hole, still with the picture.
  void aPauseLeavesNoGap() {
    movePointer(400, 400);
    ActiveRun run;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start());
    QTest::qWait(2000);
    QVERIFY(run.answer(true));
    // Not a whole number of ticks: the pause's end is rounded up to one.
    QTest::qWait(2010);
    QVERIFY(run.answer(false));
    QTest::qWait(2000);
    QVERIFY(run.stop());
    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    // A picture goes on the movie's nearest tick, up to three quarters of one after it was taken
    // (its stream's ticks lie between the movie's, within a quarter of one from where its first
    // picture went): the seam's silence may be that much longer than a tick.
    const QString fault = SckSession::pausedMovieFault(run.path(files.first()), 30, -1, 1, 1.75);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // A stop while a pause is still open: the movie ends where the pause began, its picture with
  // its sound, within one of the sound's buffers.
  void aStopInAnOpenPauseEndsThePictureWithTheSound() {
    QStringList ends;
    bool together = true;
    for (int round = 0; round < 4; ++round) {
      movePointer(400, 400);
      ActiveRun run;
      run.facade.options().captureMicrophone = true;
      QVERIFY(run.start());
      QTest::qWait(1200 + 9 * round);
      QVERIFY(run.answer(true));
      QTest::qWait(700);
      QVERIFY(run.stop());
      QList<double> end;
      const QString fault = SckSession::oneMovieEnds(run, end);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      together = SckSession::endTogether(end, 0.025, ends) && together;  // a sound buffer and the encoder's grouping
    }
    qInfo("%s", qPrintable(ends.join(QStringLiteral("; "))));
    QVERIFY2(together, qPrintable(ends.join(QStringLiteral("; "))));
  }

  // A stop that comes while the interface thread is busy: the engine's stop waits for it before
  // the streams go, and they deliver pictures all the while. The movie still ends at the stop,
  // its picture with its sound.
  void aStopWhileTheInterfaceIsBusyEndsThePictureWithTheSound() {
    movePointer(400, 400);
    ActiveRun run;
    run.facade.options().captureMicrophone = true;
    QVERIFY(run.start());
    QTest::qWait(2000);
    LogCapture log;
    bool stopped = false;
    run.facade.stop([&] { stopped = true; });
    // Busy without taking events, from the stop's start on.
    QElapsedTimer busy;
    busy.start();
    while (!log.contains(QStringLiteral("ActiveDisplayMultiStreamEngine: Stopping")) && busy.elapsed() < 5000)
      QThread::msleep(5);
    QThread::msleep(300);
    QVERIFY(QTest::qWaitFor([&] { return stopped; }, 60000));
    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    const QString fault = SckSession::pausedMovieFault(run.path(files.first()), 30, -1);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
  }

  // The disk fills while recording: what the recording tells of its movie is what the kept movie
  // holds (its pictures, and the ticks they cover, with the early end where the movie ends).
  void aFullDiskTellsTheKeptMoviesCounts() {
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 600LL * 1024 * 1024);  // just above the start's space check
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    movePointer(400, 400);
    constexpr int fps = 30;
    ActiveRun run;
    MobilityCoreOptions& o = run.facade.options();
    o.outputDirectory = QUrl::fromLocalFile(disk.folder());
    o.fps = fps;
    o.captureMicrophone = true;
    QVERIFY2(run.start(), qPrintable(run.log.failures().join(QLatin1Char('\n'))));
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
    const double end = activeVideo(path).value(QStringLiteral("duration")).toString().toDouble();
    qInfo("%s; kept movie: %lld pictures over %.6f s", qPrintable(counts.summary()), decoded.frames.value(0), end);
    QCOMPARE(counts.requestedFps, double(fps));
    QCOMPARE(counts.written, decoded.frames.value(0));
    QCOMPARE(counts.written + counts.skipped, SckSession::pictureTicks(path, fps));
    QCOMPARE(counts.written + counts.skipped, std::llround(counts.seconds * counts.requestedFps));
    QVERIFY2(std::abs(counts.stoppedEarlyAt - end) < 0.001, qPrintable(QStringLiteral("%1 against %2").arg(counts.stoppedEarlyAt).arg(end)));
  }

  void aSmallerDisplayIsLetterboxedOnce() {
    activeMonitors({QStringLiteral("1280/338x1024/270+1920+0"), QStringLiteral("none")});
    QVERIFY(QTest::qWaitFor([] {
      return SessionTools::output(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).contains(QStringLiteral("1280/"));
    }, 5000));
    movePointer(2400, 400);
    LogCapture log;
    ActiveRun run;
    const bool started = run.start();
    QTest::qWait(2000);
    const bool stopped = run.stop();
    restoreMonitors();
    QVERIFY(started && stopped);
    const QStringList files = run.files();
    QCOMPARE(files.size(), 1);
    const QJsonObject v = activeVideo(run.path(files.first()));
    QCOMPARE(v.value(QStringLiteral("width")).toInt(), 1920);
    QCOMPARE(v.value(QStringLiteral("height")).toInt(), 1080);
    QCOMPARE(log.count(QStringLiteral("🎞️ MultiStreamWriterHelper: Letterboxing 1280x1024 to 1920x1080")), 1);
  }

  void badInputAndALostDisplayLoseNothing() {
    {
      activeMonitors({});
      QTest::qWait(500);
      ActiveRun run;
      const bool started = run.start();
      const QStringList failures = run.log.failures();
      run.settle();
      restoreMonitors();
      QVERIFY(!started);
      QCOMPARE(failures, QStringList{QStringLiteral("fail:Active Display requires at least two displays.")});
      QCOMPARE(run.files(), QStringList());
    }
    {
      // The active display goes away mid-recording: the movie falls back and plays to its end.
      const SckSession::Monitors monitors = SckSession::monitors();
      movePointer(2400, 400);
      LogCapture log;
      ActiveRun run;
      run.facade.options().container = MobilityCoreContainer::mp4;
      QVERIFY(run.start());
      QTest::qWait(1500);
      activeMonitors({});
      const bool fellBack = QTest::qWaitFor(
          [&] { return log.hasLine(QStringLiteral("ActiveDisplayMultiStreamEngine: Active display removed — falling back to %1").arg(monitors.left)); },
          8000);
      QTest::qWait(1500);
      const bool stopped = run.stop();
      restoreMonitors();
      QVERIFY2(fellBack, qPrintable(log.lines().filter(QStringLiteral("ActiveDisplay")).join(QLatin1Char('\n'))));
      QVERIFY(stopped);
      QVERIFY(log.contains(QStringLiteral("Display %1 disconnected — stopping pipeline").arg(monitors.right)));
      const QStringList files = run.files();
      QCOMPARE(files.size(), 1);
      QVERIFY(files.first().endsWith(QStringLiteral(".mp4")));
      const QString path = run.path(files.first());
      const QString brand = MediaTools::ffprobe(path)
                                .value(QStringLiteral("format")).toObject()
                                .value(QStringLiteral("tags")).toObject()
                                .value(QStringLiteral("major_brand")).toString();
      QVERIFY2(!brand.isEmpty() && brand != QStringLiteral("qt  "), qPrintable(brand));
      const double duration = activeDuration(path);
      QVERIFY2(duration > 2.5, qPrintable(QString::number(duration)));
      QVERIFY(VideoFrameGrabber::frame(path, {duration - 0.2}, QSize(64, 64)).has_value());
    }
  }

  void aRefusedSecondDisplayLeavesNothingRegisteredOrRunning() {
    const SckSession::Monitors monitors = SckSession::monitors();
    NotificationCenter center;
    TestScheduler scheduler;
    MultiDisplayCoordinator coordinator(0.001, center, scheduler);
    MobilityCoreSCKEngine::Hooks hooks;
    hooks.activeDisplayCoordinator = &coordinator;
    movePointer(400, 400);
    ActiveRun run(hooks);
    QVERIFY(!run.start());
    QCOMPARE(run.log.failures(),
             QStringList{QStringLiteral("fail:Failed to start screen stream (Insufficient resources to register display %1 "
                                        "for Active Display capture).")
                             .arg(monitors.right)});
    QVERIFY(run.settle());
    QVERIFY(coordinator.activeDisplayRecordings().isEmpty());
    QCOMPARE(run.files(), QStringList());
    QVERIFY(activeLockIsFree());
  }
};

QUILLORA_TEST_MAIN(ActiveDisplaySessionTest)
#include "test_active_display_session.moc"
