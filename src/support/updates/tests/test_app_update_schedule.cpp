// Automatic checks on a test clock, the stored channel and schedule, and how the card's, the
// timer's and the menu's checks share (or do not share) a request.

#include "platform/testing/test_registry.h"

#include "settings/store/app_update_preferences.h"
#include "fixtures/update_service_fixture.h"

#include <QtTest>

namespace {
constexpr int kHourMs = 3600 * 1000;

// The time the last scheduled check started, as stored; 0 when none.
double lastScheduledCheck(UpdateServiceFixture& f) {
  return f.defaults().doubleOr(AppUpdateChecker::kLastScheduledCheckKey, 0);
}
double nowSeconds(UpdateServiceFixture& f) { return double(f.scheduler.now().toMSecsSinceEpoch()) / 1000.0; }

// Advances the clock in steps a timer's milliseconds can hold.
void advanceHours(UpdateServiceFixture& f, int hours) {
  for (int i = 0; i < hours; ++i) f.scheduler.advance(kHourMs);
}
}  // namespace

class AppUpdateScheduleTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void aFreshInstallationChecksFiveSecondsAfterTheStartThenEveryTwelveHours() {
    UpdateServiceFixture f;
    f.answer("up_to_date");
    auto checker = f.makeChecker();
    QCOMPARE(checker->schedule(), AppUpdateSchedule::automatic);
    QCOMPARE(checker->channel(), AppUpdateChannel::stable);
    f.scheduler.advance(60000);
    QVERIFY(!checker->hasPendingTimer());  // nothing before the start

    checker->startAutomaticChecks();
    f.scheduler.advance(4999);
    QCOMPARE(lastScheduledCheck(f), 0.0);
    f.scheduler.advance(1);
    QCOMPARE(lastScheduledCheck(f), nowSeconds(f));
    QTRY_COMPARE(f.checks(), 1);
    const QJsonObject body = SupportMockService::bodyOf(f.server().requests().first());
    QCOMPARE(body.value("channel").toString(), QStringLiteral("stable"));

    advanceHours(f, 11);
    f.scheduler.advance(kHourMs - 1);
    QTest::qWait(50);
    QCOMPARE(f.checks(), 1);
    f.scheduler.advance(1);
    QTRY_COMPARE(f.checks(), 2);
    QCOMPARE(lastScheduledCheck(f), nowSeconds(f));
    // A scheduled check that finds nothing new leaves the card as it was.
    QCOMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::idle);
  }

  void theFirstDelayFollowsTheLastScheduledCheck_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<qint64>("lastAgoMs");  // negative: in the future
    QTest::addColumn<qint64>("firstDelayMs");
    QTest::newRow("daily, 3 h ago") << "daily" << qint64(3) * kHourMs << qint64(21) * kHourMs;
    QTest::newRow("daily, 23:59:59.5 ago: at least 1 s") << "daily" << qint64(24) * kHourMs - 500 << qint64(1000);
    QTest::newRow("daily, 2 days ago: soon") << "daily" << qint64(48) * kHourMs << qint64(5000);
    QTest::newRow("daily, in the future: one interval") << "daily" << -qint64(5) * kHourMs << qint64(24) * kHourMs;
    QTest::newRow("monthly, 1 day ago: longer than a timer holds")
        << "monthly" << qint64(24) * kHourMs << qint64(29) * 24 * kHourMs;
  }
  void theFirstDelayFollowsTheLastScheduledCheck() {
    QFETCH(QString, schedule);
    QFETCH(qint64, lastAgoMs);
    QFETCH(qint64, firstDelayMs);
    UpdateServiceFixture f;
    f.answer("up_to_date");
    const double last = nowSeconds(f) - double(lastAgoMs) / 1000.0;
    f.defaults().set(AppUpdateChecker::kScheduleKey, schedule);
    f.defaults().set(AppUpdateChecker::kLastScheduledCheckKey, last);
    auto checker = f.makeChecker();
    checker->startAutomaticChecks();

    qint64 waited = 0;
    while (firstDelayMs - 1 - waited > kHourMs) {
      f.scheduler.advance(kHourMs);
      waited += kHourMs;
    }
    f.scheduler.advance(int(firstDelayMs - 1 - waited));
    QCOMPARE(lastScheduledCheck(f), last);
    f.scheduler.advance(1);
    QCOMPARE(lastScheduledCheck(f), nowSeconds(f));
    QTRY_COMPARE(f.checks(), 1);
  }

  void theScheduleAndChannelAreStoredOnlyWhenTheyChange() {
    UpdateServiceFixture f;
    f.answer("up_to_date");
    auto checker = f.makeChecker();
    checker->setSchedule(AppUpdateSchedule::automatic);
    checker->setChannel(AppUpdateChannel::stable);
    QVERIFY(!f.defaults().hasStoredValue(AppUpdateChecker::kScheduleKey));
    QVERIFY(!f.defaults().hasStoredValue(AppUpdateChecker::kChannelKey));

    // Chosen before the start: stored, no timer.
    checker->setSchedule(AppUpdateSchedule::never);
    QCOMPARE(f.defaults().stringOr(AppUpdateChecker::kScheduleKey, {}), QStringLiteral("never"));
    checker->startAutomaticChecks();
    QVERIFY(!checker->hasPendingTimer());
    checker->setSchedule(AppUpdateSchedule::weekly);
    QVERIFY(checker->hasPendingTimer());
    checker->setSchedule(AppUpdateSchedule::never);
    QVERIFY(!checker->hasPendingTimer());
    advanceHours(f, 200);
    QCOMPARE(f.checks(), 0);

    checker->setChannel(AppUpdateChannel::beta);
    QCOMPARE(f.defaults().stringOr(AppUpdateChecker::kChannelKey, {}), QStringLiteral("beta"));
  }

  void storedTextsThatNameNoCaseReadAsTheDefaults() {
    UpdateServiceFixture f;
    f.defaults().set(AppUpdateChecker::kScheduleKey, QStringLiteral("Daily"));
    f.defaults().set(AppUpdateChecker::kChannelKey, QStringLiteral("Beta"));
    auto checker = f.makeChecker();
    QCOMPARE(checker->schedule(), AppUpdateSchedule::automatic);
    QCOMPARE(checker->channel(), AppUpdateChannel::stable);
  }

  void theFactoryResetGoesThroughTheChangeHandling() {
    UpdateServiceFixture f;
    f.defaults().set(AppUpdateChecker::kChannelKey, QStringLiteral("beta"));
    auto checker = f.makeChecker();
    checker->startAutomaticChecks();
    AppUpdatePreferences& preferences = *checker;
    preferences.setSchedule(QStringLiteral("daily"));
    preferences.setChannel(QStringLiteral("stable"));
    QCOMPARE(checker->schedule(), AppUpdateSchedule::daily);
    QCOMPARE(f.defaults().stringOr(AppUpdateChecker::kScheduleKey, {}), QStringLiteral("daily"));
    QCOMPARE(f.defaults().stringOr(AppUpdateChecker::kChannelKey, {}), QStringLiteral("stable"));
    QVERIFY(checker->hasPendingTimer());
    preferences.setSchedule(QStringLiteral("hourly"));
    QCOMPARE(checker->schedule(), AppUpdateSchedule::daily);
  }

  void theCardJoinsARunningScheduledCheckAndShowsItsOutcome() {
    UpdateServiceFixture f;
    f.answer("up_to_date", 400);
    auto checker = f.makeChecker();
    checker->startAutomaticChecks();
    f.scheduler.advance(5000);
    QTRY_COMPARE(f.checks(), 1);
    checker->checkNow();
    QCOMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::checking);
    QVERIFY(checker->isChecking());
    QTRY_VERIFY(!checker->isChecking());
    QCOMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::upToDate);
    QCOMPARE(checker->presentation().statusText(), std::optional<QString>(QStringLiteral("You\u2019re up to date!")));
    QTest::qWait(50);
    QCOMPARE(f.checks(), 1);
  }

  void aScheduledCheckShowsAnUpdateItFinds() {
    UpdateServiceFixture f;
    f.offer(QStringLiteral("/u.zip"), QString(64, QLatin1Char('0')));
    auto checker = f.makeChecker();
    checker->startAutomaticChecks();
    f.scheduler.advance(5000);
    QTRY_COMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::updateAvailable);
    QCOMPARE(checker->presentation().statusText(), std::optional<QString>(QStringLiteral("2.1")));
  }

  void aMenuCheckHasItsOwnRequestAndLeavesTheCardAlone() {
    UpdateServiceFixture f;
    f.answer("paused", 300);
    auto checker = f.makeChecker();
    checker->checkNow();
    std::optional<AppUpdateCheckOutcome> menuOutcome;
    bool inProgressAtCompletion = true;
    checker->checkFromMenu([&](const AppUpdateCheckOutcome& outcome) {
      inProgressAtCompletion = checker->menuCheckInProgress();
      menuOutcome = outcome;
    });
    QVERIFY(checker->menuCheckInProgress());
    QTRY_VERIFY(menuOutcome.has_value());
    QVERIFY(!inProgressAtCompletion);
    QCOMPARE(menuOutcome->kind, AppUpdateCheckOutcome::Kind::paused);
    QTRY_VERIFY(!checker->isChecking());
    QCOMPARE(f.checks(), 2);
    QCOMPARE(checker->presentation().kind, AppUpdatePresentation::Kind::paused);
    // The menu's check is no scheduled one.
    QVERIFY(!f.defaults().hasStoredValue(AppUpdateChecker::kLastScheduledCheckKey));
  }
};

QUILLORA_TEST_MAIN(AppUpdateScheduleTest)
#include "test_app_update_schedule.moc"
