#include "platform/testing/test_registry.h"

#include "app/quit_protection/quit_decision.h"
#include "app/quit_protection/quit_work_finisher.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QtTest>

#include <cstdlib>
#include <cmath>
#include <limits>

namespace {
// A recording manager on a test clock, as the quit sees it.
struct QuitRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  AppSettings settings{*defaults, center, scheduler};
  RecordingManager recording{center, environment()};

 private:
  RecordingManagerEnvironment environment() {
    RecordingManagerEnvironment env;
    env.settings = &settings;
    env.scheduler = &scheduler;
    return env;
  }
};
}  // namespace

class QuitDecisionTest : public QObject {
  Q_OBJECT

 private slots:
  void theDecisionFollowsTheReasonAndTheSwitch_data() {
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("reason");  // "-" for none
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<QString>("explained");  // empty: nothing shown
    QTest::addColumn<QString>("line");
    QTest::newRow("recording, protection on") << true << "Recording in progress" << true << false
                                              << "Recording in progress" << "🚫 Quit blocked: Recording in progress";
    QTest::newRow("silent scope, protection on") << true << "A Settings window is open" << true << false << ""
                                                 << "🚫 Quit cancelled silently: settings window open";
    QTest::newRow("silent scope, protection off") << true << "A Settings window is open" << false << false << ""
                                                  << "🚫 Quit cancelled silently: settings window open";
    QTest::newRow("held without a reason") << true << "-" << true << false << "" << "";
    QTest::newRow("nothing, protection on") << false << "-" << true << true << "" << "";
    QTest::newRow("protection off") << false << "-" << false << true << ""
                                    << "ℹ️ Quit protection disabled - allowing quit";
  }
  void theDecisionFollowsTheReasonAndTheSwitch() {
    QFETCH(bool, held);
    QFETCH(QString, reason);
    QFETCH(bool, enabled);
    QFETCH(bool, quits);
    QFETCH(QString, explained);
    QFETCH(QString, line);
    LogCapture log;
    QuitProtectionVerdict verdict;
    verdict.held = held;
    if (reason != "-") verdict.reason = reason;
    QStringList shown;
    const auto answer = QuitDecision::decide(verdict, enabled, [&](const QString& r) { shown << r; });
    QCOMPARE(answer == QuitDecision::Answer::terminateNow, quits);
    QCOMPARE(shown, explained.isEmpty() ? QStringList{} : QStringList{explained});
    if (line.isEmpty()) QCOMPARE(log.lines().size(), 0);
    else QCOMPARE(log.lines(), QStringList{line});
  }

  void theOverlayTextsFollowTheSettings() {
    QCOMPARE(QuitDecision::autoDismissText(5), QStringLiteral("Auto-dismisses in 5s"));
    QCOMPARE(QuitDecision::autoDismissText(2.9), QStringLiteral("Auto-dismisses in 2s"));
    QCOMPARE(QuitDecision::autoDismissText(0.4), QStringLiteral("Auto-dismisses in 0s"));
    QCOMPARE(QuitDecision::autoDismissText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("Auto-dismisses in 0s"));

    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    QCOMPARE(QuitDecision::blockedTitle(settings), QStringLiteral("Quit Blocked"));
    QCOMPARE(QuitDecision::blockedSymbol(settings), QStringLiteral("exclamationmark.triangle.fill"));
    settings.setBlueYellowColorblindModeEnabled(true);
    QCOMPARE(QuitDecision::blockedSymbol(settings), QStringLiteral("exclamationmark.circle.fill"));
  }

  // An allowed quit with a recording still being written waits for it, but never for ever.
  void anAllowedQuitWaitsForTheFileWithABound() {
    QuitRig rig;
    RecordingManager& recording = rig.recording;
    TestScheduler& scheduler = rig.scheduler;

    int done = 0;
    QuitWorkFinisher::finishThen(recording, scheduler, [&] { ++done; });
    QCOMPARE(done, 1);  // nothing to wait for: at once

    recording.setMobilityCoreState(MobilityCoreState::finalizing);
    QVERIFY(QuitWorkFinisher::hasUnfinishedWork(recording));
    QuitWorkFinisher::finishThen(recording, scheduler, [&] { ++done; });
    scheduler.advance(3000);
    QCOMPARE(done, 1);
    recording.setMobilityCoreState(MobilityCoreState::ready);
    scheduler.advance(QuitWorkFinisher::kPollMs);
    QCOMPARE(done, 2);

    recording.setCameraCoreState(RecordingManager::CameraCoreState::finalizing);
    QuitWorkFinisher::finishThen(recording, scheduler, [&] { ++done; }, 2000);
    scheduler.advance(1900);
    QCOMPARE(done, 2);
    scheduler.advance(200);
    QCOMPARE(done, 3);
    scheduler.advance(5000);
    QCOMPARE(done, 3);  // exactly once
  }

  // Screenshots under way hold the quit until they are saved (never past their bound), then the
  // notices still on their way get their short moment; nothing to wait for quits at once.
  void aQuitFinishesTheStillsAndTheirNotices() {
    QuitRig rig;
    RecordingManager& recording = rig.recording;
    TestScheduler& scheduler = rig.scheduler;
    int stills = 1;
    int notices = 0;
    QuitWorkFinisher::OtherWork other{[&] { return stills; }, [&] { return notices; }};

    int done = 0;
    QuitWorkFinisher::finishThen(recording, scheduler, [&] { ++done; }, QuitWorkFinisher::kDefaultBoundMs, other);
    scheduler.advance(1000);
    QCOMPARE(done, 0);
    stills = 0;
    notices = 1;  // the still's notice, posted as it finished
    scheduler.advance(QuitWorkFinisher::kPollMs);
    QCOMPARE(done, 0);
    notices = 0;
    scheduler.advance(QuitWorkFinisher::kPollMs);
    QCOMPARE(done, 1);

    // A still that never ends, and a notice that never leaves, cost their bounds and no more.
    stills = 1;
    notices = 1;
    QuitWorkFinisher::finishThen(recording, scheduler, [&] { ++done; }, QuitWorkFinisher::kDefaultBoundMs, other);
    scheduler.advance(QuitWorkFinisher::kStillsBoundMs + QuitWorkFinisher::kNoticesBoundMs - QuitWorkFinisher::kPollMs);
    QCOMPARE(done, 1);
    scheduler.advance(3 * QuitWorkFinisher::kPollMs);
    QCOMPARE(done, 2);
    scheduler.advance(5000);
    QCOMPARE(done, 2);

    stills = notices = 0;
    QuitWorkFinisher::finishThen(recording, scheduler, [&] { ++done; }, QuitWorkFinisher::kDefaultBoundMs, other);
    QCOMPARE(done, 3);
  }

  // A still that failed while the quit waited for it (it told the user by its own notice) is not
  // logged as saved; one failed before the quit began does not count against this one.
  void aStillThatFailsIsNotSaidToBeSaved_data() {
    QTest::addColumn<int>("failedBefore");
    QTest::addColumn<int>("failedDuring");
    QTest::addColumn<QString>("said");
    QTest::newRow("saved") << 1 << 0 << QStringLiteral("✅ Quit: screenshots saved");
    QTest::newRow("failed") << 1 << 1 << QStringLiteral("⚠️ Quit: 1 screenshot(s) not saved");
  }
  void aStillThatFailsIsNotSaidToBeSaved() {
    QFETCH(int, failedBefore);
    QFETCH(int, failedDuring);
    QFETCH(QString, said);
    QuitRig rig;
    LogCapture log;
    int stills = 1;
    int failed = failedBefore;
    QuitWorkFinisher::OtherWork other{[&] { return stills; }, {}, {}, [&] { return failed; }};
    int done = 0;
    QuitWorkFinisher::finishThen(rig.recording, rig.scheduler, [&] { ++done; }, QuitWorkFinisher::kDefaultBoundMs, other);
    rig.scheduler.advance(QuitWorkFinisher::kPollMs);
    failed += failedDuring;
    stills = 0;
    rig.scheduler.advance(QuitWorkFinisher::kPollMs);
    QCOMPARE(done, 1);
    QVERIFY2(log.contains(said), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(!log.contains(failedDuring ? QStringLiteral("screenshots saved") : QStringLiteral("not saved")));
  }

  // A still the quit stopped leaves the desktop writing its picture: once the still has ended, the
  // quit waits for that file to be taken away, from the quit's asking up to its bound, and no longer.
  void aQuitWaitsForWhatTheDesktopStillWrites_data() {
    QTest::addColumn<int>("writtenAfterMs");  // -1: never
    QTest::addColumn<int>("askedMsAgo");
    QTest::addColumn<int>("quitAfterMs");
    QTest::addColumn<QString>("said");
    using QuitWorkFinisher::kDesktopFilesBoundMs;
    const QString gone = QStringLiteral("✅ Quit: nothing the desktop wrote for a stopped screenshot is left");
    const QString left = QStringLiteral("⚠️ Quit: the desktop has not written its file for a stopped screenshot yet");
    QTest::newRow("written after 1.5 s") << 1500 << 0 << 1500 << gone;
    QTest::newRow("never written") << -1 << 0 << kDesktopFilesBoundMs << left;
    QTest::newRow("never written, signalled 3 s before") << -1 << 3000 << kDesktopFilesBoundMs - 3000 << left;
  }
  void aQuitWaitsForWhatTheDesktopStillWrites() {
    QFETCH(int, writtenAfterMs);
    QFETCH(int, askedMsAgo);
    QFETCH(int, quitAfterMs);
    QFETCH(QString, said);
    QuitRig rig;
    LogCapture log;
    int stills = 1;
    int owed = 0;
    QuitWorkFinisher::OtherWork other{[&] { return stills; }};
    other.desktopFilesOwed = [&] { return owed; };
    other.askedMsAgo = askedMsAgo;
    int done = 0;
    QuitWorkFinisher::finishThen(rig.recording, rig.scheduler, [&] { ++done; }, QuitWorkFinisher::kDefaultBoundMs, other);
    // The still ends as withdrawn; its request is owed from then on.
    rig.scheduler.advance(QuitWorkFinisher::kPollMs);
    owed = 1;
    stills = 0;
    int ms = QuitWorkFinisher::kPollMs;
    while (done == 0 && ms < 30000) {
      rig.scheduler.advance(QuitWorkFinisher::kPollMs);
      ms += QuitWorkFinisher::kPollMs;
      if (writtenAfterMs >= 0 && ms >= writtenAfterMs) owed = 0;
    }
    QCOMPARE(done, 1);
    QVERIFY2(qAbs(ms - quitAfterMs) <= 2 * QuitWorkFinisher::kPollMs, qPrintable(QString::number(ms)));
    QVERIFY2(log.contains(said), qPrintable(log.lines().join(QLatin1Char('\n'))));
  }

  // Work the quit stopped (an archive operation nobody saw) holds the quit until it has ended and
  // posted its notice, which is then waited for too; from the quit's asking up to its bound, and
  // no longer.
  void aQuitWaitsForTheWorkItStoppedAndItsNotice_data() {
    QTest::addColumn<int>("endsAfterMs");  // -1: never
    QTest::addColumn<int>("askedMsAgo");
    QTest::addColumn<int>("quitAfterMs");
    QTest::addColumn<QString>("said");
    using QuitWorkFinisher::kStoppedWorkBoundMs;
    const QString ended = QStringLiteral("✅ Quit: notices delivered");
    const QString overdue = QStringLiteral("⚠️ Quit: work it stopped had not ended after the wait, quitting anyway");
    QTest::newRow("ends after 0.6 s, its notice 0.2 s later") << 600 << 0 << 800 << ended;
    QTest::newRow("never ends") << -1 << 0 << kStoppedWorkBoundMs << overdue;
    QTest::newRow("never ends, signalled 1.5 s before") << -1 << 1500 << kStoppedWorkBoundMs - 1500 << overdue;
  }
  void aQuitWaitsForTheWorkItStoppedAndItsNotice() {
    QFETCH(int, endsAfterMs);
    QFETCH(int, askedMsAgo);
    QFETCH(int, quitAfterMs);
    QFETCH(QString, said);
    QuitRig rig;
    LogCapture log;
    int stopping = 1;
    int notices = 0;
    QuitWorkFinisher::OtherWork other;
    other.stoppedWorkEnding = [&] { return stopping; };
    other.noticesInFlight = [&] { return notices; };
    other.askedMsAgo = askedMsAgo;
    int done = 0;
    QuitWorkFinisher::finishThen(rig.recording, rig.scheduler, [&] { ++done; }, QuitWorkFinisher::kDefaultBoundMs, other);
    int ms = 0;
    while (done == 0 && ms < 30000) {
      rig.scheduler.advance(QuitWorkFinisher::kPollMs);
      ms += QuitWorkFinisher::kPollMs;
      if (endsAfterMs >= 0 && ms == endsAfterMs) {  // its end posts its notice
        stopping = 0;
        notices = 1;
      }
      if (endsAfterMs >= 0 && ms == endsAfterMs + 200) notices = 0;
    }
    QCOMPARE(done, 1);
    QVERIFY2(qAbs(ms - quitAfterMs) <= 2 * QuitWorkFinisher::kPollMs, qPrintable(QString::number(ms)));
    QVERIFY2(log.contains(said), qPrintable(log.lines().join(QLatin1Char('\n'))));
  }

  // A still seen to advance (a Save of a very large picture on a busy processor) holds the quit
  // past the stills' bound until it is saved; one that stops advancing is left a bound after its
  // last step; one that advances for ever is left at the ceiling. One left is said (its notice
  // delivered before the quit goes on); one saved is not.
  void aStillThatAdvancesIsWaitedForWithinACeiling_data() {
    QTest::addColumn<int>("advancesForMs");  // then it stops advancing
    QTest::addColumn<int>("savedAfterMs");   // -1: never
    QTest::addColumn<int>("quitAfterMs");    // before the notice of one left is delivered
    QTest::addColumn<int>("askedMsAgo");     // the signal came this long before the finishing began
    using QuitWorkFinisher::kAdvancingStillsCeilingMs;
    using QuitWorkFinisher::kStillsBoundMs;
    QTest::newRow("saved after 4.8 s of work") << 5000 << 4800 << 4800 << 0;
    QTest::newRow("stuck after 3 s") << 3000 << -1 << 3000 + kStillsBoundMs << 0;
    QTest::newRow("never advances") << 0 << -1 << kStillsBoundMs << 0;
    QTest::newRow("advances for ever") << 2 * kAdvancingStillsCeilingMs << -1 << kAdvancingStillsCeilingMs << 0;
    // The ceiling counts from the signal, and leaves the end its room within the exit's bound.
    QTest::newRow("advances for ever, signalled 3 s before")
        << 2 * kAdvancingStillsCeilingMs << -1 << kAdvancingStillsCeilingMs - 3000 << 3000;
    QTest::newRow("signalled past the ceiling") << 2 * kAdvancingStillsCeilingMs << -1 << 0 << kAdvancingStillsCeilingMs + 500;
    QTest::newRow("saved in time, signalled 3 s before") << 5000 << 4800 << 4800 << 3000;
    QVERIFY(kAdvancingStillsCeilingMs + QuitWorkFinisher::kLeavingRoomMs <= QuitWorkFinisher::kQuitExitBoundMs);
  }
  void aStillThatAdvancesIsWaitedForWithinACeiling() {
    QFETCH(int, advancesForMs);
    QFETCH(int, savedAfterMs);
    QFETCH(int, quitAfterMs);
    QFETCH(int, askedMsAgo);
    constexpr int kNoticeTakesMs = 200;
    QuitRig rig;
    TestScheduler& scheduler = rig.scheduler;
    int stills = 1;
    int notices = 0;
    quint64 progress = 0;
    QList<int> left;
    int toldAtMs = -1;
    int ms = 0;
    QuitWorkFinisher::OtherWork other{[&] { return stills; }, [&] { return notices; }, [&] { return progress; }};
    other.stillsLeft = [&](int count) {
      left << count;
      notices = 1;
      toldAtMs = ms;
    };
    other.askedMsAgo = askedMsAgo;
    int done = 0;
    int doneAtMs = -1;
    QuitWorkFinisher::finishThen(rig.recording, scheduler, [&] { ++done; }, QuitWorkFinisher::kDefaultBoundMs, other);
    for (; ms <= 3 * QuitWorkFinisher::kAdvancingStillsCeilingMs && done == 0; ms += QuitWorkFinisher::kPollMs) {
      if (ms < advancesForMs) ++progress;
      if (savedAfterMs >= 0 && ms >= savedAfterMs) stills = 0;
      if (toldAtMs >= 0 && ms >= toldAtMs + kNoticeTakesMs) notices = 0;
      scheduler.advance(QuitWorkFinisher::kPollMs);
      if (done > 0) doneAtMs = ms + QuitWorkFinisher::kPollMs;
    }
    QCOMPARE(done, 1);
    const bool saved = savedAfterMs >= 0;
    QCOMPARE(left, saved ? QList<int>{} : QList<int>{1});
    const int expectedMs = quitAfterMs + (saved ? 0 : kNoticeTakesMs);
    QVERIFY2(std::abs(doneAtMs - expectedMs) <= 3 * QuitWorkFinisher::kPollMs,
             qPrintable(QStringLiteral("left after %1 ms").arg(doneAtMs)));
  }
};

QUILLORA_TEST_MAIN(QuitDecisionTest)
#include "test_quit_decision.moc"
