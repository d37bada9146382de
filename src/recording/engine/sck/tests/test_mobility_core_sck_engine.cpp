#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/tmpfs_mount.h"
#include "recording/engine/sck/mobility_core_sck_engine.h"
#include "recording/engine/sck/mobility_core_sck_pipeline.h"
#include "recording/engine/sck/mobility_core_sck_video_sink.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/primitives/mc_pause_timeline.h"
#include "platform/testing/media_tools.h"
#include "platform/foundation/scheduler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two 1920 × 1080 displays side by side, as the test session has them, and a window on each.
ShareableContent sckTwoDisplays() {
  ShareableContent content;
  content.displays = {ShareableDisplay{11, QStringLiteral("M-1"), QRect(0, 0, 1920, 1080), true},
                      ShareableDisplay{22, QStringLiteral("M-2"), QRect(1920, 0, 1920, 1080), false}};
  for (quint32 id = 100; id < 112; ++id) {
    ShareableWindow window;
    window.windowID = id;
    window.frame = QRectF(100, 100, 800, 600);
    window.isOnScreen = true;
    content.windows << window;
  }
  return content;
}

SCKStartEnvironment sckEnvironment(QPointF pointer = {}) {
  SCKStartEnvironment env;
  ScreenDescription left;
  left.displayID = 11;
  left.frame = QRectF(0, 0, 1920, 1080);
  left.name = QStringLiteral("M-1");
  ScreenDescription right;
  right.displayID = 22;
  right.frame = QRectF(1920, 0, 1920, 1080);
  right.name = QStringLiteral("M-2");
  env.screens = {left, right};
  env.pointer = pointer;
  env.processID = 4242;
  return env;
}

// Our own window 300 is 400 × 300 on the right display; 301 is 49 wide; others are not ours.
std::shared_ptr<MobilityCoreSCKEngine> sckEngineWithOwnWindows() {
  MobilityCoreSCKEngine::Hooks hooks;
  hooks.windowOwnerPID = [](quint32 id) -> std::optional<qint32> {
    if (id == 300 || id == 301) return 4242;
    return std::nullopt;
  };
  hooks.windowBounds = [](quint32 id) -> std::optional<QRectF> {
    if (id == 300) return QRectF(2020, 100, 400, 300);
    if (id == 301) return QRectF(2020, 100, 49, 200);
    return std::nullopt;
  };
  auto engine = MobilityCoreSCKEngine::make(hooks);
  engine->setEnvironment(sckEnvironment());
  return engine;
}

MobilityCoreCaptureMode sckWindows(std::vector<quint32> ids) { return MobilityCoreCaptureMode::windows(std::move(ids)); }

}  // namespace

Q_DECLARE_METATYPE(MobilityCoreCaptureMode)

class MobilityCoreSCKEngineTest : public QObject {
  Q_OBJECT

 private slots:
  // A picture the writer does not take, while the writer itself goes on, is lost: counted as
  // dropped, so that the recording's frame counts (and bench/record-screen's figures) never call
  // it written, and said once, with why.
  void aPictureTheWriterRefusesIsCountedAsDropped_data() {
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an empty picture") << true << QStringLiteral("the picture was empty");
    QTest::newRow("a picture without a time") << false << QStringLiteral("the picture had no time");
  }
  void aPictureTheWriterRefusesIsCountedAsDropped() {
    QFETCH(bool, empty);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    auto bundle = makeWriterBundle(QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("sink.mov"))), false,
                                   64, 48, 30, VideoCodec::h264, 48000, 3, 256000, false, false, std::nullopt);
    QVERIFY(bundle);
    SerialQueue queue(QStringLiteral("test.sck.video"));
    auto sink = std::make_shared<MobilityCoreSCKEngine::VideoSink>(bundle.value(), MediaTime::zero(), 64, 48, &queue,
                                                                   MobilityCoreOptions{}, std::nullopt, false, nullptr,
                                                                   nullptr);
    bundle.value()->startIfNeeded();
    LogCapture log;
    const PixelBuffer pixels = PixelBuffer::make(64, 48, PixelBuffer::Format::bgra);
    queue.sync([&] {
      sink->enqueueFrame(pixels, MediaTime(0, 600));
      for (int i = 1; i <= 2; ++i)
        sink->enqueueFrame(empty ? PixelBuffer() : pixels, empty ? MediaTime(i * 20, 600) : MediaTime::invalid());
      sink->enqueueFrame(pixels, MediaTime(60, 600));
    });
    QCOMPARE(sink->frameCount.load(), qint64(2));
    QCOMPARE(sink->droppedFrames.load(), qint64(2));
    QCOMPARE(sink->refusedFrames.load(), qint64(2));
    QCOMPARE(log.lines().filter(QStringLiteral("did not take")),
             QStringList{QStringLiteral("⚠️ VideoSink: The writer did not take a frame - %1 (counted as dropped)").arg(reason)});
    bundle.value()->writer->cancelWriting();
  }

  // While the writer takes nothing, a full queue loses a frame that repeats the picture before it
  // (a still screen's tick) rather than the one frame that showed a change.
  void aFullQueueLosesARepeatBeforeAChange_data() {
    QTest::addColumn<int>("stillFrames");
    QTest::addColumn<qint64>("front");
    QTest::addColumn<qint64>("back");  // a repeat that comes to a full queue is the one let go
    QTest::newRow("a change, then a still screen") << 40 << qint64(0) << qint64(31);
    QTest::newRow("every frame a change") << 0 << qint64(8) << qint64(39);
  }
  void aFullQueueLosesARepeatBeforeAChange() {
    QFETCH(int, stillFrames);
    QFETCH(qint64, front);
    QFETCH(qint64, back);
    QTemporaryDir dir;
    auto bundle = makeWriterBundle(QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("full.mov"))), false,
                                   64, 48, 30, VideoCodec::h264, 48000, 3, 256000, false, false, std::nullopt);
    QVERIFY(bundle);
    SerialQueue queue(QStringLiteral("test.sck.video"));
    auto sink = std::make_shared<MobilityCoreSCKEngine::VideoSink>(bundle.value(), MediaTime::zero(), 64, 48, &queue,
                                                                   MobilityCoreOptions{}, std::nullopt, false, nullptr,
                                                                   nullptr);
    const int frames = stillFrames > 0 ? stillFrames + 1 : 40;
    queue.sync([&] {  // the writer is not started: it takes nothing
      const PixelBuffer still = PixelBuffer::make(64, 48, PixelBuffer::Format::bgra);
      for (int i = 0; i < frames; ++i)
        sink->enqueueFrame(i > 0 && stillFrames > 0 ? still : PixelBuffer::make(64, 48, PixelBuffer::Format::bgra),
                           MediaTime(i, 600));
    });
    std::vector<MediaTime> times;
    queue.sync([&] { times = sink->pendingTimes(); });
    QCOMPARE(times.size(), size_t(MobilityCoreSCKEngine::VideoSink::maxPendingFrames));
    QCOMPARE(times.front().value(), front);  // in 600ths of a second
    QCOMPARE(times.back().value(), back);
    QCOMPARE(sink->droppedFrames.load(), qint64(frames - MobilityCoreSCKEngine::VideoSink::maxPendingFrames));
    bundle.value()->writer->cancelWriting();
  }

  // The stream delivers until the stop reaches it: a picture is kept or not by when it was
  // captured, so one from before the stop that comes after it stays, one from after it is left
  // out and is no tick of the recording.
  void aPictureIsCutAtTheStopByWhenItWasCaptured() {
    QTemporaryDir dir;
    auto bundle = makeWriterBundle(QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("stop.mov"))), false,
                                   64, 48, 30, VideoCodec::h264, 48000, 3, 256000, false, false, std::nullopt);
    QVERIFY(bundle);
    SerialQueue queue(QStringLiteral("test.sck.video"));
    std::atomic<int64_t> stopHostNs{0};
    auto sink = std::make_shared<MobilityCoreSCKEngine::VideoSink>(bundle.value(), MediaTime::zero(), 64, 48, &queue,
                                                                   MobilityCoreOptions{}, std::nullopt, false, nullptr,
                                                                   nullptr, &stopHostNs);
    bundle.value()->startIfNeeded();
    const auto capturedAt = [](int64_t ns) {
      CaptureFrame frame;
      frame.sample.pixels = PixelBuffer::make(64, 48, PixelBuffer::Format::bgra);
      frame.sample.timings = {SampleTiming{MediaTime::invalid(), MediaTime(ns, MediaTime::kHostTimescale),
                                           MediaTime::invalid()}};
      return frame;
    };
    queue.sync([&] {
      sink->handleFrame(capturedAt(0));
      stopHostNs = 50'000'000;
      sink->handleFrame(capturedAt(33'333'333));
      sink->handleFrame(capturedAt(50'000'000));
      sink->handleFrame(capturedAt(66'666'667));
    });
    queue.sync([] {});  // the frames go on to the writer in a task of their own
    QCOMPARE(sink->frameCount.load(), qint64(2));
    QCOMPARE(sink->afterStopFrames.load(), qint64(2));
    QCOMPARE(sink->droppedFrames.load(), qint64(0));
    bundle.value()->writer->cancelWriting();
  }

  // The sound is waited for up to the stop; when the stream's last ticks before it brought no
  // frame (a loaded machine skipped them, or the stream stopped before reaching them), the last
  // picture lasts to the stop all the same, its ticks counted as the stream counted them.
  void thePictureReachesTheStopWhenItsLastTicksBroughtNoFrame_data() {
    QTest::addColumn<int>("frames");          // at ticks 0, 1, …
    QTest::addColumn<double>("stopTick");
    QTest::addColumn<double>("pausedFromTick");  // a pause in progress at the stop; < 0: none
    QTest::addColumn<int>("streamLastTick");  // the last tick the stream counted; < 0: the one before the stop
    QTest::addColumn<int>("endTicks");        // where the movie's picture ends
    QTest::addColumn<qint64>("counted");
    QTest::addColumn<qint64>("uncounted");
    QTest::newRow("the last ticks were skipped") << 10 << 20.3 << -1.0 << -1 << 21 << qint64(1) << qint64(0);
    QTest::newRow("the stream stopped before them") << 10 << 20.3 << -1.0 << 9 << 21 << qint64(0) << qint64(11);
    QTest::newRow("every tick brought its frame") << 21 << 20.3 << -1.0 << -1 << 21 << qint64(-1) << qint64(-1);
    QTest::newRow("the stop within the last picture's tick") << 10 << 9.5 << -1.0 << -1 << 10 << qint64(-1) << qint64(-1);
    QTest::newRow("stopped in a pause") << 10 << 20.3 << 14.5 << -1 << 15 << qint64(1) << qint64(0);
  }
  void thePictureReachesTheStopWhenItsLastTicksBroughtNoFrame() {
    QFETCH(int, frames);
    QFETCH(double, stopTick);
    QFETCH(double, pausedFromTick);
    QFETCH(int, streamLastTick);
    QFETCH(int, endTicks);
    QFETCH(qint64, counted);
    QFETCH(qint64, uncounted);
    constexpr int fps = 30;
    constexpr int64_t tick = 1'000'000'000 / fps;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("held.mov"));
    auto bundle = makeWriterBundle(QUrl::fromLocalFile(path), false, 64, 48, fps, VideoCodec::h264, 48000, 3, 256000,
                                   false, false, std::nullopt);
    QVERIFY(bundle);
    SerialQueue queue(QStringLiteral("test.sck.video"));
    std::atomic<int64_t> stopHostNs{0};
    MCPauseTimeline timeline;
    timeline.reset(fps);
    MobilityCoreOptions options;
    options.fps = fps;
    auto sink = std::make_shared<MobilityCoreSCKEngine::VideoSink>(bundle.value(), MediaTime::zero(), 64, 48, &queue,
                                                                   options, std::nullopt, false, &timeline, nullptr,
                                                                   &stopHostNs);
    bundle.value()->startIfNeeded();
    sink->start();
    const auto capturedAt = [](int64_t ns) {
      CaptureFrame frame;
      frame.sample.pixels = PixelBuffer::make(64, 48, PixelBuffer::Format::bgra);
      frame.sample.timings = {SampleTiming{MediaTime::invalid(), MediaTime(ns, MediaTime::kHostTimescale),
                                           MediaTime::invalid()}};
      return frame;
    };
    queue.sync([&] {
      for (int i = 0; i < frames; ++i) sink->handleFrame(capturedAt(i * tick));
    });
    queue.sync([] {});
    if (pausedFromTick >= 0) QVERIFY(timeline.pause(MediaTime(int64_t(pausedFromTick * double(tick)), MediaTime::kHostTimescale)));
    const int64_t stopNs = int64_t(stopTick * double(tick));
    stopHostNs = stopNs;
    const int64_t lastTick = streamLastTick >= 0 ? streamLastTick * tick : (stopNs - 1) / tick * tick;
    queue.sync([&] { sink->holdLastPictureToStop(lastTick); });
    int left = 1;
    for (int i = 0; i < 500 && left > 0; ++i) {
      queue.sync([&] {
        sink->flush();
        left = sink->pendingCount();
      });
      if (left > 0) QTest::qWait(10);
    }
    QCOMPARE(left, 0);
    bundle.value()->markInputsFinished();
    auto done = std::make_shared<QSemaphore>();
    bundle.value()->finishAsync([done] { done->release(); });
    QVERIFY(done->tryAcquire(1, 30000));
    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonObject video = probe.value(QStringLiteral("streams")).toArray().first().toObject();
    const double end = video.value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::abs(end - double(endTicks) / fps) < 0.002,
             qPrintable(QStringLiteral("the picture ends at %1 s, the stop is at %2 s").arg(end).arg(stopTick / fps)));
    const std::optional<HeldEndTick> held = sink->heldEnd();
    QCOMPARE(held.has_value(), counted >= 0);
    if (held) {
      QCOMPARE(held->countedTicks, counted);
      QCOMPARE(held->uncountedTicks, uncounted);
    }
  }

  void targetResolutionRefusesBadRequests_data() {
    QTest::addColumn<MobilityCoreCaptureMode>("mode");
    QTest::addColumn<QString>("error");
    std::vector<quint32> eleven;
    for (quint32 id = 100; id < 111; ++id) eleven.push_back(id);
    std::vector<RegionTarget> six;
    for (int i = 0; i < 6; ++i) six.push_back(RegionTarget(QUuid::createUuid(), 11, QRectF(0, 0, 100, 100)));
    const QUuid same = QUuid::createUuid();
    QTest::newRow("11 windows") << sckWindows(eleven)
                                << "Failed to start screen stream (Multi-window capture supports at most 10 windows).";
    QTest::newRow("no window") << sckWindows({})
                               << "Failed to start screen stream (Multi-window capture requires at least one window).";
    QTest::newRow("repeated window") << sckWindows({105, 105})
                                     << "Failed to start screen stream (Duplicate window IDs in multi-window capture).";
    QTest::newRow("6 regions") << MobilityCoreCaptureMode::regions(six)
                               << "Failed to start screen stream (Multi-region capture supports at most 5 regions).";
    QTest::newRow("repeated region")
        << MobilityCoreCaptureMode::regions({RegionTarget(same, 11, QRectF(0, 0, 100, 100)),
                                             RegionTarget(same, 11, QRectF(5, 5, 300, 100))})
        << "Failed to start screen stream (Duplicate region IDs in multi-region capture).";
    QTest::newRow("region on a missing display") << MobilityCoreCaptureMode::region(QRectF(200, 150, 640, 360), 99)
                                                 << "Display not found for the specified region.";
    QTest::newRow("unknown window") << MobilityCoreCaptureMode::window(999) << "Window not found or no longer available.";
    QTest::newRow("own window too narrow") << MobilityCoreCaptureMode::window(301) << "Window not found or no longer available.";
  }
  void targetResolutionRefusesBadRequests() {
    QFETCH(MobilityCoreCaptureMode, mode);
    QFETCH(QString, error);
    auto engine = sckEngineWithOwnWindows();
    const auto result = engine->resolveCaptureTargets(mode, sckTwoDisplays());
    QVERIFY(!result);
    QCOMPARE(result.failure().description(), error);
    QVERIFY(engine->targetSCWindows.empty());
  }

  void targetResolutionFindsTargets() {
    const ShareableContent content = sckTwoDisplays();
    {
      // Ten windows pass; a shareable window and one of our own make a window and a region.
      auto engine = sckEngineWithOwnWindows();
      LogCapture log;
      QVERIFY(engine->resolveCaptureTargets(sckWindows({100, 300}), content));
      QCOMPARE(engine->targetSCWindows.size(), size_t(1));
      QCOMPARE(engine->targetRegionFallbacks.size(), size_t(1));
      QCOMPARE(engine->targetRegionFallbacks.front().region, QRectF(100, 100, 400, 300));
      QCOMPARE(engine->targetRegionFallbacks.front().display.displayID, 22u);
      QVERIFY(log.hasLine(
          QStringLiteral("✅ MobilityCoreSCK: Multi-window capture configured — IDs: [100, 300] (SCK=1, own-app region=1)")));
      std::vector<quint32> ten;
      for (quint32 id = 100; id < 110; ++id) ten.push_back(id);
      QVERIFY(engine->resolveCaptureTargets(sckWindows(ten), content));
    }
    {
      // A single own window is recorded as the region of its display.
      auto engine = sckEngineWithOwnWindows();
      const auto displays = engine->resolveCaptureTargets(MobilityCoreCaptureMode::window(300), content);
      QVERIFY(displays);
      QCOMPARE(displays.value().size(), 1);
      QCOMPARE(engine->targetRegionDisplayID, std::optional<quint32>(22));
      QCOMPARE(engine->targetRegion, std::optional<QRectF>(QRectF(100, 100, 400, 300)));
    }
    {
      // An unknown main display falls back to the first; all displays come in content order.
      auto engine = sckEngineWithOwnWindows();
      const auto main = engine->resolveCaptureTargets(MobilityCoreCaptureMode::mainDisplay(77), content);
      QVERIFY(main);
      QCOMPARE(main.value().first().displayID, 11u);
      const auto all = engine->resolveCaptureTargets(MobilityCoreCaptureMode::allDisplays(), content);
      QCOMPARE(all.value().size(), 2);
      QVERIFY(!engine->resolveCaptureTargets(MobilityCoreCaptureMode::allDisplays(), ShareableContent()));
    }
  }

  void displayUnderPointerUsesHalfOpenFrames_data() {
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<quint32>("display");  // 0: none
    QTest::newRow("left") << QPointF(10, 10) << 11u;
    QTest::newRow("right display's left edge") << QPointF(1920, 500) << 22u;
    QTest::newRow("right edge of the last screen") << QPointF(3840, 500) << 0u;
    QTest::newRow("bottom edge") << QPointF(100, 1080) << 0u;
  }
  void displayUnderPointerUsesHalfOpenFrames() {
    QFETCH(QPointF, pointer);
    QFETCH(quint32, display);
    auto engine = MobilityCoreSCKEngine::make();
    engine->setEnvironment(sckEnvironment(pointer));
    const auto found = engine->displayUnderPointer(sckTwoDisplays().displays);
    QCOMPARE(found ? found->displayID : 0u, display);
  }

  void displayUnderPointerFallsBackToSize() {
    SCKStartEnvironment env = sckEnvironment(QPointF(2000, 10));
    env.screens[1].displayID.reset();  // no monitor matched this screen
    auto engine = MobilityCoreSCKEngine::make();
    engine->setEnvironment(env);
    LogCapture log;
    const auto found = engine->displayUnderPointer(sckTwoDisplays().displays);
    QVERIFY(found);
    QCOMPARE(found->displayID, 11u);  // the first display of that size
    QVERIFY(log.hasLine(QStringLiteral("🔍 MobilityCoreSCK: Found matching display by size: ID=11")));
  }

  // Ten minutes of what the encoder is set to write (bits per pixel give bits per second, at any
  // frame rate) with a fifth more, never below the floor.
  void requiredFreeSpace_data() {
    QTest::addColumn<qint64>("fps");
    QTest::addColumn<qint64>("bits");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<qint64>("floor");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("medium, 1080p") << qint64(30) << qint64(3) << false << false << qint64(536870912) << qint64(559872000);
    QTest::newRow("the frame rate changes nothing") << qint64(60) << qint64(3) << false << false << qint64(536870912)
                                                    << qint64(559872000);
    QTest::newRow("with the microphone") << qint64(30) << qint64(3) << false << true << qint64(536870912)
                                         << qint64(582912000);
    QTest::newRow("the encoder's lowest rate, under a higher floor")
        << qint64(24) << qint64(1) << false << false << qint64(1073741824) << qint64(1073741824);
    QTest::newRow("Active Display at High: one movie, the largest display")
        << qint64(60) << qint64(4) << true << true << qint64(536870912) << qint64(2046700800);
  }
  void requiredFreeSpace() {
    QFETCH(qint64, fps);
    QFETCH(qint64, bits);
    QFETCH(bool, active);
    QFETCH(bool, microphone);
    QFETCH(qint64, floor);
    QFETCH(qint64, bytes);
    MobilityCoreOptions options;
    options.fps = fps;
    options.bitRatePerPixel = bits;
    options.captureMicrophone = microphone;
    options.preflightRequiredFreeBytes = floor;
    QCOMPARE(MobilityCoreSCKEngine::requiredFreeBytes(options, active, 2940, 1912, 2), bytes);
  }

  // On real volumes: Active Display at High starts with 10 GB free; 50 MB is refused.
  void activeDisplayPreflightOnARealVolume_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("starts");
    QTest::newRow("10 GB") << qint64(10) * 1000 * 1000 * 1000 << true;
    QTest::newRow("50 MB") << qint64(50) * 1000 * 1000 << false;
  }
  void activeDisplayPreflightOnARealVolume() {
    QFETCH(qint64, size);
    QFETCH(bool, starts);
    QTemporaryDir dir;
    TmpfsMount volume(dir.filePath(QStringLiteral("volume")), size);
    if (!volume.isMounted()) QSKIP(qPrintable(volume.error()));
    MobilityCoreSCKEngine::Hooks hooks;
    hooks.fetchContent = [](QString*) { return std::optional<ShareableContent>(sckTwoDisplays()); };
    auto engine = MobilityCoreSCKEngine::make(hooks);
    engine->setEnvironment(sckEnvironment());
    engine->options.outputDirectory = QUrl::fromLocalFile(volume.folder());
    engine->options.captureMicrophone = false;
    engine->options.bitRatePerPixel = 4;  // High
    engine->options.fps = 60;
    const auto failure = engine->preflight(MobilityCoreCaptureMode::activeDisplay());
    QVERIFY2(bool(failure) != starts, qPrintable(failure ? failure->description() : QStringLiteral("started")));
    if (failure) QVERIFY(failure->description().startsWith(QStringLiteral("Not enough disk space")));
  }

  void preflightRefusals() {
    QTemporaryDir dir;
    auto engine = MobilityCoreSCKEngine::make();
    engine->setEnvironment(sckEnvironment());
    engine->options.captureMicrophone = false;
    engine->options.outputDirectory = QUrl::fromLocalFile(dir.path());
    QVERIFY(!engine->preflight(MobilityCoreCaptureMode::currentDisplay()));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral(".quillora_preflight_test"))));

    engine->options.preflightRequiredFreeBytes = qint64(1) << 60;
    auto failure = engine->preflight(MobilityCoreCaptureMode::currentDisplay());
    QVERIFY(failure);
    QVERIFY(failure->description().startsWith(QStringLiteral("Not enough disk space (need 1048576 TiB, have ")));
    engine->options.preflightRequiredFreeBytes = 536870912;

    SCKStartEnvironment pressed = sckEnvironment();
    pressed.memoryPressure = SystemMemoryPressure::emergency;
    engine->setEnvironment(pressed);
    LogCapture log;
    failure = engine->preflight(MobilityCoreCaptureMode::currentDisplay());
    QVERIFY(failure);
    QCOMPARE(failure->description(), QStringLiteral("Failed to start screen stream (Recording refused: memory pressure is too high.)."));
    QVERIFY(log.hasLine(QStringLiteral("❌ MobilityCore Preflight: Recording refused: memory pressure is too high.")));

    engine->setEnvironment(sckEnvironment());
    // A folder that cannot be made or written (tests may run as root, who writes anywhere).
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    engine->options.outputDirectory = QUrl::fromLocalFile(dir.filePath(QStringLiteral("a-file/recordings")));
    failure = engine->preflight(MobilityCoreCaptureMode::currentDisplay());
    QVERIFY(failure);
    QCOMPARE(failure->description(), QStringLiteral("Output directory not writeable."));
  }

  void microphoneBuffersWaitBoundedForTheFirstPipeline() {
    auto engine = MobilityCoreSCKEngine::make();
    LogCapture log;
    engine->audioQueue().sync([&] {
      for (int i = 0; i < 40; ++i)
        engine->handleMicrophoneSample(
            AudioSampleBuffer(std::vector<float>(960, 0.1f), 2, 48000, MediaTime::hostNow()));
    });
    int pending = 0;
    engine->audioQueue().sync([&] { pending = engine->pendingAudioBufferCount(); });
    QCOMPARE(pending, MobilityCoreSCKEngine::maxPendingAudioBuffers);
    QCOMPARE(log.count(QStringLiteral("⚠️ MobilityCoreSCKEngine: Audio buffer limit reached, dropped oldest buffer")), 8);
  }

  void outputFileNames() {
    const QDateTime at(QDate(2026, 12, 15), QTime(5, 30, 0), Qt::UTC);
    QCOMPARE(sckOutputFileName(QStringLiteral("Quillora_window_1234"), at, MobilityCoreContainer::mp4),
             QStringLiteral("Quillora_window_1234_2026-12-15T05-30-00Z.mp4"));
    QCOMPARE(sckOutputFileName(QStringLiteral("Quillora_M-2_22"), at, MobilityCoreContainer::mov),
             QStringLiteral("Quillora_M-2_22_2026-12-15T05-30-00Z.mov"));
  }
};

QUILLORA_TEST_MAIN(MobilityCoreSCKEngineTest)
#include "test_mobility_core_sck_engine.moc"
