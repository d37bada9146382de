#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "recording/manager/tests/fixtures/recording_manager_rig.h"
#include "recording/manager/tests/fixtures/fake_web_recording_windows.h"

#include <QTest>

namespace {

struct WebTabsRig : RecordingManagerRig {
  QList<std::shared_ptr<FakeWebRecordingTabCoordinator>> coordinators;
  int stateChanges = 0;

  WebTabsRig() {
    settings->setRecordingTarget(QStringLiteral("webRecording"));
    settings->setWebRecordingNetworkEnabled(true);
    env.makeWebRecordingTabCoordinator = [this] {
      coordinators << std::make_shared<FakeWebRecordingTabCoordinator>();
      return coordinators.last();
    };
    reinstall();
    center.addObserver(QStringLiteral("WebRecordingStateChanged"), [this](const Notification&) { ++stateChanges; });
  }
};

}  // namespace

class RecordingManagerWebTabsTest : public QObject {
  Q_OBJECT
 private slots:
  // A screen recording asked for (another target's hot key) while a tab's file is being saved
  // waits for that save; however the save ends, the start is run then or dropped with a notice,
  // never kept to fire at some later, unrelated stop.
  void aStartDuringATabsSaveIsRunOrDroppedWhenTheSaveEnds_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("notice");
    QTest::newRow("the tab's file is saved") << QStringLiteral("saved") << true << QString();
    QTest::newRow("the tab left no file") << QStringLiteral("no file") << true << QString();
    QTest::newRow("the state is reset") << QStringLiteral("reset") << false
                                        << QStringLiteral("New Recording Not Started | The recording state was reset.");
  }
  void aStartDuringATabsSaveIsRunOrDroppedWhenTheSaveEnds() {
    QFETCH(QString, ending);
    QFETCH(bool, starts);
    QFETCH(QString, notice);
    WebTabsRig rig;
    FakeWebRecordingHost window;
    rig.manager->registerWebRecordingWindowController(window);
    const QUuid tab = window.addTab();
    rig.manager->beginWebRecordingForTab(tab, true, &window);
    std::shared_ptr<FakeWebRecordingTabCoordinator> coordinator = rig.coordinators.first();
    if (ending != QLatin1String("no file")) coordinator->outputs[tab] = rig.file(QStringLiteral("tab.mp4"), 4096);
    coordinator->holdStops = true;
    rig.manager->stopWebRecordingForTab(tab, &window);
    QVERIFY(rig.manager->isStopInProgress());
    rig.settings->setRecordingTarget(QStringLiteral("main"));
    rig.manager->startEngineRecording();
    QVERIFY(rig.manager->hasStartWaitingForStop());
    rig.notifications.clear();
    if (ending == QLatin1String("reset")) rig.manager->resetRecordingState();
    coordinator->heldStops.takeFirst()();
    rig.scheduler.runPending();
    QVERIFY(!rig.manager->hasStartWaitingForStop());
    QCOMPARE(rig.engine.starts.size(), starts ? 1 : 0);
    if (!notice.isEmpty()) QVERIFY2(rig.notifications.contains(notice), qPrintable(rig.notifications.join(QLatin1Char('\n'))));
    if (starts) {
      rig.answerStart();
      rig.manager->stopRecording();
      rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("screen.mov"), 4096)});
    }
    // A later recording of the user's own starts once and stops for good.
    rig.manager->startEngineRecording();
    rig.scheduler.runPending();
    QCOMPARE(rig.engine.starts.size(), 1);
    rig.answerStart();
    rig.manager->stopRecording();
    rig.answerStop(QList<QUrl>{rig.file(QStringLiteral("mine.mov"), 4096)});
    rig.scheduler.runPending();
    QVERIFY(rig.engine.starts.isEmpty());
    QVERIFY(!rig.manager->isRecording());
  }

  // A tab's Record during a quit is answered with the reason and reaches no tab engine.
  void aTabsStartDuringAQuitIsRefused() {
    WebTabsRig rig;
    FakeWebRecordingHost window;
    rig.manager->registerWebRecordingWindowController(window);
    const QUuid tab = window.addTab();
    rig.manager->refuseStartsForQuit(QStringLiteral("Quillora is quitting."));
    std::optional<QString> answer;
    rig.manager->beginWebRecordingForTab(tab, true, &window, [&](const std::optional<QString>& message) { answer = message; });
    QCOMPARE(answer, std::optional<QString>(QStringLiteral("Quillora is quitting.")));
    QVERIFY(rig.coordinators.isEmpty());
    QVERIFY(!rig.manager->hasWebRecordingTabInProgress());
  }

  void oneRunCoversTheTabsUntilTheLastStops() {
    WebTabsRig rig;
    FakeWebRecordingHost window;
    rig.manager->registerWebRecordingWindowController(window);
    const QUuid first = window.addTab();
    const QUuid second = window.addTab(QStringLiteral("New Tab"), QUrl("https://news.example.com/a"));
    rig.manager->beginWebRecordingForTab(first, true, &window);
    rig.manager->beginWebRecordingForTab(second, false, &window);
    QVERIFY(rig.manager->isRecording());
    QCOMPARE(rig.coordinators.size(), 1);  // one per window, never per tab
    QCOMPARE(rig.coordinators[0]->titles, (QStringList{"Example", "news.example.com"}));
    QCOMPARE(window.model.recordingState(first), TabRecordingState::recording);
    QCOMPARE(rig.run.count("begin webRecording: Web recording started"), 1);

    auto coordinator = rig.coordinators[0];
    coordinator->outputs[first] = rig.file("first.mp4", 4096);
    coordinator->outputs[second] = rig.file("second.mp4", 2047);
    QList<std::optional<QString>> messages;
    rig.manager->stopWebRecordingForTab(first, &window, [&](const std::optional<QString>& m) { messages << m; });
    QCOMPARE(rig.notifications, QStringList{"Recording Saved | Saved recording to Videos"});
    QVERIFY(rig.manager->isRecording());
    QVERIFY(rig.manager->isCaptureRunOpen());
    QVERIFY(!rig.run.last().startsWith("end:"));
    QVERIFY(messages.isEmpty());  // a usable file calls no completion

    // The last tab's file is too small: not saved, and the run closes.
    rig.manager->stopWebRecordingForTab(second, &window, [&](const std::optional<QString>& m) { messages << m; });
    QCOMPARE(rig.notifications.last(), QStringLiteral("Recording Not Saved | Recording was not saved (file missing)."));
    QCOMPARE(messages, (QList<std::optional<QString>>{QStringLiteral("Recording was not saved (file missing).")}));
    QCOMPARE(rig.run.last(), QStringLiteral("end: Verify failed"));
    QCOMPARE(rig.history, QStringList{coordinator->outputs[first].toLocalFile()});
    QVERIFY(!rig.manager->isRecording());
  }

  void twoSavedTabsCloseTheRunAsSaved() {
    WebTabsRig rig;
    FakeWebRecordingHost window;
    const QUuid a = window.addTab();
    const QUuid b = window.addTab();
    rig.manager->beginWebRecordingForTab(a, true, &window);
    rig.manager->beginWebRecordingForTab(b, true, &window);
    rig.coordinators[0]->outputs[a] = rig.file("a.mp4", 4096);
    rig.coordinators[0]->outputs[b] = rig.file("b.mp4", 4096);
    rig.manager->stopWebRecordingForTab(a, &window);
    rig.manager->stopWebRecordingForTab(b, &window);
    QCOMPARE(rig.run.last(), QStringLiteral("end: Web recording saved"));
    QCOMPARE(rig.run.count("end: Web recording saved"), 1);
    QCOMPARE(rig.notifications.size(), 2);
  }

  void theEleventhTabIsRefusedWithTheLimitMessage() {
    WebTabsRig rig;
    FakeWebRecordingHost window;
    for (int i = 0; i < 10; ++i) rig.manager->beginWebRecordingForTab(window.addTab(), false, &window);
    const QUuid eleventh = window.addTab();
    window.model.setTabRecordingState(eleventh, TabRecordingState::starting);
    QStringList messages;
    rig.manager->beginWebRecordingForTab(eleventh, false, &window,
                                         [&](const std::optional<QString>& m) { messages << m.value_or("none"); });
    QCOMPARE(messages, QStringList{"You can record up to 10 tabs at once in this window. Stop one recording to start another."});
    QCOMPARE(window.model.recordingState(eleventh), TabRecordingState::idle);
    QVERIFY(rig.run.contains("failed: Web recording tab failed to start: " + messages.first()));
    QVERIFY(rig.manager->isCaptureRunOpen());  // the ten others still record
  }

  void refusalsNameTheirReasonAndChangeNothing_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("no host") << "noHost" << "Recording Browser window is unavailable.";
    QTest::newRow("engine") << "appcore" << "Web Recording requires the MobilityCore engine.";
    QTest::newRow("target") << "main" << "Select the Web Recording target before recording.";
    QTest::newRow("network") << "offline" << "Enable Web Recording network access in Settings.";
    QTest::newRow("tab closed") << "closed" << "The recording tab is no longer available.";
  }
  void refusalsNameTheirReasonAndChangeNothing() {
    QFETCH(QString, situation);
    QFETCH(QString, message);
    WebTabsRig rig;
    FakeWebRecordingHost window;
    QUuid tab = window.addTab();
    if (situation == "appcore") rig.settings->setRecordingEngine("appcore");
    if (situation == "main") rig.settings->setRecordingTarget("main");
    if (situation == "offline") {
      // Switching networking off moves the target away; a stored target may still say otherwise.
      rig.settings->setWebRecordingNetworkEnabled(false);
      rig.settings->setRecordingTarget("webRecording");
    }
    if (situation == "closed") tab = QUuid::createUuid();
    QStringList messages;
    rig.manager->beginWebRecordingForTab(tab, false, situation == "noHost" ? nullptr : &window,
                                         [&](const std::optional<QString>& m) { messages << m.value_or("none"); });
    QCOMPARE(messages, QStringList{message});
    QVERIFY(rig.coordinators.isEmpty());
    QVERIFY(rig.run.isEmpty());
  }

  void pausingEveryTabPausesTheWebRecording() {
    WebTabsRig rig;
    FakeWebRecordingHost window;
    const QUuid a = window.addTab();
    const QUuid b = window.addTab();
    rig.manager->beginWebRecordingForTab(a, false, &window);
    rig.manager->beginWebRecordingForTab(b, false, &window);
    const int before = rig.stateChanges;
    rig.manager->pauseWebRecordingForTab(a, &window);
    QVERIFY(!rig.manager->isWebRecordingPaused());
    rig.manager->pauseWebRecordingForTab(b, &window);
    QVERIFY(rig.manager->isWebRecordingPaused());
    QCOMPARE(rig.stateChanges - before, 2);
    QCOMPARE(window.model.recordingState(b), TabRecordingState::paused);
    rig.manager->resumeWebRecordingForTab(a, &window);
    QVERIFY(!rig.manager->isWebRecordingPaused());
  }

  void theStopCommandStopsTheSelectedTabOfTheFrontmostStandaloneWindow() {
    WebTabsRig rig;
    FakeWebRecordingHost tabbed;
    FakeWebRecordingHost standalone;
    rig.manager->registerWebRecordingWindowController(tabbed);
    rig.manager->registerStandaloneWebRecordingWindowController(standalone);
    const QUuid tabbedTab = tabbed.addTab();
    const QUuid standaloneTab = standalone.addTab();
    rig.manager->beginWebRecordingForTab(tabbedTab, false, &tabbed);
    rig.manager->beginWebRecordingForTab(standaloneTab, false, &standalone);
    QCOMPARE(rig.manager->frontmostWebRecordingHost(), &standalone);
    rig.manager->stopRecording();
    QCOMPARE(standalone.model.recordingState(standaloneTab), TabRecordingState::idle);
    QCOMPARE(tabbed.model.recordingState(tabbedTab), TabRecordingState::recording);

    // The selected tab does not record: nothing stops.
    const QUuid idleTab = tabbed.addTab();
    rig.manager->stopWebRecordingFromShortcut(&tabbed);
    QCOMPARE(tabbed.model.recordingState(tabbedTab), TabRecordingState::recording);
    Q_UNUSED(idleTab);

    // Unregistering removes the window's coordinator; an unknown window announces nothing.
    FakeWebRecordingHost stranger;
    int changes = 0;
    connect(rig.manager.get(), &RecordingManager::stateChanged, [&] { ++changes; });
    rig.manager->unregisterWebRecordingWindowController(stranger);
    QCOMPARE(changes, 0);
    rig.manager->registerWebRecordingWindowController(tabbed);  // already listed
    QCOMPARE(rig.manager->webRecordingWindowControllers().size(), 1);
  }
};

QUILLORA_TEST_MAIN(RecordingManagerWebTabsTest)
#include "test_recording_manager_web_tabs.moc"
