// The administrator flag against the TLS loopback service: reply parsing, the one renewal after
// an unauthorised answer, the retry series on the test clock, the GET fallback, and results
// that arrive after the session changed.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "support/backend/support_admin_api.h"
#include "support/backend/support_admin_session.h"
#include "support/backend/support_auth_service.h"
#include "fixtures/support_mock_service.h"
#include "fixtures/support_test_tokens.h"

#include <QtTest>

namespace {

const QString kAdminPath = QStringLiteral("/api/account-is-admin");
const QString kTokenPath = QStringLiteral("/auth/v1/token");

struct AdminFixture {
  SupportMockService mock;
  TestScheduler scheduler;
  SupportAdminAPI api{mock.configuration, mock.ephemeral};
  SupportAuthService auth{mock.configuration, mock.tokens, mock.standard};
  SupportAdminSession session{mock.tokens, api, auth, scheduler};

  bool refreshAndWait() {
    bool done = false;
    session.refreshAdminStatus([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, 20000);
  }
};

}  // namespace

class TestSupportAdminSession : public QObject {
  Q_OBJECT
 private slots:
  void parsing_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome");  // "true", "false" or the error
    QTest::addColumn<QString>("logLine");
    QTest::newRow("nested yes") << QByteArray(R"({"data":{"is_admin":"yes"}})") << "true" << "parsed admin value=true";
    QTest::newRow("first passed over") << QByteArray(R"({"admin":"unknown","isAdmin":1})") << "true" << "";
    QTest::newRow("result zero") << QByteArray(R"({"result":{"isAccountAdmin":0}})") << "false" << "";
    QTest::newRow("null only") << QByteArray(R"({"admin":null})") << "Admin check reply was incomplete."
                               << "[Quillora Admin] parsed admin value=nil (missing admin key; keys=admin)";
    QTest::newRow("not json") << QByteArray("ok") << "Couldn't read the admin check reply."
                              << "[Quillora Admin] parsed admin value=nil (non-JSON body, 2 bytes)";
  }
  void parsing() {
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    QFETCH(QString, logLine);
    LogCapture log;
    const auto result = SupportAdminSession::parseAdminReply(body);
    QCOMPARE(result.error ? result.error->errorDescription() : (result.value ? QStringLiteral("true") : QStringLiteral("false")),
             outcome);
    if (!logLine.isEmpty()) QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
  }

  void unauthorizedRenewsOnceAndRepeats() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    LogCapture log;
    const QString oldAccess = supportTestToken({{"sub", "user-42"}}, QStringLiteral("old"));
    const QString newAccess = supportTestToken({{"sub", "user-42"}}, QStringLiteral("new"));
    f.mock.tokens.storeSession(oldAccess, QStringLiteral("refresh-secret-1"), {});
    f.mock.server.handle(kAdminPath, [&](const LoopbackHttpServer::Request& request) {
      if (request.header("authorization") == "Bearer " + newAccess.toUtf8())
        return SupportMockService::json(200, QByteArray(R"({"admin":true})"));
      auto response = SupportMockService::json(401, QByteArray(R"({"error":"expired"})"));
      response.delayMs = 100;
      return response;
    });
    f.mock.server.route(kTokenPath, SupportMockService::json(200, QJsonObject{
        {"access_token", newAccess}, {"refresh_token", "refresh-secret-2"}}));
    QSignalSpy changed(&f.session, &SupportAdminSession::isAccountAdminChanged);

    // Two refreshes at once meet the 401 together: one renewal serves both.
    bool firstDone = false;
    f.session.refreshAdminStatus([&] { firstDone = true; });
    QVERIFY(f.refreshAndWait());
    QTRY_VERIFY_WITH_TIMEOUT(firstDone, 20000);

    QVERIFY(f.session.isAccountAdmin());
    QVERIFY(SupportAdminSession::cachedIsAccountAdmin());
    QCOMPARE(changed.count(), 1);
    const auto renewals = f.mock.server.requests(kTokenPath);
    QCOMPARE(renewals.size(), 1);
    QCOMPARE(renewals.first().query, QStringLiteral("grant_type=refresh_token"));
    QCOMPARE(renewals.first().header("apikey"), QByteArray("anon-key-for-tests"));
    QCOMPARE(f.mock.tokens.currentRefreshToken(), std::optional<QString>(QStringLiteral("refresh-secret-2")));
    QVERIFY(log.contains(QStringLiteral("token renewed — retrying admin check")));
    QVERIFY(log.contains(QStringLiteral("[Quillora Admin] identified admin user=user-42")));
    for (const QString& secret : {oldAccess, newAccess, QStringLiteral("refresh-secret-1"), QStringLiteral("refresh-secret-2")})
      QCOMPARE(log.count(secret), 0);
    SupportAdminSession::setCachedIsAccountAdmin(false);
  }

  void failedRenewalKeepsTheFlagAndReportsTheFirstError() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    LogCapture log;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    f.mock.server.route(kAdminPath, SupportMockService::json(401, QByteArray("{}")));
    f.mock.server.route(kTokenPath, SupportMockService::json(400, QByteArray(R"({"error":"invalid_grant"})")));
    QVERIFY(f.refreshAndWait());
    QVERIFY(!f.session.isAccountAdmin());
    QVERIFY(log.contains(QStringLiteral("account-is-admin failed: Your admin session expired. (keeping isAccountAdmin=false)")));
    QVERIFY(f.session.hasPendingRetry());
    QCOMPARE(f.mock.server.requestCount(kAdminPath), 1);
  }

  void unreadableReplyRetriesAfterTwoFiveAndFifteenSeconds() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    LogCapture log;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    LoopbackHttpServer::Response ok = SupportMockService::json(200, QByteArray("ok"));
    ok.contentType = "text/plain";
    f.mock.server.route(kAdminPath, ok);
    QVERIFY(f.refreshAndWait());
    QCOMPARE(f.mock.server.requestCount(kAdminPath), 1);
    QVERIFY(log.contains(QStringLiteral("Couldn't read the admin check reply.")));
    QVERIFY(log.contains(QStringLiteral("(non-JSON body, 2 bytes)")));
    const int delays[] = {2000, 5000, 15000};
    for (int i = 0; i < 3; ++i) {
      f.scheduler.advance(delays[i] - 1);
      QTest::qWait(100);
      QCOMPARE(f.mock.server.requestCount(kAdminPath), i + 1);
      f.scheduler.advance(1);
      QTRY_COMPARE_WITH_TIMEOUT(f.mock.server.requestCount(kAdminPath), i + 2, 20000);
      QTRY_COMPARE_WITH_TIMEOUT(log.count(QStringLiteral("[Quillora Admin] account-is-admin retry failed: ")), i + 1, 20000);
    }
    f.scheduler.advance(60000);
    QTest::qWait(200);
    QCOMPARE(f.mock.server.requestCount(kAdminPath), 4);
    QVERIFY(!f.session.isAccountAdmin());
    QVERIFY(!f.session.hasPendingRetry());
  }

  void postNotAllowedFallsBackToGet() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    LogCapture log;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    f.mock.server.handle(kAdminPath, [](const LoopbackHttpServer::Request& request) {
      return request.method == "POST" ? SupportMockService::json(405, QByteArray("{}"))
                                      : SupportMockService::json(200, QByteArray(R"({"admin":true})"));
    });
    QVERIFY(f.refreshAndWait());
    QVERIFY(f.session.isAccountAdmin());
    QVERIFY(log.contains(QStringLiteral("request sent method=POST path=/api/account-is-admin")));
    QVERIFY(log.contains(QStringLiteral("request sent method=GET path=/api/account-is-admin (POST not allowed)")));
    QCOMPARE(f.mock.server.requests(kAdminPath).last().body, QByteArray());
    SupportAdminSession::setCachedIsAccountAdmin(false);
  }

  void signedOutSendsNothingAndCancelsTheRetries() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    f.mock.server.route(kAdminPath, SupportMockService::json(500, QByteArray("{}")));
    QVERIFY(f.refreshAndWait());
    QVERIFY(f.session.hasPendingRetry());
    f.mock.tokens.clearTokens();
    QVERIFY(f.refreshAndWait());
    QVERIFY(!f.session.hasPendingRetry());
    f.scheduler.advance(30000);
    QTest::qWait(100);
    QCOMPARE(f.mock.server.requestCount(kAdminPath), 1);
    QVERIFY(!f.session.isAccountAdmin());
  }

  void resultForAnEarlierSessionIsDropped() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    f.mock.tokens.storeSession(QStringLiteral("first-account"), QStringLiteral("ref"), {});
    auto slow = SupportMockService::json(200, QByteArray(R"({"admin":true})"));
    slow.delayMs = 300;
    f.mock.server.route(kAdminPath, slow);
    bool done = false;
    f.session.refreshAdminStatus([&] { done = true; });
    QTRY_COMPARE_WITH_TIMEOUT(f.mock.server.requestCount(kAdminPath), 1, 20000);
    f.mock.tokens.storeSession(QStringLiteral("second-account"), QStringLiteral("ref2"), {});
    QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
    QVERIFY(!f.session.isAccountAdmin());
    QVERIFY(!SupportAdminSession::cachedIsAccountAdmin());
  }

  // Everything that asks around one sign-in shares one request: asks while it runs wait for it,
  // asks just after take its answer, and the heartbeat a minute later asks the service again.
  void asksAroundOneSignInShareOneCheck() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    f.mock.tokens.storeSession(QStringLiteral("acc"), QStringLiteral("ref"), {});
    auto slow = SupportMockService::json(200, QByteArray(R"({"admin":true})"));
    slow.delayMs = 200;
    f.mock.server.route(kAdminPath, slow);
    int done = 0;
    for (int i = 0; i < 4; ++i) f.session.refreshAdminStatus([&] { ++done; });
    QTRY_COMPARE_WITH_TIMEOUT(done, 4, 20000);
    QVERIFY(f.session.isAccountAdmin());
    QVERIFY(f.refreshAndWait());
    QCOMPARE(f.mock.server.requestCount(kAdminPath), 1);
    f.scheduler.advance(SupportAdminSession::kFreshResultMs);
    QVERIFY(f.refreshAndWait());
    QCOMPARE(f.mock.server.requestCount(kAdminPath), 2);
    // Another account's token is never answered from the first one's check.
    f.mock.tokens.storeSession(QStringLiteral("other"), QStringLiteral("ref2"), {});
    QVERIFY(f.refreshAndWait());
    QCOMPARE(f.mock.server.requestCount(kAdminPath), 3);
    SupportAdminSession::setCachedIsAccountAdmin(false);
  }

  // The service sending the check on to another host (127.0.0.2) does not hand that host the
  // account's access token.
  void theTokenDoesNotFollowARedirectToAnotherHost() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    LoopbackHttpServer elsewhere(LoopbackHttpServer::Transport::tls, QStringLiteral("127.0.0.2"));
    QVERIFY(elsewhere.isListening());
    elsewhere.route(kAdminPath, SupportMockService::json(401, QByteArray("{}")));
    f.mock.tokens.storeSession(QStringLiteral("access-secret"), QStringLiteral("refresh-secret"), {});
    f.mock.server.redirect(kAdminPath, elsewhere.url(kAdminPath).toString(), 307);
    f.mock.server.route(kTokenPath, SupportMockService::json(400, QByteArray(R"({"error":"invalid_grant"})")));
    QVERIFY(f.refreshAndWait());
    QCOMPARE(f.mock.server.requests(kAdminPath).value(0).header("authorization"), QByteArray("Bearer access-secret"));
    const auto landed = elsewhere.requests(kAdminPath);
    QCOMPARE(landed.size(), 1);
    QVERIFY(!landed.first().headers.contains("authorization"));
    QVERIFY(!f.session.isAccountAdmin());
  }

  void roleClearedNamesTheUser() {
    QUILLORA_REQUIRE_TLS();
    AdminFixture f;
    LogCapture log;
    f.mock.tokens.storeSession(supportTestToken({{"sub", "ops-7"}}), QStringLiteral("ref"), {});
    f.session.applyAdminResult(true, QStringLiteral("account-is-admin"));
    f.session.applyAdminResult(false, QStringLiteral("account-is-admin"));
    QVERIFY(log.contains(QStringLiteral("[Quillora Admin] admin role cleared user=ops-7")));
    f.mock.tokens.setAccessToken(QStringLiteral("not-a-token"));
    f.session.applyAdminResult(true, QStringLiteral("account-is-admin"));
    QVERIFY(log.contains(QStringLiteral("[Quillora Admin] account-is-admin => true user=unknown")));
    int closed = 0;
    f.session.setCloseAdminWindow([&] { ++closed; });
    f.session.clearAdminOnSignOut();
    QCOMPARE(closed, 1);
    QVERIFY(!f.session.isAccountAdmin());
    QVERIFY(!SupportAdminSession::cachedIsAccountAdmin());
  }
};

QUILLORA_TEST_MAIN(TestSupportAdminSession)
#include "test_support_admin_session.moc"
