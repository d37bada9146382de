#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/pip_camera_feed.h"
#include "recording/manager/recording_engine_adapter.h"
#include "settings/store/app_settings.h"

#include <QTest>
#include <memory>
#include <variant>

namespace {

// Private settings, one primary display (id 11) and a chosen recommended frame rate.
struct AdapterRig {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  int recommendedFPS = 60;
  std::optional<quint32> primary = 11;

  AdapterRig() {
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    settings->setRecordingEngine(QStringLiteral("sc"));
  }
  RecordingEngineAdapter::Context context() {
    return {settings.get(), [this] { return primary; }, [this] { return recommendedFPS; }};
  }
  static RecordingStartPlan plan(const QString& mode, const QString& quality = QStringLiteral("high")) {
    RecordingStartPlan p;
    p.mode = mode;
    p.quality = quality;
    return p;
  }
};

QString adapterModeName(const EngineResult<MobilityCoreCaptureMode>& result) {
  if (!result) return QStringLiteral("failed: ") + result.failure().description();
  return std::visit(
      [](const auto& m) -> QString {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::MainDisplay>) return QStringLiteral("main %1").arg(m.displayID);
        else if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::Window>) return QStringLiteral("window %1").arg(m.windowID);
        else if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::Windows>) return QStringLiteral("windows %1").arg(m.windowIDs.size());
        else if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::Region>) return QStringLiteral("region %1").arg(m.displayID);
        else if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::Regions>) return QStringLiteral("regions %1").arg(m.targets.size());
        else if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::CurrentDisplay>) return QStringLiteral("current");
        else if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::ActiveDisplay>) return QStringLiteral("active");
        else if constexpr (std::is_same_v<M, MobilityCoreCaptureMode::AllDisplays>) return QStringLiteral("all");
        else return QStringLiteral("web");
      },
      result.value().value);
}

// A camera feed that has seen some switch-offs; installed for its test only.
struct SwitchedOffFeed final : PipCameraFeed {
  quint64 count = 0;
  void setUp(const MobilityCoreOptions&, const QString&) override {}
  void stop() override {}
  bool isDeliveringFrames() const override { return false; }
  std::optional<PixelBuffer> latestFrame() const override { return std::nullopt; }
  quint64 switchOffs() const override { return count; }
};

}  // namespace

class TestRecordingEngineAdapter : public QObject {
  Q_OBJECT
 private slots:
  void qualityProfileAndFrameRate_data() {
    QTest::addColumn<QString>("quality");
    QTest::addColumn<int>("recommended");
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("bitRate");
    QTest::addColumn<bool>("warned");
    QTest::newRow("high, written loosely") << "  HIGH\n" << 120 << 60 << 4 << false;
    QTest::newRow("ultra caps at 30") << "ultra" << 120 << 30 << 5 << false;
    QTest::newRow("low") << "low" << 60 << 24 << 2 << false;
    QTest::newRow("empty is medium") << "" << 60 << 30 << 3 << true;
    QTest::newRow("at least 1 fps") << "high" << 0 << 1 << 4 << false;
  }
  void qualityProfileAndFrameRate() {
    QFETCH(QString, quality);
    QFETCH(int, recommended);
    QFETCH(int, fps);
    QFETCH(int, bitRate);
    QFETCH(bool, warned);
    LogCapture log;
    AdapterRig rig;
    rig.recommendedFPS = recommended;
    for (const QString& engine : {QStringLiteral("sc"), QStringLiteral("appcore")}) {
      rig.settings->setRecordingEngine(engine);
      std::unique_ptr<RecordingEngineAdapter> adapter;
      if (engine == QLatin1String("sc")) adapter = std::make_unique<MobilityCoreRecordingAdapter>(rig.context());
      else adapter = std::make_unique<AppCoreRecordingAdapter>(rig.context());
      const MobilityCoreOptions options = adapter->makeOptions(AdapterRig::plan("main", quality), {});
      QCOMPARE(int(options.fps), fps);
      QCOMPARE(int(options.bitRatePerPixel), bitRate);
    }
    QCOMPARE(log.contains("⚠️ Quillora MobilityCore: Invalid quality '" + quality + "', defaulting to medium"), warned);
  }

  void formatCameraAndMicrophoneSlots() {
    LogCapture log;
    AdapterRig rig;
    MobilityCoreRecordingAdapter adapter(rig.context());
    rig.settings->setRecordingFormat(QStringLiteral("mp4_h265"));
    rig.settings->setCameraEnabled(true);
    rig.settings->setRecordMicrophone(true);
    MobilityCoreOptions options = adapter.makeOptions(AdapterRig::plan("all"), {});
    QCOMPARE(options.container, MobilityCoreContainer::mp4);
    QCOMPARE(options.codec, VideoCodec::hevc);
    QVERIFY(options.enableCamera && options.allowHeadlessCameraInjection);
    rig.settings->setRecordingFormat(QStringLiteral("mov_h264"));
    RecordingPendingTargets pending;
    pending.multiWindowIDs = {4, 5, 6};
    for (int slot : {0, 4}) {
      pending.micSlot = slot;
      options = adapter.makeOptions(AdapterRig::plan("multiWindow"), pending);
      QVERIFY(!options.multiWindowMicWindowID);
      QCOMPARE(adapterModeName(adapter.resolveCaptureMode(AdapterRig::plan("multiWindow"), pending)), QStringLiteral("windows 3"));
    }
    QVERIFY(!log.contains("mic on slot"));
    pending.micSlot = 2;
    options = adapter.makeOptions(AdapterRig::plan("multiWindow"), pending);
    QCOMPARE(options.multiWindowMicWindowID, std::optional<quint32>(5));
    QCOMPARE(options.container, MobilityCoreContainer::mov);
    QVERIFY(!options.enableCamera);  // a selection target never asks for the camera
    QVERIFY(!options.allowHeadlessCameraInjection);
  }

  // The switch and the feed's count of switch-offs are read together, so that a switch-off before
  // the recording reaches the camera keeps it off (the feed decides).
  void bothEnginesNoteTheSwitchOffsWithTheSwitch() {
    AdapterRig rig;
    rig.settings->setCameraEnabled(true);
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.settings->setAppCoreCameraEnabled(true);
    SwitchedOffFeed feed;
    feed.count = 7;
    PipCameraFeed* const before = PipCameraFeed::installed();
    PipCameraFeed::install(&feed);
    const MobilityCoreOptions screen = MobilityCoreRecordingAdapter(rig.context()).makeOptions(AdapterRig::plan("main"), {});
    const MobilityCoreOptions appCore = AppCoreRecordingAdapter(rig.context()).makeOptions(AdapterRig::plan("main"), {});
    PipCameraFeed::install(before);
    QVERIFY(screen.allowHeadlessCameraInjection && appCore.allowHeadlessCameraInjection);
    QCOMPARE(screen.cameraSwitchOffsSeen, std::optional<quint64>(7));
    QCOMPARE(appCore.cameraSwitchOffsSeen, std::optional<quint64>(7));
  }

  void captureModes_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<QString>("mode");
    QTest::newRow("sc main") << "sc" << "main" << false << "main 11";
    QTest::newRow("sc current picked") << "sc" << "current" << true << "main 5";
    QTest::newRow("sc current unpicked") << "sc" << "current" << false << "main 11";
    QTest::newRow("sc active") << "sc" << "active" << false << "active";
    QTest::newRow("sc all") << "sc" << "all" << false << "all";
    QTest::newRow("sc window") << "sc" << "window" << true << "window 42";
    QTest::newRow("sc window without id") << "sc" << "window" << false
                                          << "failed: No window was chosen for this window recording.";
    QTest::newRow("sc region without one") << "sc" << "region" << false
                                           << "failed: No region was chosen for this region recording.";
    QTest::newRow("sc regions") << "sc" << "multiRegion" << true << "regions 2";
    QTest::newRow("sc tab missing") << "sc" << "webRecording" << false
                                    << "failed: No browser tab was chosen for this web recording.";
    QTest::newRow("sc unknown") << "sc" << "xyz" << false << "current";
    QTest::newRow("appcore all") << "appcore" << "all" << false << "current";
    QTest::newRow("appcore regions") << "appcore" << "multiRegion" << true << "current";
    QTest::newRow("appcore window, full audio") << "appcore" << "window" << true
                                                << "failed: AppCore window capture requires Per-App Audio. Switch audio "
                                                   "mode in Recording settings or choose a display target.";
  }
  void captureModes() {
    QFETCH(QString, engine);
    QFETCH(QString, target);
    QFETCH(bool, picked);
    QFETCH(QString, mode);
    AdapterRig rig;
    RecordingPendingTargets pending;
    if (picked) {
      pending.selectedDisplayID = 5;
      pending.windowID = 42;
      pending.multiRegions = {RegionTarget(QUuid::createUuid(), 1, QRectF(0, 0, 10, 10)),
                              RegionTarget(QUuid::createUuid(), 2, QRectF(0, 0, 10, 10))};
    }
    std::unique_ptr<RecordingEngineAdapter> adapter;
    if (engine == QLatin1String("sc")) adapter = std::make_unique<MobilityCoreRecordingAdapter>(rig.context());
    else adapter = std::make_unique<AppCoreRecordingAdapter>(rig.context());
    QCOMPARE(adapterModeName(adapter->resolveCaptureMode(AdapterRig::plan(target), pending)), mode);
  }

  void emptyTargetIsRestoredAndAppCoreWritesItBack() {
    AdapterRig rig;
    rig.settings->setRecordingTarget(QStringLiteral("main"));
    MobilityCoreRecordingAdapter sc(rig.context());
    rig.settings->setLastMobilityCoreRecordingTarget(QString());
    QCOMPARE(sc.resolvedTarget(AdapterRig::plan("")), QStringLiteral("current"));
    rig.settings->setLastMobilityCoreRecordingTarget(QStringLiteral("all"));
    QCOMPARE(sc.resolvedTarget(AdapterRig::plan("")), QStringLiteral("all"));
    QCOMPARE(rig.settings->recordingTarget(), QStringLiteral("main"));
    AppCoreRecordingAdapter appCore(rig.context());
    QCOMPARE(appCore.resolvedTarget(AdapterRig::plan("active")), QStringLiteral("current"));
  }

  void appCoreAudioOnlyRecordsTheMicrophoneOnly() {
    AdapterRig rig;
    rig.settings->setRecordingEngine(QStringLiteral("appcore"));
    rig.settings->setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    rig.settings->setAppCoreMicrophoneEnabled(false);
    rig.settings->setAppCoreCameraEnabled(true);
    rig.settings->setCameraFPS(QStringLiteral("fast"));
    const MobilityCoreOptions options = AppCoreRecordingAdapter(rig.context()).makeOptions(AdapterRig::plan("main"), {});
    QVERIFY(options.audioOnly && options.captureMicrophone);
    QVERIFY(!options.enableCamera && !options.enableSystemAudioCapture && !options.allowHeadlessCameraInjection);
    QCOMPARE(int(options.cameraFPS), 30);
  }
};

QUILLORA_TEST_MAIN(TestRecordingEngineAdapter)
#include "test_recording_engine_adapter.moc"
