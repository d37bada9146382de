#include "platform/testing/test_registry.h"
#include "hardware/hardware_detector.h"
#include "hardware/game_mode_detector.h"
#include "hardware/hardware_encoding_optimizer.h"
#include "platform/foundation/notification_center.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

HardwareFacts facts(const QString& brand, int cores, double gib) {
  return {brand, cores, quint64(gib * 1024 * 1024 * 1024)};
}

void writeText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

class TestHardwareEncoding : public QObject {
  Q_OBJECT

 private slots:
  void settingsByGeneration_data() {
    QTest::addColumn<QString>("brand");
    QTest::addColumn<int>("cores");
    QTest::addColumn<double>("gib");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("bitRate");
    QTest::addColumn<bool>("throttling");
    QTest::newRow("m1 8 GiB") << "Apple M1" << 8 << 8.0 << 30 << qint64(9000000) << true;
    QTest::newRow("m2 16 GiB") << "Apple M2" << 8 << 16.0 << 60 << qint64(9000000) << true;
    QTest::newRow("m3") << "Apple M3" << 8 << 16.0 << 60 << qint64(13000000) << true;
    QTest::newRow("unknown") << "" << 8 << 16.0 << 60 << qint64(13000000) << true;
    QTest::newRow("pro") << "Apple M3 Pro" << 11 << 18.0 << 60 << qint64(15000000) << false;
    QTest::newRow("intel") << "Intel(R) Core(TM) i7" << 8 << 16.0 << 60 << qint64(12000000) << true;
  }
  void settingsByGeneration() {
    QFETCH(QString, brand);
    QFETCH(int, cores);
    QFETCH(double, gib);
    QFETCH(int, fps);
    QFETCH(qint64, bitRate);
    QFETCH(bool, throttling);
    AppleSiliconDetector detector([&] { return facts(brand, cores, gib); });
    NotificationCenter center;
    TestScheduler scheduler;
    HardwareEncodingOptimizer optimizer(detector, [] { return ThermalState::nominal; }, center, scheduler);
    const auto recommended = optimizer.recommendedEncoderSettings();
    QCOMPARE(recommended.codec, QStringLiteral("h264"));
    QCOMPARE(recommended.frameRate, fps);
    QCOMPARE(recommended.bitRate, bitRate);
    QCOMPARE(optimizer.optimizedSettings().thermalThrottlingEnabled, throttling);
  }

  void thermalStateLowersTheFrameRate() {
    AppleSiliconDetector detector([] { return facts("Apple M2", 8, 16); });
    NotificationCenter center;
    int announcements = 0;
    center.addObserver(QStringLiteral("ThermalStateChanged"), [&](const Notification&) { ++announcements; });
    TestScheduler scheduler;
    LogCapture log;
    ThermalState state = ThermalState::nominal;
    HardwareEncodingOptimizer optimizer(detector, [&] { return state; }, center, scheduler);
    QVERIFY(log.hasLine(QStringLiteral("🌡️ Thermal monitoring started (current: nominal)")));
    QVERIFY(log.hasLine(QStringLiteral("   Settings: Codec: h264, FPS: 60, BitRate: 0.9x, Thermal: ON")));

    const std::pair<ThermalState, int> table[] = {
        {ThermalState::fair, 48}, {ThermalState::serious, 36}, {ThermalState::critical, 30}};
    int expectedAnnouncements = 0;
    for (const auto& [next, fps] : table) {
      state = next;
      scheduler.advance(HardwareEncodingOptimizer::kThermalPollMs);
      QCOMPARE(announcements, ++expectedAnnouncements);
      const auto recommended = optimizer.recommendedEncoderSettings();
      QCOMPARE(recommended.frameRate, fps);
      QCOMPARE(recommended.bitRate, qint64(9000000));
    }
    QVERIFY(log.hasLine(QStringLiteral("🌡️ Thermal throttling: 60fps → 30fps (state: critical)")));
    scheduler.advance(HardwareEncodingOptimizer::kThermalPollMs);  // no change, no announcement
    QCOMPARE(announcements, expectedAnnouncements);
  }

  void proChipsIgnoreHeat() {
    AppleSiliconDetector detector([] { return facts("Apple M3 Max", 14, 36); });
    NotificationCenter center;
    int announcements = 0;
    center.addObserver(QStringLiteral("ThermalStateChanged"), [&](const Notification&) { ++announcements; });
    TestScheduler scheduler;
    LogCapture log;
    ThermalState state = ThermalState::nominal;
    HardwareEncodingOptimizer optimizer(detector, [&] { return state; }, center, scheduler);
    state = ThermalState::critical;
    scheduler.advance(HardwareEncodingOptimizer::kThermalPollMs);
    QVERIFY(log.hasLine(QStringLiteral("🌡️ Thermal state changed: critical")));
    QCOMPARE(announcements, 0);
    QCOMPARE(optimizer.recommendedEncoderSettings().frameRate, 60);
  }

  void thermalZonesOnLinux() {
    QTemporaryDir root;
    QCOMPARE(LinuxThermal::readState(root.path()), ThermalState::nominal);  // no zones
    writeText(root.filePath("thermal_zone0/temp"), "50000\n");
    writeText(root.filePath("thermal_zone0/trip_point_0_type"), "passive\n");
    writeText(root.filePath("thermal_zone0/trip_point_0_temp"), "80000\n");
    writeText(root.filePath("thermal_zone0/trip_point_1_type"), "critical\n");
    writeText(root.filePath("thermal_zone0/trip_point_1_temp"), "100000\n");
    writeText(root.filePath("thermal_zone1/temp"), "99000\n");  // no trip points
    QCOMPARE(LinuxThermal::readState(root.path()), ThermalState::nominal);
    writeText(root.filePath("thermal_zone0/temp"), "85000\n");
    QCOMPARE(LinuxThermal::readState(root.path()), ThermalState::fair);
    writeText(root.filePath("thermal_zone0/temp"), "100000\n");
    QCOMPARE(LinuxThermal::readState(root.path()), ThermalState::critical);
  }

  void gamesOnLinux() {
    // A desktop entry in the Game category, or a process Steam started for a game.
    QHash<QString, QStringList> categories{{"org.example.Racer", {"Game", "RacingGame"}},
                                           {"org.example.Puzzle", {"ArcadeGame"}},
                                           {"org.example.GameDevKit", {"Development", "IDE"}},
                                           {"org.gimp.GIMP", {"Graphics"}}};
    QHash<qint64, QStringList> environments{{101, {"PATH", "SteamAppId"}}, {102, {"SteamGameId"}}, {103, {"PATH"}}};
    GameModeDetector detector(
        [] {
          return QList<GameModeDetector::RunningApplication>{
              {"steam_app_570", "Dota 2", 101}, {"steam_proton", "", 102}, {"org.gimp.GIMP", "GIMP", 103}};
        },
        [&](const QString& id) { return categories.value(id); }, [&](qint64 pid) { return environments.value(pid); });
    LogCapture log;
    QVERIFY(detector.isGame("org.example.Racer"));
    QVERIFY(log.hasLine(QStringLiteral("🎮 GameModeDetector: game detected by its desktop entry: org.example.Racer")));
    QVERIFY(detector.isGame("org.example.Puzzle"));
    QVERIFY(detector.isGame("steam_app_570"));
    QVERIFY(log.hasLine(QStringLiteral("🎮 GameModeDetector: Steam game detected: steam_app_570")));
    QVERIFY(detector.isGame("steam_proton"));
    QVERIFY(!detector.isGame("org.example.GameDevKit"));
    QVERIFY(!detector.isGame("org.gimp.GIMP"));
    QVERIFY(!detector.isGame("not.running"));
    QVERIFY(!detector.isGame(""));
  }

  void gameDetection() {
    LogCapture log;
    GameModeDetector detector([] {
      return QList<GameModeDetector::RunningApplication>{{"org.gimp.GIMP", "GNU Image Manipulation Program"},
                                                         {"com.example.Nameless", ""}};
    });
    QVERIFY(detector.isGame("com.apple.arcade."));
    QVERIFY(detector.isGame("com.apple.arcade.sneaky-pasta"));
    QVERIFY(log.hasLine(QStringLiteral("🎮 GameModeDetector: Apple Arcade game detected: com.apple.arcade.sneaky-pasta")));
    log.clear();
    QVERIFY(!detector.isGame("com.apple.arcade"));
    QVERIFY(!detector.isGame("org.com.apple.arcade.x"));
    QVERIFY(log.lines().isEmpty());

    QCOMPARE(detector.displayName("org.gimp.GIMP"), QStringLiteral("GNU Image Manipulation Program"));
    QCOMPARE(detector.displayName("com.example.Nameless"), QStringLiteral("com.example.Nameless"));
    QCOMPARE(detector.displayName("not.running"), QStringLiteral("not.running"));
  }
};

QUILLORA_TEST_MAIN(TestHardwareEncoding)
#include "test_hardware_encoding.moc"
