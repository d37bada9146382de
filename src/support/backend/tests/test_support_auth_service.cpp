// Renewal and sign-out at the hosted authentication service over the TLS loopback: what is
// stored from a reply, what a failure says, single-flight renewal, and the factor list.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "support/backend/support_auth_service.h"
#include "fixtures/support_mock_service.h"

#include <QJsonArray>
#include <QtTest>

namespace {

const QString kRenewPath = QStringLiteral("/auth/v1/token");

std::optional<SupportAuthService::Result<bool>> renewAndWait(SupportAuthService& service) {
  std::optional<SupportAuthService::Result<bool>> outcome;
  service.refreshSession([&](const SupportAuthService::Result<bool>& r) { outcome = r; });
  if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 20000)) return std::nullopt;
  return outcome;
}

}  // namespace

class TestSupportAuthService : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void renewalStoresTheReply() {
    SupportMockService mock;
    mock.tokens.storeSession(QStringLiteral("old-access"), QStringLiteral("old-refresh"), QStringLiteral("a@example.org"));
    mock.server.route(kRenewPath, SupportMockService::json(200, QJsonObject{
        {"access_token", "new-access"}, {"refresh_token", "new-refresh"}, {"user", QJsonObject{{"email", "b@example.org"}}}}));
    SupportAuthService service(mock.configuration, mock.tokens, mock.standard);
    const auto outcome = renewAndWait(service);
    QVERIFY(outcome && !outcome->error && outcome->value);
    QCOMPARE(mock.tokens.currentAccessToken(), std::optional<QString>(QStringLiteral("new-access")));
    QCOMPARE(mock.tokens.currentRefreshToken(), std::optional<QString>(QStringLiteral("new-refresh")));
    QCOMPARE(mock.defaults->stringOr(SupportTokenStore::kEmailKey, {}), QStringLiteral("b@example.org"));
    const auto request = mock.server.requests(kRenewPath).first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.query, QStringLiteral("grant_type=refresh_token"));
    QCOMPARE(request.header("apikey"), QByteArray("anon-key-for-tests"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer anon-key-for-tests"));
    QCOMPARE(SupportMockService::bodyOf(request), (QJsonObject{{"refresh_token", "old-refresh"}}));

    // Without a new refresh token or e-mail the stored ones stay.
    mock.server.route(kRenewPath, SupportMockService::json(200, QJsonObject{{"access_token", "third"}}));
    QVERIFY(renewAndWait(service)->value);
    QCOMPARE(mock.tokens.currentRefreshToken(), std::optional<QString>(QStringLiteral("new-refresh")));
    QCOMPARE(mock.defaults->stringOr(SupportTokenStore::kEmailKey, {}), QStringLiteral("b@example.org"));
  }

  void noRefreshTokenSendsNothing() {
    SupportMockService mock;
    SupportAuthService service(mock.configuration, mock.tokens, mock.standard);
    const auto outcome = renewAndWait(service);
    QVERIFY(outcome && !outcome->error && !outcome->value);
    QCOMPARE(mock.server.totalRequestCount(), 0);
  }

  void concurrentRenewalsShareOneRequest() {
    SupportMockService mock;
    mock.tokens.storeSession(QStringLiteral("a0"), QStringLiteral("r0"), {});
    int served = 0;
    mock.server.handle(kRenewPath, [&](const LoopbackHttpServer::Request&) {
      ++served;
      auto response = SupportMockService::json(200, QJsonObject{{"access_token", QStringLiteral("a%1").arg(served)},
                                                               {"refresh_token", QStringLiteral("r%1").arg(served)}});
      response.delayMs = 200;
      return response;
    });
    SupportAuthService service(mock.configuration, mock.tokens, mock.standard);
    int done = 0;
    for (int i = 0; i < 3; ++i)
      service.refreshSession([&](const SupportAuthService::Result<bool>& r) { done += (!r.error && r.value) ? 1 : 0; });
    QTRY_COMPARE_WITH_TIMEOUT(done, 3, 20000);
    QCOMPARE(served, 1);
    QCOMPARE(mock.tokens.currentRefreshToken(), std::optional<QString>(QStringLiteral("r1")));
  }

  void failuresKeepTheTokens_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("description");
    QTest::newRow("401") << 401 << QByteArray("{}") << "Couldn't renew your session (HTTP 401). auth";
    QTest::newRow("400 120") << 400 << (R"({"error_description":")" + QByteArray(120, 'x') + R"("})")
                             << "Couldn't renew your session (HTTP 400). " + QString(120, QLatin1Char('x'));
    QTest::newRow("400 121") << 400 << (R"({"error_description":")" + QByteArray(121, 'x') + R"("})")
                             << "Couldn't renew your session (HTTP 400). Please try again.";
    QTest::newRow("429 token") << 429 << QByteArray(R"({"msg":"eyJhbGc"})")
                               << "Couldn't renew your session (HTTP 429). Please try again later.";
    QTest::newRow("429 empty first") << 429 << QByteArray(R"({"error":"","msg":"Wait a minute"})")
                                     << "Couldn't renew your session (HTTP 429). Please try again later.";
    QTest::newRow("200 no token") << 200 << QByteArray(R"({"refresh_token":"r"})") << "Couldn't sign in. Please try again.";
    QTest::newRow("200 not json") << 200 << QByteArray("ok") << "Couldn't sign in. Please try again.";
  }
  void failuresKeepTheTokens() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, description);
    SupportMockService mock;
    LogCapture log;
    mock.tokens.storeSession(QStringLiteral("keep-access"), QStringLiteral("keep-refresh"), {});
    mock.server.route(kRenewPath, SupportMockService::json(status, body));
    SupportAuthService service(mock.configuration, mock.tokens, mock.standard);
    const auto outcome = renewAndWait(service);
    QVERIFY(outcome && outcome->error);
    QCOMPARE(outcome->error->errorDescription(), description);
    QCOMPARE(mock.tokens.currentAccessToken(), std::optional<QString>(QStringLiteral("keep-access")));
    QCOMPARE(mock.tokens.currentRefreshToken(), std::optional<QString>(QStringLiteral("keep-refresh")));
    QCOMPARE(log.count(QStringLiteral("keep-refresh")), 0);
  }

  void signOutEndsTheSessionAtTheService() {
    SupportMockService mock;
    mock.server.route(QStringLiteral("/auth/v1/logout"), SupportMockService::json(204, QByteArray()));
    SupportAuthService service(mock.configuration, mock.tokens, mock.standard);
    service.signOutAtAuthService(QString(), QStringLiteral("global"));
    service.signOutAtAuthService(QStringLiteral("leaving"), QStringLiteral("global"));
    QTRY_COMPARE_WITH_TIMEOUT(mock.server.totalRequestCount(), 1, 20000);
    const auto request = mock.server.requests().first();
    QCOMPARE(request.path, QStringLiteral("/auth/v1/logout"));
    QCOMPARE(request.query, QStringLiteral("scope=global"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer leaving"));
    QCOMPARE(request.header("apikey"), QByteArray("anon-key-for-tests"));
    QCOMPARE(request.body, QByteArray("{}"));
  }

  void verifiedFactors() {
    const QJsonObject reply = QJsonDocument::fromJson(R"({"user":{"factors":[
        {"id":"f1","factor_type":"totp","status":"verified"},
        {"id":"f2","factor_type":"phone","status":"verified"},
        {"id":"f3","status":"verified"},
        {"id":"f1","type":"totp","status":"verified"},
        {"id":"f4","type":"totp","status":"unverified"},
        {"id":"","status":"verified"}]}})").object();
    QCOMPARE(SupportAuthService::verifiedTOTPFactorIDs(reply), (QStringList{"f1", "f3"}));
    const QJsonObject split = QJsonDocument::fromJson(
        R"({"totp":[{"id":"t","status":"verified"}],"all":[{"id":"a","status":"verified"},7]})").object();
    QCOMPARE(SupportAuthService::verifiedTOTPFactorIDs(split), (QStringList{"t", "a"}));
  }
};

QUILLORA_TEST_MAIN(TestSupportAuthService)
#include "test_support_auth_service.moc"
