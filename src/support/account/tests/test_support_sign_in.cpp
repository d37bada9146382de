// The sign-in flow against the TLS stand-in of the support site: the exchange and what follows
// it, the refusals, the missing-code check on the test clock, and logs free of secrets.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "fixtures/support_account_rig.h"

#include <QUrlQuery>
#include <QtTest>

namespace {

const QString kSignInCode = QStringLiteral("Abc-def_ghiJKLmnoPQRstuVWXyz0123");  // 32 url-safe characters

QUrl returnAddress(const QString& code, const QString& state) {
  return QUrl(QStringLiteral("quillora://auth?code=%1&state=%2").arg(code, state));
}

// None of the sign-in's secrets in any line.
bool logHoldsNoSecret(const LogCapture& log, const QStringList& secrets) {
  for (const QString& line : log.lines())
    for (const QString& secret : secrets)
      if (!secret.isEmpty() && line.contains(secret)) return false;
  return true;
}

}  // namespace

class TestSupportSignIn : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void exchangeStoresTheSessionAndRefreshesInOrder() {
    SupportAccountRig rig;
    LogCapture log;
    const QString access = SupportAccountRig::accessToken(QStringLiteral("user-1"));
    const QString refresh = QStringLiteral("refresh-secret-1");
    QString verifier;
    rig.mock.server.handle(SupportAccountRig::kExchangePath, [&](const LoopbackHttpServer::Request& request) {
      verifier = SupportMockService::bodyOf(request).value(QStringLiteral("code_verifier")).toString();
      return SupportMockService::json(200, QJsonObject{{QStringLiteral("access_token"), access},
                                                       {QStringLiteral("refresh_token"), refresh},
                                                       {QStringLiteral("email"), QStringLiteral("ada@example.org")}});
    });
    SupportSignIn& flow = rig.flow();
    const std::optional<QUrl> page = flow.beginSignIn();
    QVERIFY(page);
    const QString challenge = QUrlQuery(*page).queryItemValue(QStringLiteral("code_challenge"));
    const QString state = *flow.pendingStateForTesting();
    flow.handleOpenURL(returnAddress(kSignInCode, state));
    QVERIFY(rig.settle([&] {
      return rig.windows.calls.contains(QStringLiteral("showAccount")) &&
             rig.mock.server.requestCount(SupportAccountRig::kPresencePath) > 0;
    }));

    const auto exchanges = rig.mock.server.requests(SupportAccountRig::kExchangePath);
    QCOMPARE(exchanges.size(), 1);
    QCOMPARE(exchanges.first().method, QByteArray("POST"));
    QCOMPARE(exchanges.first().header("content-type"), QByteArray("application/json"));
    QCOMPARE(exchanges.first().header("cookie"), QByteArray());
    const QJsonObject body = SupportMockService::bodyOf(exchanges.first());
    QCOMPARE(body.keys(), (QStringList{QStringLiteral("code"), QStringLiteral("code_verifier"), QStringLiteral("state")}));
    QCOMPARE(body.value(QStringLiteral("code")).toString(), kSignInCode);
    QCOMPARE(body.value(QStringLiteral("state")).toString(), state);
    QCOMPARE(SupportSignIn::codeChallenge(verifier), challenge);

    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] session stored=yes")));
    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] callback url=yes keys=code,state sessionError=none")));
    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] exchange status=200 path=/api/mac-auth-exchange")));
    const QStringList after = rig.requestPaths().mid(rig.requestPaths().indexOf(SupportAccountRig::kExchangePath) + 1);
    QCOMPARE(after.mid(0, 3), (QStringList{SupportAccountRig::ticketPath(), SupportAccountRig::kAdminPath,
                                           SupportAccountRig::kPresencePath}));
    // Presence's first heartbeat takes the sign-in's admin answer: one check per sign-in.
    QTest::qWait(300);
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kAdminPath), 1);
    QCOMPARE(rig.model->email(), std::optional<QString>(QStringLiteral("ada@example.org")));
    QCOMPARE(rig.mock.defaults->stringOr(QStringLiteral("SupportAccountEmail"), {}), QStringLiteral("ada@example.org"));
    QVERIFY(rig.model->signedIn());
    QCOMPARE(rig.model->ticketsNote(), std::optional<QString>(QStringLiteral("No tickets yet.")));
    QCOMPARE(rig.mock.tokens.currentRefreshToken(), std::optional<QString>(refresh));
    QVERIFY(logHoldsNoSecret(log, {kSignInCode, verifier, state, access, refresh, challenge}));

    // A later return for the same attempt is ignored.
    flow.handleOpenURL(returnAddress(kSignInCode, state));
    QTest::qWait(100);
    rig.scheduler.runPending();
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kExchangePath), 1);
  }

  // Any local process can hand the running copy a "quillora:" address: one for another attempt is
  // logged and ignored, and the genuine return that follows signs in with one exchange.
  void aForeignReturnIsIgnoredAndTheGenuineOneStillSignsIn_data() {
    QTest::addColumn<QString>("foreign");
    QTest::newRow("other state") << QStringLiteral("quillora://auth?code=%1&state=%2").arg(kSignInCode, QString(22, QLatin1Char('X')));
    QTest::newRow("no state") << QStringLiteral("quillora://auth?code=%1").arg(kSignInCode);
    QTest::newRow("nothing") << QStringLiteral("quillora://auth");
  }
  void aForeignReturnIsIgnoredAndTheGenuineOneStillSignsIn() {
    QFETCH(QString, foreign);
    SupportAccountRig rig;
    LogCapture log;
    rig.mock.server.route(SupportAccountRig::kExchangePath,
                          SupportMockService::json(200, QByteArray(R"({"access_token":"a.b.c","refresh_token":"r"})")));
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    const QString state = *flow.pendingStateForTesting();
    flow.handleOpenURL(QUrl(foreign));
    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] ignored a return for another attempt (state mismatch); still waiting")));
    // Long past the missing-code check: the attempt waits on.
    rig.scheduler.advance(SupportSignIn::kMissingCodeDelayMs * 10);
    QVERIFY(flow.hasPendingSignIn());
    QVERIFY(!flow.callbackReceived());
    QCOMPARE(rig.model->errorText(), std::nullopt);
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kExchangePath), 0);

    flow.handleOpenURL(returnAddress(kSignInCode, state));
    QVERIFY(rig.settle([&] { return rig.model->signedIn(); }));
    QTest::qWait(50);
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kExchangePath), 1);
    QCOMPARE(rig.mock.tokens.currentRefreshToken(), std::optional<QString>(QStringLiteral("r")));
  }

  void anAttemptNobodyAnswersEndsAtItsTimeOut() {
    SupportAccountRig rig;
    LogCapture log;
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    rig.scheduler.advance(SupportSignIn::kAttemptTimeoutMs - 1);
    QVERIFY(flow.hasPendingSignIn());
    rig.scheduler.advance(1);
    QVERIFY(!flow.hasPendingSignIn());
    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] attempt timed out")));
    QVERIFY(!rig.model->busy());
  }

  void aReturnWithoutAPendingAttemptFails() {
    const QString line = QStringLiteral("[Quillora SignIn] callback without pending verifier");
    SupportAccountRig rig;
    LogCapture log;
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    const QString state = *flow.pendingStateForTesting();
    flow.discardPendingSignIn();
    flow.handleOpenURL(returnAddress(kSignInCode, state));
    QVERIFY(log.hasLine(line));
    QCOMPARE(rig.model->errorText(), std::optional<QString>(QStringLiteral("Couldn't finish signing in. Please try again.")));
    QVERIFY(!rig.model->busy());
    QTest::qWait(50);
    QCOMPARE(rig.mock.server.totalRequestCount(), 0);
    QVERIFY(!flow.hasPendingSignIn());
  }

  void returnWithoutUsableCodeEndsAfterTwoSeconds_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("plus") << QStringLiteral("Abc-def_ghiJKLmno+QRstuVWXyz0123");
    QTest::newRow("15 characters") << QStringLiteral("Abc-def_ghiJKLm");
  }
  void returnWithoutUsableCodeEndsAfterTwoSeconds() {
    QFETCH(QString, code);
    SupportAccountRig rig;
    LogCapture log;
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    const QString state = *flow.pendingStateForTesting();
    flow.handleOpenURL(QUrl(QStringLiteral("quillora://auth?code=") + QString::fromLatin1(QUrl::toPercentEncoding(code)) +
                            QStringLiteral("&state=") + state));
    rig.scheduler.advance(1999);
    QVERIFY(!log.contains(QStringLiteral("callback missing code")));
    QVERIFY(flow.hasPendingSignIn());
    rig.scheduler.advance(1);
    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] callback missing code")));
    QVERIFY(!flow.hasPendingSignIn());
    QCOMPARE(rig.model->errorText(), std::nullopt);
    // The attempt is over: even a good return now needs a new beginSignIn.
    flow.handleOpenURL(returnAddress(kSignInCode, state));
    QTest::qWait(50);
    QCOMPARE(rig.mock.server.totalRequestCount(), 0);
  }

  void refusedExchangeLogsOnlyASafeErrorText_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("errorLine");  // empty: none
    QTest::newRow("short") << QByteArray(R"({"error":"invalid_code"})") << QStringLiteral("[Quillora SignIn] exchange error=invalid_code");
    QTest::newRow("token-like") << QByteArray(R"({"error":"bad eyJhbGciOi"})") << QString();
    QTest::newRow("120 long") << (QByteArray(R"({"error":")") + QByteArray(120, 'e') + "\"}") << QString();
  }
  void refusedExchangeLogsOnlyASafeErrorText() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, errorLine);
    SupportAccountRig rig;
    LogCapture log;
    rig.mock.server.route(SupportAccountRig::kExchangePath, SupportMockService::json(400, reply));
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    flow.handleOpenURL(returnAddress(kSignInCode, *flow.pendingStateForTesting()));
    QVERIFY(rig.settle([&] { return log.contains(QStringLiteral("exchange failed")); }));
    QVERIFY(log.containsInOrder({QStringLiteral("[Quillora SignIn] exchange status=400 path=/api/mac-auth-exchange"),
                                 QStringLiteral("[Quillora SignIn] exchange failed status=400")}));
    QCOMPARE(log.contains(QStringLiteral("exchange error=")), !errorLine.isEmpty());
    if (!errorLine.isEmpty()) QVERIFY(log.hasLine(errorLine));
    QCOMPARE(rig.model->errorText(), std::optional<QString>(SupportSignIn::kFailureMessage));
    QVERIFY(!rig.model->signedIn());
  }

  void emptyAccessTokenIsAFailure() {
    SupportAccountRig rig;
    LogCapture log;
    rig.mock.server.route(SupportAccountRig::kExchangePath,
                          SupportMockService::json(200, QByteArray(R"({"access_token":"","refresh_token":"r"})")));
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    flow.handleOpenURL(returnAddress(kSignInCode, *flow.pendingStateForTesting()));
    QVERIFY(rig.settle([&] { return log.contains(QStringLiteral("exchange failed")); }));
    QVERIFY(log.hasLine(QStringLiteral("[Quillora SignIn] exchange failed status=-1")));
    QCOMPARE(rig.mock.tokens.currentAccessToken(), std::nullopt);
  }

  void pageReturnAndSchemeReturnTogetherExchangeOnce() {
    SupportAccountRig rig;
    rig.mock.server.route(SupportAccountRig::kExchangePath,
                          SupportMockService::json(200, QByteArray(R"({"access_token":"a.b.c","refresh_token":"r"})")));
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    const QString state = *flow.pendingStateForTesting();
    QUrl page = rig.mock.server.url(QStringLiteral("/mac-auth/return"));
    page.setQuery(QStringLiteral("code=%1&state=%2").arg(kSignInCode, state));
    flow.handleSignInReturn(page);
    flow.handleOpenURL(returnAddress(kSignInCode, state));
    QVERIFY(rig.settle([&] { return rig.model->signedIn(); }));
    QTest::qWait(100);
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kExchangePath), 1);
  }

  void brokenRandomSourceFailsTheSignIn() {
    SupportAccountRig rig;
    LogCapture log;
    rig.account([](char*, qsizetype) { return false; });
    QCOMPARE(rig.flow().beginSignIn(), std::nullopt);
    QCOMPARE(rig.model->errorText(), std::optional<QString>(SupportSignIn::kFailureMessage));
    QVERIFY(!rig.flow().hasPendingSignIn());
  }

  void otherSchemesAreIgnored() {
    SupportAccountRig rig;
    SupportSignIn& flow = rig.flow();
    QVERIFY(flow.beginSignIn());
    flow.handleOpenURL(QUrl(QStringLiteral("https://example.org/?code=%1&state=%2").arg(kSignInCode, *flow.pendingStateForTesting())));
    QVERIFY(!flow.callbackReceived());
    QVERIFY(flow.hasPendingSignIn());
  }
};

QUILLORA_TEST_MAIN(TestSupportSignIn)
#include "test_support_sign_in.moc"
