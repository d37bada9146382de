// The support web-service client: the status rules that turn failed replies into short safe
// errors, and one request over TLS with its headers.

#include "platform/testing/test_registry.h"

#include "support/backend/support_admin_api.h"
#include "fixtures/support_mock_service.h"

#include <QtTest>

Q_DECLARE_METATYPE(SupportAdminAPIError)

class TestSupportAdminAPI : public QObject {
  Q_OBJECT
 private slots:
  void statusRules_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("kind");
    using K = SupportAdminAPIError::Kind;
    const QString generic500 = QStringLiteral("Something went wrong (HTTP 500). Please try again.");
    QTest::newRow("403 AAL2") << 403 << QByteArray(R"({"error":"AAL2 required"})") << "Sign in again to continue."
                              << int(K::authenticatorRequired);
    QTest::newRow("403 verification") << 403 << QByteArray(R"({"message":"email Verification Required"})")
                                      << "Sign in again to continue." << int(K::authenticatorRequired);
    QTest::newRow("403 empty") << 403 << QByteArray() << "You don't have access to do that." << int(K::forbidden);
    QTest::newRow("401") << 401 << QByteArray(R"({"error":"expired"})") << "Your admin session expired."
                         << int(K::unauthorized);
    QTest::newRow("429 sentence") << 429 << QByteArray(R"({"error":"Slow down please."})") << "Slow down please."
                                  << int(K::message);
    QTest::newRow("429 161") << 429 << (R"({"error":")" + QByteArray(161, 'a') + R"("})")
                             << "Too many requests. Please try again later." << int(K::rateLimited);
    QTest::newRow("429 token") << 429 << QByteArray(R"({"error":"bad eyJhbGciOi"})")
                               << "Too many requests. Please try again later." << int(K::rateLimited);
    QTest::newRow("500 trimmed msg") << 500 << QByteArray(R"({"msg":" Database is down\n"})")
                                     << "Database is down (HTTP 500)" << int(K::message);
    QTest::newRow("500 number") << 500 << QByteArray(R"({"error":42})") << "42 (HTTP 500)" << int(K::message);
    QTest::newRow("500 121") << 500 << (R"({"error":")" + QByteArray(121, 'b') + R"("})") << generic500
                             << int(K::message);
    QTest::newRow("500 token") << 500 << QByteArray(R"({"message":"token eyJabc leaked"})") << generic500
                               << int(K::message);
    QTest::newRow("502 html") << 502 << QByteArray("<html>Bad gateway</html>")
                              << "Something went wrong (HTTP 502). Please try again." << int(K::message);
    QTest::newRow("not http") << 0 << QByteArray() << "Something went wrong (HTTP 0). Please try again."
                              << int(K::message);
  }
  void statusRules() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, description);
    QFETCH(int, kind);
    const auto error = SupportAdminAPI::checkStatus(status, body);
    QVERIFY(error);
    QCOMPARE(error->errorDescription(), description);
    QCOMPARE(int(error->kind), kind);
  }

  void successPassesAnyBody() {
    QVERIFY(!SupportAdminAPI::checkStatus(200, "ok"));
    QVERIFY(!SupportAdminAPI::checkStatus(204, QByteArray()));
  }

  void requestCarriesTheCommonHeaders() {
    QUILLORA_REQUIRE_TLS();
    SupportMockService mock;
    mock.server.route(QStringLiteral("/api/account-is-admin"), SupportMockService::json(405, QByteArray("{}")));
    SupportAdminAPI api(mock.configuration, mock.ephemeral);
    std::optional<SupportAdminAPI::Result> result;
    api.send(api.endpoint(QStringLiteral("api/account-is-admin")), "POST", QStringLiteral("tok"), QJsonObject(),
             [&](const SupportAdminAPI::Result& r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY(result->error);
    QCOMPARE(result->error->errorDescription(), QStringLiteral("method_not_allowed"));
    const auto request = mock.server.requests(QStringLiteral("/api/account-is-admin")).value(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("authorization"), QByteArray("Bearer tok"));
    QVERIFY(request.header("user-agent").startsWith("Quillora/"));
    QVERIFY(request.header("user-agent").endsWith("(Linux; AdminPortal)"));
    QCOMPARE(request.header("accept"), QByteArray("application/json"));
    QCOMPARE(request.header("content-type"), QByteArray("application/json"));
    QCOMPARE(request.header("cookie"), QByteArray());
    QCOMPARE(request.body, QByteArray("{}"));
  }

  void untrustedCertificateIsATransportFailure() {
    QUILLORA_REQUIRE_TLS();
    SupportMockService mock;
    mock.server.route(QStringLiteral("/api/account-is-admin"), SupportMockService::json(200, QByteArray("{}")));
    // The certificate names localhost, not the loopback address: verification is on.
    mock.defaults->set(SupportServiceConfiguration::kOriginKey,
                       QStringLiteral("https://127.0.0.1:%1").arg(mock.server.port()));
    SupportAdminAPI api(mock.configuration, mock.ephemeral);
    std::optional<SupportAdminAPI::Result> result;
    api.send(api.endpoint(QStringLiteral("api/account-is-admin")), "GET", QStringLiteral("tok"), std::nullopt,
             [&](const SupportAdminAPI::Result& r) { result = r; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
    QVERIFY(result->error);
    QCOMPARE(result->error->kind, SupportAdminAPIError::Kind::transport);
    QCOMPARE(mock.server.totalRequestCount(), 0);
  }
};

QUILLORA_TEST_MAIN(TestSupportAdminAPI)
#include "test_support_admin_api.moc"
