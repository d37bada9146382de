#include "platform/testing/test_registry.h"
#include "fixtures/toolkit_fixture.h"
#include "tools/floating_toolkit/floating_toolbar_model.h"

#include <QTest>

using Item = FloatingToolbarModel::Item;

class FloatingToolbarModelTest : public QObject {
  Q_OBJECT
 private slots:
  void rowFollowsSettings_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<Item>>("expected");
    const QList<Item> head{Item::screenshotMenu, Item::recordButton, Item::divider, Item::engineMenu};
    QTest::newRow("options off") << "" << (head + QList<Item>{Item::targetMenu, Item::divider, Item::guideButton, Item::settingsButton});
    QTest::newRow("Settings Sections on: third divider")
        << "sections"
        << (head + QList<Item>{Item::targetMenu, Item::divider, Item::divider, Item::guideButton, Item::settingsButton,
                               Item::settingsSectionsButton});
    QTest::newRow("cameracore: no target menu")
        << "cameracore" << (head + QList<Item>{Item::divider, Item::guideButton, Item::settingsButton});
    QTest::newRow("tools hub needs both settings")
        << "toolsHub"
        << (head + QList<Item>{Item::targetMenu, Item::divider, Item::divider, Item::guideButton, Item::settingsButton,
                               Item::toolsHubButton});
    QTest::newRow("archive and collapse")
        << "archive+collapse"
        << (head + QList<Item>{Item::targetMenu, Item::divider, Item::archiveButton, Item::divider, Item::guideButton,
                               Item::settingsButton, Item::collapseButton});
    QTest::newRow("AppCore audio only: the label")
        << "audioOnly" << (head + QList<Item>{Item::audioOnlyLabel, Item::divider, Item::guideButton, Item::settingsButton});
  }
  void rowFollowsSettings() {
    QFETCH(QString, change);
    QFETCH(QList<Item>, expected);
    ToolkitFixture f;
    f.turnOptionsOff();
    if (change == "sections") f.settings.setShowSettingsPopoutLauncherInFloatingToolkit(true);
    if (change == "cameracore") f.settings.setRecordingEngine(QStringLiteral("cameracore"));
    if (change == "toolsHub") {
      f.settings.setShowQuilloraToolsLauncherInFloatingToolkit(true);
      QVERIFY(!FloatingToolbarModel::items(f.settings).contains(Item::toolsHubButton));
      f.settings.setQuilloraToolsLauncherEnabled(true);
    }
    if (change == "archive+collapse") {
      f.settings.setShowFloatingToolkitArchiverButton(true);
      f.settings.setFloatingToolkitCollapsibleModeEnabled(true);
    }
    if (change == "audioOnly") {
      f.settings.setRecordingEngine(QStringLiteral("appcore"));
      f.settings.setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    }
    QCOMPARE(FloatingToolbarModel::items(f.settings), expected);
  }

  void screenshotMenu() {
    ToolkitFixture f;
    f.settings.setDisplayMode(QStringLiteral("multi"));
    f.settings.setWebCaptureNetworkEnabled(true);
    f.settings.setAllowScreenshotsDuringRecording(false);
    QList<FloatingToolbarModel::ScreenshotItem> items = FloatingToolbarModel::screenshotItems(f.settings, true);
    QCOMPARE(items.size(), 7);
    for (int i = 0; i < 6; ++i) QVERIFY(!items.at(i).enabled);
    QCOMPARE(items.last().title, QStringLiteral("Web Capture"));
    QVERIFY(items.last().enabled && items.last().dividerBefore);
    QVERIFY(FloatingToolbarModel::isScreenshotBlocked(f.settings, true));
    QVERIFY(!FloatingToolbarModel::isScreenshotBlocked(f.settings, false));

    f.settings.setDisplayMode(QStringLiteral("single"));
    f.settings.setWebCaptureNetworkEnabled(false);
    items = FloatingToolbarModel::screenshotItems(f.settings, false);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.last().actionID, QStringLiteral("screenshot_multi_window"));
    QVERIFY(items.last().enabled);
  }

  void engineNames() {
    QCOMPARE(FloatingToolbarModel::engineDisplayName(QStringLiteral("sc")), QStringLiteral("MobilityCore"));
    QCOMPARE(FloatingToolbarModel::engineDisplayName(QStringLiteral("cameracore")), QStringLiteral("CameraCore"));
    QCOMPARE(FloatingToolbarModel::engineDisplayName(QStringLiteral("xyz")), QStringLiteral("xyz"));
  }

  void targetLabelAndCorrection() {
    ToolkitFixture f;
    f.settings.setDisplayMode(QStringLiteral("multi"));
    f.settings.setRecordingTarget(QStringLiteral("multiRegion"));
    QCOMPARE(f.settings.recordingTarget(), QStringLiteral("multiRegion"));
    QCOMPARE(FloatingToolbarModel::currentTargetLabel(f.settings), QStringLiteral("Multiple Regions"));
    QCOMPARE(FloatingToolbarModel::targetAccessibilityLabel(f.settings), QStringLiteral("Recording target: Multiple Regions"));
    // The engine's own rules may already correct the target; the toolbar's correction then has
    // nothing to do, and otherwise stores the first allowed target.
    f.settings.setRecordingEngine(QStringLiteral("appcore"));
    FloatingToolbarModel::ensureRecordingTargetAllowed(f.settings);
    QCOMPARE(f.settings.recordingTarget(), QStringLiteral("main"));
    QVERIFY(FloatingToolbarModel::allowedTargets(f.settings).first().first == QStringLiteral("main"));
  }

  void recordButton_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("start") << "screen" << false << "Start recording" << QStringList{"startScreenRecording"};
    QTest::newRow("stop") << "screen" << true << "Stop recording" << QStringList{"stopRecording"};
    QTest::newRow("web, network off: a plain start")
        << "webOff" << false << "Start recording" << QStringList{"startScreenRecording"};
    QTest::newRow("web, no browser open") << "web" << false << "Open Recording Browser" << QStringList{"openWebRecording"};
    QTest::newRow("web, browser open")
        << "web+window" << false << "Open Recording Browser"
        << QStringList{"bringWebRecordingWindowForward", "postOwnWindowsVisibilityChanged"};
    QTest::newRow("web, recording: the frontmost window stops")
        << "web+window+front" << true << "Stop recording" << QStringList{"stopFrontmostWebRecording"};
    // No frontmost recording window (the browser minimised or closed): the recording still stops.
    QTest::newRow("web, recording, no frontmost window")
        << "web" << true << "Stop recording" << QStringList{"stopRecording"};
    QTest::newRow("audio only") << "audioOnly" << false << "Open Capture Window" << QStringList{"showAudioOnlyWindow"};
    QTest::newRow("audio only, recording") << "audioOnly" << true << "Stop recording" << QStringList{"stopRecording"};
  }
  void recordButton() {
    QFETCH(QString, situation);
    QFETCH(bool, recording);
    QFETCH(QString, label);
    QFETCH(QStringList, calls);
    ToolkitFixture f;
    f.recording = recording;
    if (situation.startsWith("web")) {
      f.settings.setDisplayMode(QStringLiteral("multi"));
      f.settings.setWebRecordingNetworkEnabled(situation != "webOff");
      f.settings.setRecordingTarget(QStringLiteral("webRecording"));
      if (situation == "webOff") f.settings.setRecordingTarget(QStringLiteral("webRecording"));
    }
    if (situation.contains("window")) f.webRecordingWindows = 1;
    if (situation.contains("front")) f.hasFrontmostWebRecording = true;
    if (situation == "audioOnly") {
      f.settings.setRecordingEngine(QStringLiteral("appcore"));
      f.settings.setAppCoreCaptureShape(QStringLiteral("audioOnly"));
    }
    QCOMPARE(FloatingToolbarModel::recordAccessibilityLabel(f.settings, recording), label);
    FloatingToolbarModel::performRecordAction(f.settings, f.doors);
    QCOMPARE(f.calls, calls);
  }

  void webCaptureItem() {
    ToolkitFixture f;
    FloatingToolbarModel::performWebCapture(f.doors);
    QCOMPARE(f.calls, QStringList{"openWebCapture"});
    f.calls.clear();
    f.webCaptureWindows = 2;
    FloatingToolbarModel::performWebCapture(f.doors);
    QCOMPARE(f.calls, (QStringList{"bringWebCaptureWindowForward", "postOwnWindowsVisibilityChanged"}));
  }
};

QUILLORA_TEST_MAIN(FloatingToolbarModelTest)
#include "test_floating_toolbar_model.moc"
