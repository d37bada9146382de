#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "fixtures/toolkit_fixture.h"
#include "tools/floating_toolkit/views/floating_toolbar_content.h"
#include "tools/floating_toolkit/views/floating_toolkit_button.h"

#include <QMenu>
#include <QTest>

using Item = FloatingToolbarModel::Item;

namespace {

QStringList menuTitles(const QMenu* menu) {
  QStringList titles;
  for (QAction* action : menu->actions()) titles << (action->isSeparator() ? QStringLiteral("—") : action->text());
  return titles;
}

QAction* menuAction(const QMenu* menu, const QString& title) {
  for (QAction* action : menu->actions())
    if (action->text() == title) return action;
  return nullptr;
}

}  // namespace

class FloatingToolbarContentTest : public QObject {
  Q_OBJECT
 private slots:
  void recordButtonFollowsTheRecordingState() {
    ToolkitFixture f;
    f.turnOptionsOff();
    FloatingToolbarContent bar(f.settings, f.doors, f.scheduler);
    f.scheduler.runPending();
    FloatingToolkitButton* record = bar.control(Item::recordButton);
    QCOMPARE(record->accessibleName(), QStringLiteral("Start recording"));
    QCOMPARE(record->caption(), QStringLiteral("Record"));
    QVERIFY(!record->hasRecordingDot());
    QTest::mouseClick(record, Qt::LeftButton);
    QCOMPARE(f.calls, QStringList{"startScreenRecording"});

    f.recording = true;
    bar.recordingStateChanged();
    f.scheduler.runPending();
    record = bar.control(Item::recordButton);
    QCOMPARE(record->accessibleName(), QStringLiteral("Stop recording"));
    QCOMPARE(record->caption(), QStringLiteral("Stop"));
    QCOMPARE(record->symbol(), QStringLiteral("stop.circle.fill"));
    QVERIFY(record->hasRecordingDot());
  }

  // The web-recording target with its networking off starts like any other start.
  void webTargetWithoutNetworkStartsARecording() {
    ToolkitFixture f;
    f.settings.setDisplayMode(QStringLiteral("multi"));
    f.settings.setWebRecordingNetworkEnabled(true);
    f.settings.setRecordingTarget(QStringLiteral("webRecording"));
    f.settings.setWebRecordingNetworkEnabled(false);
    FloatingToolbarContent bar(f.settings, f.doors, f.scheduler);
    f.scheduler.runPending();
    QTest::mouseClick(bar.control(Item::recordButton), Qt::LeftButton);
    QCOMPARE(f.calls, QStringList{"startScreenRecording"});
  }

  void blockedScreenshotsDimTheMenu() {
    ToolkitFixture f;
    f.settings.setDisplayMode(QStringLiteral("multi"));
    f.settings.setAllowScreenshotsDuringRecording(false);
    f.settings.setWebCaptureNetworkEnabled(true);
    f.recording = true;
    FloatingToolbarContent bar(f.settings, f.doors, f.scheduler);
    FloatingToolkitButton* shot = bar.control(Item::screenshotMenu);
    QCOMPARE(shot->contentOpacity(), 0.4);
    QCOMPARE(shot->accessibleName(), QStringLiteral("Screenshot options"));
    int disabled = 0;
    for (QAction* action : shot->menu()->actions())
      if (!action->isSeparator() && !action->isEnabled()) ++disabled;
    QCOMPARE(disabled, 6);
    QAction* web = menuAction(shot->menu(), QStringLiteral("Web Capture"));
    QVERIFY(web && web->isEnabled());
    web->trigger();
    QVERIFY(f.calls.isEmpty());  // on a later turn, once the menu has closed
    f.scheduler.runPending();
    QCOMPARE(f.calls, QStringList{"openWebCapture"});
  }

  void engineAndTargetMenusWriteTheSettings() {
    ToolkitFixture f;
    f.settings.setDisplayMode(QStringLiteral("multi"));
    f.settings.setRecordingEngine(QStringLiteral("xyz"));
    FloatingToolbarContent bar(f.settings, f.doors, f.scheduler);
    f.scheduler.runPending();
    FloatingToolkitButton* engine = bar.control(Item::engineMenu);
    if (f.settings.recordingEngine() == QStringLiteral("xyz")) QCOMPARE(engine->caption(), QStringLiteral("xyz"));
    QCOMPARE(menuTitles(engine->menu()), (QStringList{"MobilityCore", "AppCore", "CameraCore"}));

    menuAction(engine->menu(), QStringLiteral("MobilityCore"))->trigger();
    f.scheduler.runPending();
    QCOMPARE(f.settings.recordingEngine(), QStringLiteral("sc"));
    FloatingToolkitButton* target = bar.control(Item::targetMenu);
    menuAction(target->menu(), QStringLiteral("Multiple Regions"))->trigger();
    f.scheduler.runPending();
    QCOMPARE(f.settings.recordingTarget(), QStringLiteral("multiRegion"));
    QCOMPARE(bar.control(Item::targetMenu)->accessibleName(), QStringLiteral("Recording target: Multiple Regions"));

    menuAction(bar.control(Item::engineMenu)->menu(), QStringLiteral("CameraCore"))->trigger();
    f.scheduler.runPending();
    f.scheduler.runPending();
    QVERIFY(!bar.shownItems().contains(Item::targetMenu));
  }

  void buttonsOpenTheirWindowsOnALaterTurn() {
    ToolkitFixture f;
    f.turnOptionsOff();
    f.settings.setShowFloatingToolkitAppearanceButton(true);
    f.settings.setQuilloraToolsLauncherEnabled(true);
    f.settings.setShowQuilloraToolsLauncherInFloatingToolkit(true);
    f.settings.setFloatingToolkitCollapsibleModeEnabled(true);
    FloatingToolbarContent bar(f.settings, f.doors, f.scheduler);
    f.scheduler.runPending();
    QTest::mouseClick(bar.control(Item::appearanceButton), Qt::LeftButton);
    QTest::mouseClick(bar.control(Item::settingsButton), Qt::LeftButton);
    QTest::mouseClick(bar.control(Item::toolsHubButton), Qt::LeftButton);
    QVERIFY(f.calls.isEmpty());
    QTest::mouseClick(bar.control(Item::guideButton), Qt::LeftButton);  // at once
    QCOMPARE(f.calls.size(), 1);
    f.scheduler.runPending();
    QCOMPARE(f.calls, (QStringList{QStringLiteral("openGuideWindow:%1").arg(int(GuideWindowID::toolkitComponents)),
                                   QStringLiteral("openSettingsWindowOnTab:%1").arg(int(SettingsTab::appearance)),
                                   "executeAction:show_settings", "showToolsLauncher"}));
    QTest::mouseClick(bar.control(Item::collapseButton), Qt::LeftButton);
    QVERIFY(f.settings.floatingToolkitCollapsed());
  }

  void emptyDoorsAreReportedNotWired() {
    ToolkitFixture f;
    f.doors = FloatingToolkitDoors();
    FloatingToolbarContent bar(f.settings, f.doors, f.scheduler);
    LogCapture log;
    QTest::mouseClick(bar.control(Item::recordButton), Qt::LeftButton);
    QVERIFY(log.hasLine(QStringLiteral("🧰 FloatingToolkit: startScreenRecording not wired")));
  }
};

QUILLORA_TEST_MAIN(FloatingToolbarContentTest)
#include "test_floating_toolbar_content.moc"
