// The tab recordings of one window over real capture engines and plain coloured views: the
// shared pump, the capture lock, the limit of ten, finalising engines and bad input.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "recording/engine/core/mobility_core_exclusive_lock.h"
#include "fixtures/web_recording_engine_rig.h"
#include "web/recording/web_recording_tab_capture_coordinator.h"

#include <QDir>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace webrecordingtest;

namespace {

// A window of small coloured tabs and its coordinator, whose engines write into the home's
// Movies folder.
struct CoordinatorRig {
  EngineRig engines{QSize(64, 36)};
  std::vector<std::unique_ptr<QWidget>> views;
  WebRecordingTabCaptureCoordinator coordinator;
  std::optional<qint64> freeBytes = qint64(1) << 40;

  CoordinatorRig() {
    QDir().mkpath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    coordinator.setCaptureSessionProvider(&engines.tabs);
    coordinator.makeEngine = [this] {
      auto engine = WebRecordingCaptureEngine::make();
      const std::optional<qint64> bytes = freeBytes;
      engine->availableCapacity = [bytes](const QUrl&) { return bytes; };
      return engine;
    };
  }

  QUuid addTab() {
    auto view = std::make_unique<QWidget>();
    view->resize(64, 36);
    const QUuid tab = QUuid::createUuid();
    engines.tabs.views.insert(tab, view.get());
    views.push_back(std::move(view));
    return tab;
  }

  MobilityCoreOptions options(qint64 fps) const {
    MobilityCoreOptions o;
    o.fps = fps;
    o.container = MobilityCoreContainer::mp4;
    o.outputDirectory = QUrl::fromLocalFile(engines.folder);
    return o;
  }

  std::optional<WebRecordingError> start(const QUuid& tab, qint64 fps = 30) {
    bool done = false;
    std::optional<WebRecordingError> error;
    coordinator.start(tab, false, QStringLiteral("Tab"), std::nullopt, options(fps),
                      [&](const std::optional<WebRecordingError>& e) {
                        error = e;
                        done = true;
                      });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
    return error;
  }

  std::optional<QUrl> stop(const QUuid& tab) {
    bool done = false;
    std::optional<QUrl> url;
    coordinator.stop(tab, [&](const std::optional<QUrl>& u) {
      url = u;
      done = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 30000); }();
    return url;
  }

  QList<QUrl> stopAll() {
    bool done = false;
    QList<QUrl> urls;
    coordinator.stopAll([&](const QList<QUrl>& u) {
      urls = u;
      done = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 60000); }();
    return urls;
  }

  // Another owner can take the capture lock now.
  static bool lockIsFree() {
    MobilityCoreExclusiveLock other(WebRecordingTabCaptureCoordinator::kCaptureLockName);
    return other.tryLock();
  }
};

const QString kLimitMessage =
    QStringLiteral("You can record up to 10 tabs at once in this window. Stop one recording to start another.");

}  // namespace

class TestWebRecordingTabCaptureCoordinator : public QObject {
  Q_OBJECT
 private slots:
  void onePumpAtTheFastestRateAndOneLockForAllTabs() {
    CoordinatorRig rig;
    LogCapture log;
    const QUuid slow = rig.addTab();
    const QUuid fast = rig.addTab();
    QVERIFY(!rig.start(slow, 30));
    QCOMPARE(rig.coordinator.framePump()->timerIntervalMs(), 33);
    QVERIFY(!rig.start(fast, 60));
    QCOMPARE(rig.coordinator.framePumpInterval(), 1.0 / 60.0);
    QCOMPARE(rig.coordinator.framePump()->timerIntervalMs(), 17);
    QVERIFY(log.hasLine(QStringLiteral("✅ WebRecordingTabRecordingCoordinator: Started tab ") +
                        slow.toString(QUuid::WithoutBraces) + QStringLiteral(" includeAudio=false (1 active)")));
    QVERIFY(log.hasLine(QStringLiteral("✅ WebRecordingTabRecordingCoordinator: Started tab ") +
                        fast.toString(QUuid::WithoutBraces) + QStringLiteral(" includeAudio=false (2 active)")));
    QCOMPARE(log.count(QStringLiteral("🔒 WebRecordingTabRecordingCoordinator: Acquired exclusive capture lock")), 1);
    QVERIFY(!CoordinatorRig::lockIsFree());
    // The shared pump feeds both engines.
    QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator.engineState(slow) == MobilityCoreState::recording, 5000);
    QTest::qWait(500);

    // The interval never grows again.
    const std::optional<QUrl> fastFile = rig.stop(fast);
    QVERIFY(fastFile);
    QCOMPARE(rig.coordinator.framePumpInterval(), 1.0 / 60.0);
    QVERIFY(rig.coordinator.framePump());
    QVERIFY(!CoordinatorRig::lockIsFree());

    // The last stop ends the pump and frees the lock while the file may still be verified; the
    // engine waits among the finalising ones until its verification reported.
    const std::optional<QUrl> slowFile = rig.stop(slow);
    QVERIFY(slowFile);
    QVERIFY(!rig.coordinator.framePump());
    QVERIFY(!rig.coordinator.holdsExclusiveLock());
    QVERIFY(CoordinatorRig::lockIsFree());
    QVERIFY(log.hasLine(QStringLiteral("🔓 WebRecordingTabRecordingCoordinator: Released exclusive capture lock")));
    QTRY_VERIFY_WITH_TIMEOUT(rig.coordinator.finalizingTabs().isEmpty(), 30000);
    QVERIFY(!rig.coordinator.hasFinalizingWork());
    QVERIFY(QFileInfo(slowFile->toLocalFile()).size() > 0);
    QVERIFY(QFileInfo(fastFile->toLocalFile()).size() > 0);
    QVERIFY(probedSeconds(slowFile->toLocalFile()) > 0.2);
  }

  void theLimitCountsActiveTabsNotFinalisingOnes() {
    CoordinatorRig rig;
    QList<QUuid> tabs;
    for (int i = 0; i < 10; ++i) {
      tabs << rig.addTab();
      QVERIFY(!rig.start(tabs.last()));
    }
    const QUuid eleventh = rig.addTab();
    const std::optional<WebRecordingError> refused = rig.start(eleventh);
    QVERIFY(refused);
    QCOMPARE(refused->description, kLimitMessage);
    QVERIFY(isWebRecordingTabLimitError(*refused));
    QCOMPARE(rig.coordinator.recordingTabs().size(), 10);

    // Starting a tab that records already leaves its recording alone.
    const std::optional<WebRecordingError> twice = rig.start(tabs.first());
    QVERIFY(twice);
    QVERIFY2(twice->description.contains(QStringLiteral("Tab is already recording.")), qPrintable(twice->description));
    QCOMPARE(rig.coordinator.engineState(tabs.first()), MobilityCoreState::recording);

    // Nine recording and one finalising: a tenth starts.
    QVERIFY(rig.stop(tabs.takeFirst()));
    QVERIFY(!rig.start(eleventh));
    QCOMPARE(rig.coordinator.recordingTabs().size(), 10);
    const QList<QUrl> files = rig.stopAll();
    QCOMPARE(files.size(), 10);
    QVERIFY(rig.coordinator.recordingTabs().isEmpty());
    QVERIFY(CoordinatorRig::lockIsFree());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.coordinator.hasFinalizingWork(), 60000);
  }

  void aHeldLockOrAFailedStartLeavesNothingBehind() {
    CoordinatorRig rig;
    LogCapture log;
    const QUuid tab = rig.addTab();
    {
      MobilityCoreExclusiveLock holder(WebRecordingTabCaptureCoordinator::kCaptureLockName);
      QVERIFY(holder.tryLock());
      const std::optional<WebRecordingError> refused = rig.start(tab);
      QVERIFY(refused);
      QCOMPARE(refused->description, QStringLiteral("Another capture engine is active. Please stop it first."));
      QVERIFY(rig.coordinator.recordingTabs().isEmpty());
      QVERIFY(!rig.coordinator.framePump());
    }
    QVERIFY(rig.engines.files().isEmpty());

    // The engine refuses (no room on the volume): no engine, no lock, and another capture can
    // take the lock at once.
    rig.freeBytes = 1024;
    const std::optional<WebRecordingError> failed = rig.start(tab);
    QVERIFY(failed);
    QVERIFY(rig.coordinator.recordingTabs().isEmpty());
    QVERIFY(!rig.coordinator.holdsExclusiveLock());
    QVERIFY(CoordinatorRig::lockIsFree());

    // Once the holder is gone and there is room, the tab records.
    rig.freeBytes = qint64(1) << 40;
    QVERIFY(!rig.start(tab));
    QCOMPARE(rig.coordinator.recordingTabs(), QList<QUuid>{tab});
    QCOMPARE(rig.stopAll().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.coordinator.hasFinalizingWork(), 30000);
  }

  void inactiveTabsAnswerNothing() {
    CoordinatorRig rig;
    const QUuid stranger = QUuid::createUuid();
    QCOMPARE(rig.stopAll(), QList<QUrl>{});
    QCOMPARE(rig.stop(stranger), std::nullopt);
    QCOMPARE(answerOf([&](auto answer) { rig.coordinator.pause(stranger, answer); }), false);
    QCOMPARE(answerOf([&](auto answer) { rig.coordinator.resume(stranger, answer); }), false);
    QVERIFY(!rig.coordinator.holdsExclusiveLock());
  }

  void theAudioTabQuestionAndStateNames_data() {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("microphone");
    QTest::addColumn<bool>("audioTabChosen");
    QTest::addColumn<bool>("asks");
    QTest::newRow("one tab") << 1 << true << false << false;
    QTest::newRow("two tabs, microphone") << 2 << true << false << true;
    QTest::newRow("audio tab chosen") << 2 << true << true << false;
    QTest::newRow("microphone off") << 3 << false << false << false;
  }
  void theAudioTabQuestionAndStateNames() {
    QFETCH(int, tabs);
    QFETCH(bool, microphone);
    QFETCH(bool, audioTabChosen);
    QFETCH(bool, asks);
    const std::optional<QUuid> audio = audioTabChosen ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt;
    QCOMPARE(requiresAudioTabSelection(tabs, microphone, audio), asks);
    QCOMPARE(tabRecordingStateNamed(QStringLiteral("stopping")), TabRecordingState::stopping);
    QCOMPARE(tabRecordingStateNamed(QStringLiteral("Recording")), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingTabCaptureCoordinator)
#include "test_web_recording_tab_capture_coordinator.moc"
