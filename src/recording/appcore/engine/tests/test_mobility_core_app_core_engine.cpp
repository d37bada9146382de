#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/tmpfs_mount.h"
#include "recording/appcore/engine/mobility_core_app_core_engine.h"
#include "recording/appcore/engine/mobility_core_app_core_engine_backend.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"
#include "recording/engine/core/tests/fixtures/recording_delegate_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(MobilityCoreCaptureMode)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const ShareableDisplay kEngineLeft{11, QStringLiteral("M-1"), QRect(0, 0, 1920, 1080), true};
const ShareableDisplay kEngineRight{12, QStringLiteral("M-2"), QRect(1920, 0, 1920, 1080), false};

ShareableContent engineContent() {
  ShareableWindow window;
  window.windowID = 5;
  window.frame = QRectF(100, 100, 640, 480);
  return ShareableContent{{kEngineLeft, kEngineRight}, {window}, {}};
}

// The engine with a made-up desktop: two displays, one window, the pointer on the right display
// and a volume with `capacity` bytes free.
MobilityCoreAppCoreEngine::Hooks engineHooks(std::optional<qint64> capacity = qint64(1) << 50) {
  MobilityCoreAppCoreEngine::Hooks hooks;
  hooks.fetchContent = [](QString*) { return std::optional<ShareableContent>(engineContent()); };
  hooks.availableCapacity = [capacity] { return capacity; };
  hooks.windowOwnerPID = [](quint32) { return std::optional<qint32>(); };
  return hooks;
}

SCKStartEnvironment engineEnvironment() {
  SCKStartEnvironment env;
  ScreenDescription left;
  left.displayID = 11;
  left.frame = QRectF(0, 0, 1920, 1080);
  left.name = QStringLiteral("M-1");
  ScreenDescription right = left;
  right.displayID = 12;
  right.frame = QRectF(1920, 0, 1920, 1080);
  right.name = QStringLiteral("M-2");
  env.screens = {left, right};
  env.pointer = QPointF(2500, 300);
  return env;
}

}  // namespace

class MobilityCoreAppCoreEngineTest : public QObject {
  Q_OBJECT

 private slots:
  // Through the facade as the application starts it: the refusal reaches the delegate, nothing
  // is left running, no file is left behind and the capture lock is free again.
  void theFacadeReportsTheRefusalAndReleasesEverything_data() {
    QTest::addColumn<MobilityCoreCaptureMode>("mode");
    QTest::addColumn<qint64>("fps");
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<QString>("text");
    const qint64 plenty = qint64(1) << 50;
    QTest::newRow("region") << MobilityCoreCaptureMode::region(QRectF(0, 0, 300, 200), 11) << qint64(60) << plenty
                            << QStringLiteral("Unknown error: AppCore doesn't support region recording - use MobilityCore");
    QTest::newRow("windows") << MobilityCoreCaptureMode::windows({1, 2}) << qint64(60) << plenty
                             << QStringLiteral("Unknown error: AppCore doesn't support multi-window recording - use MobilityCore");
    QTest::newRow("regions") << MobilityCoreCaptureMode::regions({}) << qint64(60) << plenty
                             << QStringLiteral("Unknown error: AppCore doesn't support multi-region recording - use MobilityCore");
    QTest::newRow("web") << MobilityCoreCaptureMode::webRecording(QUuid::createUuid()) << qint64(60) << plenty
                         << QStringLiteral("Unknown error: AppCore doesn't support web recording mode");
    QTest::newRow("window with full system audio")
        << MobilityCoreCaptureMode::window(5) << qint64(60) << plenty
        << QStringLiteral("Unknown error: Window recording is only available with Per-App Audio");
    QTest::newRow("window that is gone") << MobilityCoreCaptureMode::window(6) << qint64(60) << plenty
                                         << QStringLiteral("Window not found or no longer available.");
    QTest::newRow("500 MB free at 60 fps")
        << MobilityCoreCaptureMode::mainDisplay(12) << qint64(60) << qint64(500000000)
        << QStringLiteral("Not enough disk space (need 534 MiB, have 477 MiB).");
    QTest::newRow("fps 121") << MobilityCoreCaptureMode::mainDisplay(12) << qint64(121) << plenty
                             << QStringLiteral("Failed to initialize writer (Invalid FPS: 121).");
  }
  void theFacadeReportsTheRefusalAndReleasesEverything() {
    QFETCH(MobilityCoreCaptureMode, mode);
    QFETCH(qint64, fps);
    QFETCH(qint64, capacity);
    QFETCH(QString, text);
    TestEnvironment::IsolatedHome home;
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    const QString folder = home.filePath(QStringLiteral("out"));
    RecordingDelegateLog delegate;
    MobilityCoreCaptureEngine facade(Scheduler::main(), [capacity](MobilityCoreCaptureEngine::Kind) {
      return std::make_unique<MobilityCoreAppCoreEngineBackend>(engineHooks(capacity), engineEnvironment);
    });
    facade.setDelegate(&delegate);
    facade.options().useAppCoreEngine = true;
    facade.options().captureMicrophone = false;
    facade.options().fps = fps;
    facade.options().outputDirectory = QUrl::fromLocalFile(folder);
    AppCoreRecordingSessionAudioState fullSystem;
    facade.setAppCoreSessionAudioState(fullSystem);
    bool done = false;
    facade.start(mode, [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(delegate.failures(), QStringList{QStringLiteral("fail:") + text});
    QCOMPARE(facade.state(), MobilityCoreState::idle);
    QVERIFY(!facade.currentKind());
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    MobilityCoreExclusiveLock fresh(facade.options().exclusiveLockName);
    QVERIFY(fresh.tryLock());
  }

  void thePreflightChecksTheFolderAndTheSpace_data() {
    QTest::addColumn<bool>("audioOnly");
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<std::optional<qint64>>("capacity");
    QTest::addColumn<QString>("error");
    QTest::newRow("a file where the folder should be") << false << true << std::optional<qint64>(qint64(1) << 50)
                                                       << QStringLiteral("Output directory not writeable.");
    QTest::newRow("the volume says nothing") << false << false << std::optional<qint64>()
                                             << QStringLiteral("Not enough disk space (need 534 MiB, have 0 bytes).");
    QTest::newRow("audio only needs its own ten minutes") << true << false << std::optional<qint64>(600000000) << QString();
    QTest::newRow("audio only below the minimum") << true << false << std::optional<qint64>(500000000)
                                                  << QStringLiteral("Not enough disk space (need 512 MiB, have 477 MiB).");
  }
  void thePreflightChecksTheFolderAndTheSpace() {
    QFETCH(bool, audioOnly);
    QFETCH(bool, folderIsAFile);
    QFETCH(std::optional<qint64>, capacity);
    QFETCH(QString, error);
    TestEnvironment::IsolatedHome home;
    const QString folder = home.filePath(QStringLiteral("out"));
    if (folderIsAFile) {
      QFile file(folder);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto engine = MobilityCoreAppCoreEngine::make(engineHooks(capacity));
    engine->options.outputDirectory = QUrl::fromLocalFile(folder);
    engine->options.captureMicrophone = false;
    engine->options.audioOnly = audioOnly;
    const auto failure = engine->preflight();
    QCOMPARE(failure ? failure->description() : QString(), error);
    if (!folderIsAFile) QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral(".quillora_preflight_test"))));
  }

  // On real volumes: a medium 1080p30 recording with the applications' sound and the microphone
  // starts with 2 GB free; 50 MB is refused.
  void preflightOnARealVolume_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("starts");
    QTest::newRow("2 GB") << qint64(2) * 1000 * 1000 * 1000 << true;
    QTest::newRow("50 MB") << qint64(50) * 1000 * 1000 << false;
  }
  void preflightOnARealVolume() {
    QFETCH(qint64, size);
    QFETCH(bool, starts);
    QTemporaryDir dir;
    TmpfsMount volume(dir.filePath(QStringLiteral("volume")), size);
    if (!volume.isMounted()) QSKIP(qPrintable(volume.error()));
    MobilityCoreAppCoreEngine::Hooks hooks = engineHooks();
    hooks.availableCapacity = nullptr;  // the volume's own answer
    auto engine = MobilityCoreAppCoreEngine::make(hooks);
    engine->options.outputDirectory = QUrl::fromLocalFile(volume.folder());
    engine->options.bitRatePerPixel = 3;  // medium
    engine->options.fps = 30;
    engine->options.enableSystemAudioCapture = true;
    engine->options.captureMicrophone = false;  // asking for it would ask the sound server
    const auto failure = engine->preflight();
    QVERIFY2(bool(failure) != starts, qPrintable(failure ? failure->description() : QStringLiteral("started")));
    if (failure) QVERIFY(failure->description().startsWith(QStringLiteral("Not enough disk space")));
  }

  void targetsResolveToDisplays_data() {
    QTest::addColumn<MobilityCoreCaptureMode>("mode");
    QTest::addColumn<QList<quint32>>("displays");
    QTest::addColumn<int>("warnings");
    QTest::newRow("main display") << MobilityCoreCaptureMode::mainDisplay(12) << QList<quint32>{12} << 0;
    QTest::newRow("main display not connected") << MobilityCoreCaptureMode::mainDisplay(99) << QList<quint32>{11} << 0;
    QTest::newRow("current display") << MobilityCoreCaptureMode::currentDisplay() << QList<quint32>{12} << 0;
    QTest::newRow("active display") << MobilityCoreCaptureMode::activeDisplay() << QList<quint32>{12} << 1;
    QTest::newRow("all displays") << MobilityCoreCaptureMode::allDisplays() << QList<quint32>{11, 12} << 0;
    QTest::newRow("window") << MobilityCoreCaptureMode::window(5) << QList<quint32>{} << 0;
  }
  void targetsResolveToDisplays() {
    QFETCH(MobilityCoreCaptureMode, mode);
    QFETCH(QList<quint32>, displays);
    QFETCH(int, warnings);
    auto engine = MobilityCoreAppCoreEngine::make(engineHooks());
    engine->setEnvironment(engineEnvironment());
    LogCapture log;
    auto resolved = engine->resolveCaptureTargets(mode, engineContent());
    QVERIFY(resolved);
    QList<quint32> ids;
    for (const ShareableDisplay& d : resolved.value()) ids << d.displayID;
    QCOMPARE(ids, displays);
    QCOMPARE(log.count(QStringLiteral("⚠️ AppCore: Active display mode not supported")), warnings);
    QCOMPARE(engine->targetSCWindow.has_value(), std::holds_alternative<MobilityCoreCaptureMode::Window>(mode.value));
  }

  void onlyThePrimaryDisplayCarriesTheAudioOfAllDisplays() {
    auto engine = MobilityCoreAppCoreEngine::make(engineHooks());
    engine->options.enableSystemAudioCapture = true;
    engine->options.captureMicrophone = true;
    QVERIFY(engine->displayCarriesAudio(11));  // the mode is the current display until a start
    engine->options.allDisplaysPrimaryDisplayID = 11;
    QVERIFY(engine->displayCarriesAudio(12));
  }

  // Microphone buffers that come before any pipeline wait, at most 32 of them, the newest kept.
  void earlyMicrophoneBuffersWaitInABoundedList() {
    auto engine = MobilityCoreAppCoreEngine::make(engineHooks());
    LogCapture log;
    const MediaTime anchor = MediaTime::hostNow();
    engine->audioQueue().sync([&] {
      for (int i = 0; i < 33; ++i) {
        const AudioSampleBuffer buffer(std::vector<float>(2048, 0.1f), 2, 48000, anchor + MediaTime(i * 1024, 48000));
        engine->handleMicrophoneSample(buffer, anchor);
      }
    });
    int pending = 0;
    engine->audioQueue().sync([&] { pending = engine->pendingMicBufferCount(); });
    QCOMPARE(pending, 32);
    QCOMPARE(log.count(QStringLiteral("⚠️ AppCore: Mic buffer limit reached, dropped oldest buffer")), 1);
    QVERIFY(!engine->pause());  // not recording
    QVERIFY(!engine->resume());
  }
};

QUILLORA_TEST_MAIN(MobilityCoreAppCoreEngineTest)
#include "test_mobility_core_app_core_engine.moc"
