#include "platform/testing/test_registry.h"

#include "app/shortcuts/quillora_actions_bus_service.h"
#include "app/shortcuts/quillora_app_intents.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QtTest>

namespace {

struct IntentsRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  QStringList calls;
  QuilloraAppIntents::Targets targets;
  bool magnifier = true;

  IntentsRig() {
    targets.executeAction = [this](const QString& action) { calls << action; };
    targets.activateApplication = [this] { calls << "activate"; };
    targets.openArchive = [this] { calls << "archive"; };
    targets.magnifierAvailable = [this] { return magnifier; };
    targets.showMagnifierControls = [this] { calls << "magnifierControls"; };
  }
};

}  // namespace

class QuilloraAppIntentsTest : public QObject {
  Q_OBJECT

 private slots:
  void screenshotModesFollowTheDisplayMode_data() {
    QTest::addColumn<QString>("displayMode");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("action");  // empty: refused
    QTest::newRow("default mode") << "multi" << "" << "screenshot_fullscreen";
    QTest::newRow("single: selection") << "single" << "selection" << "screenshot_selection";
    QTest::newRow("single: multi-window") << "single" << "multiWindow" << "screenshot_multi_window";
    QTest::newRow("single: focus display") << "single" << "currentDisplay" << "";
    QTest::newRow("single: all displays") << "single" << "allDisplays" << "";
    QTest::newRow("multi: focus display") << "multi" << "currentDisplay" << "screenshot_current_display";
    QTest::newRow("multi: all displays") << "multi" << "allDisplays" << "capture_all_displays";
  }
  void screenshotModesFollowTheDisplayMode() {
    QFETCH(QString, displayMode);
    QFETCH(QString, mode);
    QFETCH(QString, action);
    IntentsRig rig;
    rig.settings.setDisplayMode(displayMode);
    QuilloraActionsBusService service(rig.settings, rig.targets);
    LogCapture log;
    service.TakeScreenshot(mode);
    QCOMPARE(rig.calls, action.isEmpty() ? QStringList{} : QStringList{action});
    if (action.isEmpty())
      QVERIFY(log.hasLine(QStringLiteral("🚫 QuilloraScreenshotIntent: mode %1 unavailable for display mode single").arg(mode)));
  }

  void unknownValuesDoNothing() {
    IntentsRig rig;
    QuilloraActionsBusService service(rig.settings, rig.targets);
    const QString engine = rig.settings.recordingEngine();
    service.TakeScreenshot(QStringLiteral("Full"));
    service.SetRecordingEngine(QStringLiteral("quicktime"));
    service.SetRecordingTarget(QStringLiteral("webRecording"));
    QVERIFY(rig.calls.isEmpty());
    QCOMPARE(rig.settings.recordingEngine(), engine);
  }

  void theTargetMustBeAllowedNow() {
    IntentsRig rig;
    rig.settings.setDisplayMode(QStringLiteral("single"));
    rig.settings.setRecordingEngine(QStringLiteral("appcore"));
    QVERIFY(!rig.settings.allowedTargetsForSettings().contains(QStringLiteral("window")));
    const QString before = rig.settings.recordingTarget();
    QuilloraActionsBusService service(rig.settings, rig.targets);
    LogCapture log;
    service.SetRecordingTarget(QStringLiteral("window"));
    QCOMPARE(rig.settings.recordingTarget(), before);
    QVERIFY(log.hasLine(QStringLiteral("🚫 QuilloraSetTargetIntent: target window unavailable (engine=appcore, displayMode=single)")));

    rig.settings.setRecordingEngine(QStringLiteral("sc"));
    rig.settings.setDisplayMode(QStringLiteral("multi"));
    service.SetRecordingTarget(QStringLiteral("region"));
    QCOMPARE(rig.settings.recordingTarget(), QStringLiteral("region"));
  }

  // The launcher's shortcuts: each name reaches its action; the magnifier ones only where the
  // magnifier is hosted; the archive brings Quillora forward first.
  void launchActionsReachTheirCommands() {
    IntentsRig rig;
    QuilloraActionsBusService service(rig.settings, rig.targets);
    for (const auto& action : QuilloraAppIntents::launchActions()) service.perform(action);
    QCOMPARE(rig.calls, (QStringList{"screenshot_fullscreen", "recording_toggle", "activate", "archive",
                                     "magnifierControls", "toggle_magnifier", "magnifier_toggle_freeze"}));
    rig.calls.clear();
    rig.magnifier = false;
    service.perform(*QuilloraAppIntents::launchAction(QStringLiteral("toggle-magnifier")));
    service.perform(*QuilloraAppIntents::launchAction(QStringLiteral("open-magnifier-controls")));
    QVERIFY(rig.calls.isEmpty());
    QVERIFY(!QuilloraAppIntents::launchAction(QStringLiteral("rm-rf")));

    // A hot-key action by its launcher name runs as its hot key would; the bus method takes only
    // the dispatcher's identifiers.
    service.perform(*QuilloraAppIntents::launchAction(QStringLiteral("show-magnifier-controls")));
    service.RunHotkeyAction(QStringLiteral("screenshot_selection"));
    service.RunHotkeyAction(QStringLiteral("screenshot-selection"));
    service.RunHotkeyAction(QStringLiteral("rm -rf"));
    QCOMPARE(rig.calls, (QStringList{"show_magnifier_controls", "screenshot_selection"}));
  }
};

QUILLORA_TEST_MAIN(QuilloraAppIntentsTest)
#include "test_quillora_app_intents.moc"
