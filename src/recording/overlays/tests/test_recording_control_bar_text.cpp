#include "platform/testing/test_registry.h"

#include "recording/overlays/recording_control_bar_text.h"

#include <QTest>

using RecordingControlBarText::targetLabel;

class RecordingControlBarTextTest : public QObject {
  Q_OBJECT

 private slots:
  void labels_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QString>("label");
    QTest::newRow("main, sc") << "main" << "sc" << false << "MobilityCore: Main Display";
    QTest::newRow("main, cameracore") << "main" << "cameracore" << false << "MobilityCore: Main Display";
    QTest::newRow("main, appcore") << "main" << "appcore" << false << "AppCore: Main Display";
    QTest::newRow("current, appcore") << "current" << "appcore" << false << "AppCore: Focus Display";
    QTest::newRow("window") << "window" << "appcore" << false << "Window Recording";
    QTest::newRow("multiWindow") << "multiWindow" << "sc" << false << "Multi-Window Recording";
    QTest::newRow("all, appcore") << "all" << "appcore" << false << "MobilityCore: All Displays";
    QTest::newRow("webRecording") << "webRecording" << "sc" << false << "Recording";
    QTest::newRow("region") << "region" << "sc" << false << "";
    QTest::newRow("preview of a region target") << "region" << "sc" << true << "Sample";
  }
  void labels() {
    QFETCH(QString, target);
    QFETCH(QString, engine);
    QFETCH(bool, preview);
    QFETCH(QString, label);
    QCOMPARE(targetLabel(target, engine, preview), label);
  }

  void activeDisplaySuffixes() {
    QCOMPARE(targetLabel("active", "sc", false), QStringLiteral("MobilityCore: Active Display"));
    QCOMPARE(targetLabel("active", "sc", false, QStringLiteral("Display 2"), QStringLiteral("Memory Critical")),
             QStringLiteral("MobilityCore: Active Display \u00B7 Display 2 (Memory Critical)"));
  }

  void durations_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("paused");
    QTest::newRow("start") << 0.0 << "00:00" << "0:00";
    QTest::newRow("4 min 7 s") << 247.5 << "04:07" << "4:07";
    QTest::newRow("59:59.9") << 3599.9 << "59:59" << "59:59";
    QTest::newRow("one hour") << 3600.0 << "1:00:00" << "1:00:00";
    QTest::newRow("ten hours") << 36000.0 << "10:00:00" << "10:00:00";
    QTest::newRow("negative") << -3.0 << "00:00" << "0:00";
  }
  void durations() {
    QFETCH(double, seconds);
    QFETCH(QString, bar);
    QFETCH(QString, paused);
    QCOMPARE(RecordingControlBarText::formattedDuration(seconds), bar);
    QCOMPARE(RecordingControlBarText::pausedDuration(seconds), paused);
  }

  void microphoneFollowsTheEngine() {
    QCOMPARE(RecordingControlBarText::microphoneState("sc", true, false), std::optional<bool>(true));
    QCOMPARE(RecordingControlBarText::microphoneState("appcore", true, false), std::optional<bool>(false));
    QCOMPARE(RecordingControlBarText::microphoneState("cameracore", true, true), std::optional<bool>());
  }

  void clockLeavesPausesOut() {
    RecordingControlBarClock clock;
    QCOMPARE(clock.elapsedSeconds(5000), 0.0);
    clock.start(1000);
    QCOMPARE(clock.elapsedSeconds(11000), 10.0);
    clock.handleEngineStateChange(MobilityCoreState::paused, 11000);
    clock.handleEngineStateChange(MobilityCoreState::paused, 12000);  // a pause already running
    QCOMPARE(clock.elapsedSeconds(41000), 10.0);                      // stands still while paused
    clock.handleEngineStateChange(MobilityCoreState::recording, 41000);
    QCOMPARE(clock.elapsedSeconds(46000), 15.0);  // continues from where it stopped
  }
};

QUILLORA_TEST_MAIN(RecordingControlBarTextTest)
#include "test_recording_control_bar_text.moc"
