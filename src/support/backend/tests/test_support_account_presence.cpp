// Presence against the TLS loopback service: which listed entries a sweep ends, what a failed
// list says, the heartbeat timer on the test clock, the sign-out sweep, and the bounded end.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "support/backend/support_account_presence.h"
#include "support/backend/support_admin_api.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_auth_service.h"
#include "fixtures/support_mock_service.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

const QString kPresencePath = QStringLiteral("/api/account-presence");
const QString kIsAdminPath = QStringLiteral("/api/account-is-admin");

struct PresenceFixture {
  SupportMockService mock;
  TestScheduler scheduler;
  SupportAdminAPI api{mock.configuration, mock.ephemeral};
  SupportAuthService auth{mock.configuration, mock.tokens, mock.standard};
  SupportAdminSession admin{mock.tokens, api, auth, scheduler};
  SupportAccountPresence presence{mock.tokens, api, admin, scheduler};

  PresenceFixture() {
    mock.server.route(kIsAdminPath, SupportMockService::json(200, QByteArray(R"({"admin":false})")));
  }
  // The "end" identifiers the service received, in order.
  QStringList endedIDs() const {
    QStringList ids;
    for (const auto& request : mock.server.requests(kPresencePath)) {
      const QJsonObject body = SupportMockService::bodyOf(request);
      if (body.value(QStringLiteral("action")) == QLatin1String("end"))
        ids << body.value(QStringLiteral("presence_id")).toString();
    }
    return ids;
  }
  int listRequests() const {
    int count = 0;
    for (const auto& request : mock.server.requests(kPresencePath))
      if (SupportMockService::bodyOf(request).value(QStringLiteral("action")) == QLatin1String("list")) ++count;
    return count;
  }
  // Lists `entries`; the first end request fails.
  void serveEntries(const QByteArray& entries) {
    mock.server.handle(kPresencePath, [this, entries](const LoopbackHttpServer::Request& request) {
      if (SupportMockService::bodyOf(request).value(QStringLiteral("action")) == QLatin1String("list"))
        return SupportMockService::json(200, QByteArray(R"({"entries":)") + entries + "}");
      return SupportMockService::json(++ends == 1 ? 500 : 200, QByteArray("{}"));
    });
  }
  int ends = 0;
};

}  // namespace

class TestSupportAccountPresence : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void sweepEndsOnlyDesktopApplicationEntries() {
    PresenceFixture f;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    f.serveEntries(R"([{"surface":"mac_account","id":7},
                       {"surface":"web","label":"Quillora MAC APP on desk","id":"b"},
                       {"surface":"web","label":"Browser","id":"c"},
                       {"surface":"mac_account"},
                       {"surface":"mac_account","id":""},
                       "junk",
                       {"surface":"mac_account","id":"d"}])");
    bool done = false;
    f.presence.retireStalePresences([&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    // The first end failed and the sweep went on.
    QCOMPARE(f.endedIDs(), (QStringList{"7", "b", "d"}));
    const auto request = f.mock.server.requests(kPresencePath).first();
    QCOMPARE(request.header("authorization"), QByteArray("Bearer acc"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    QCOMPARE(request.header("cookie"), QByteArray());
    QCOMPARE(request.body, QByteArray(R"({"action":"list"})"));
    QVERIFY(f.presence.otherLabels().isEmpty());
  }

  void unavailableListEndsNothing() {
    PresenceFixture f;
    LogCapture log;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    f.mock.server.route(kPresencePath, SupportMockService::json(404, QByteArray("{}")));
    bool done = false;
    f.presence.retireStalePresences([&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(log.hasLine(QStringLiteral("[Quillora Presence] retire failed: presence_unavailable")));
    QCOMPARE(f.mock.server.requestCount(kPresencePath), 1);
    QCOMPARE(f.endedIDs(), QStringList());
    QVERIFY(f.presence.otherLabels().isEmpty());
  }

  void startRunsSweepAndHeartbeatWithOneTimer() {
    PresenceFixture f;
    f.serveEntries("[]");
    f.presence.start();  // signed out: behaves as stop
    QVERIFY(!f.presence.isRunning());
    QTest::qWait(100);
    QCOMPARE(f.mock.server.totalRequestCount(), 0);

    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    f.presence.start();
    f.presence.start();
    QVERIFY(f.presence.isRunning());
    // Both starts sweep; their heartbeats share one admin check.
    QTRY_COMPARE_WITH_TIMEOUT(f.listRequests(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(f.mock.server.requestCount(kIsAdminPath), 1, 20000);
    QTest::qWait(100);
    QCOMPARE(f.mock.server.requestCount(kIsAdminPath), 1);

    // One timer: one heartbeat per minute.
    f.scheduler.advance(SupportAccountPresence::kHeartbeatMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.mock.server.requestCount(kIsAdminPath), 2, 20000);
    QTest::qWait(100);
    QCOMPARE(f.mock.server.requestCount(kIsAdminPath), 2);

    // After sign-out the next heartbeat stops presence.
    f.mock.tokens.clearTokens();
    f.scheduler.advance(SupportAccountPresence::kHeartbeatMs);
    QVERIFY(!f.presence.isRunning());
    f.scheduler.advance(5 * SupportAccountPresence::kHeartbeatMs);
    QTest::qWait(100);
    QCOMPARE(f.mock.server.requestCount(kIsAdminPath), 2);
  }

  void signOutSweepUsesTheLeavingToken() {
    PresenceFixture f;
    LogCapture log;
    f.serveEntries(R"([{"surface":"mac_account","id":"x"},{"surface":"mac_account","id":"y"}])");
    bool done = false;
    f.presence.endPresencesOnSignOut(QString(), [&] { done = true; });
    QVERIFY(done);
    QTest::qWait(100);
    QCOMPARE(f.mock.server.totalRequestCount(), 0);

    done = false;
    f.presence.endPresencesOnSignOut(QStringLiteral("leaving"), [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QCOMPARE(f.endedIDs(), (QStringList{"x", "y"}));
    for (const auto& request : f.mock.server.requests(kPresencePath))
      QCOMPARE(request.header("authorization"), QByteArray("Bearer leaving"));

    f.mock.server.route(kPresencePath, SupportMockService::json(404, QByteArray()));
    done = false;
    f.presence.endPresencesOnSignOut(QStringLiteral("leaving"), [&] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(log.hasLine(QStringLiteral("[Quillora Presence] sign-out end failed: presence_unavailable")));
  }

  void synchronousEndIsBoundedAndStillSent() {
    PresenceFixture f;
    f.mock.server.route(kPresencePath, SupportMockService::json(200, QByteArray("{}")));
    // The server answers on this thread, which the wait blocks: the wait runs out, the request
    // still leaves and is served once the thread is free again.
    QElapsedTimer clock;
    clock.start();
    SupportAccountPresence::endPresenceSynchronously(f.api, QStringLiteral("tok"), QStringLiteral("own-1"));
    QVERIFY(clock.elapsed() < 10000);
    QTRY_COMPARE_WITH_TIMEOUT(f.mock.server.requestCount(kPresencePath), 1, 20000);
    const auto request = f.mock.server.requests(kPresencePath).first();
    QCOMPARE(request.body, QByteArray(R"({"action":"end","presence_id":"own-1"})"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer tok"));
    QVERIFY(!request.headers.contains("accept"));
    QVERIFY(request.header("user-agent").endsWith("(Linux; AdminPortal)"));
  }

  void terminationWithoutOwnEntrySendsNothing() {
    PresenceFixture f;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    f.presence.stop();
    QElapsedTimer clock;
    clock.start();
    SupportAccountPresence::retireAtTermination();
    QTest::qWait(100);
    QCOMPARE(f.mock.server.totalRequestCount(), 0);
  }
};

QUILLORA_TEST_MAIN(TestSupportAccountPresence)
#include "test_support_account_presence.moc"
