// Every client of the support service and its authentication service, sent on by the service to
// another host, another port or plain http with each redirect status: the other origin receives
// none of the account's credentials in any header, cookie, body or query, and nothing it answers
// becomes the account's session.

#include "platform/testing/test_registry.h"

#include "fixtures/foreign_origins.h"
#include "fixtures/support_account_rig.h"
#include "support/backend/support_live_chat_model.h"

#include <QtTest>

namespace credential_redirects {

const QString kAccess = QStringLiteral("home-access-secret");
const QString kRefresh = QStringLiteral("home-refresh-secret");
const QString kCode = QStringLiteral("home-code-secret");
const QString kCookie = QStringLiteral("home-cookie-secret");
const QString kTokenPath = QStringLiteral("/auth/v1/token");
const QString kChatPath = QStringLiteral("/api/live-chat/state");

}  // namespace credential_redirects

using namespace credential_redirects;

class TestSupportCredentialRedirects : public QObject {
  Q_OBJECT

  // Sends the request of `client` once the service redirects its path with `status` to the
  // foreign origin `where`, then checks what reached that origin and what was kept.
  void run(const QString& client) {
    QFETCH(int, status);
    QFETCH(QString, where);
    SupportAccountRig rig;
    ForeignOrigins foreign;
    QVERIFY(foreign.otherHost.isListening());
    rig.mock.tokens.storeSession(kAccess, kRefresh, {});
    // The standard client's jar holds a cookie of the service.
    LoopbackHttpServer::Response primed = SupportMockService::json(200, QByteArray("{}"));
    primed.headers.append({QByteArray("Set-Cookie"), "sid=" + kCookie.toUtf8() + "; Path=/"});
    rig.mock.server.route(QStringLiteral("/prime"), primed);
    HttpsRequest prime;
    prime.url = rig.mock.server.url(QStringLiteral("/prime"));
    bool primedDone = false;
    rig.mock.standard.send(prime, [&](const HttpsReply&) { primedDone = true; });
    QTRY_VERIFY(primedDone);

    const auto redirect = [&](const QString& path) {
      foreign.answer(path, QJsonObject{{"entries", QJsonArray()}, {"tickets", QJsonArray()}});
      rig.mock.server.redirect(path, foreign.at(where).url(path).toString(), status);
    };
    bool done = false;
    std::unique_ptr<SupportLiveChatModel> chat;
    if (client == QLatin1String("refresh")) {
      redirect(kTokenPath);
      rig.auth.refreshSession([&](const SupportAuthService::Result<bool>&) { done = true; });
    } else if (client == QLatin1String("exchange")) {
      redirect(SupportAccountRig::kExchangePath);
      QVERIFY(rig.flow().beginSignIn());
      rig.flow().startExchange(kCode, *rig.flow().pendingStateForTesting());
    } else if (client == QLatin1String("sign-out")) {
      redirect(SupportAccountRig::kLogoutPath);
      rig.auth.signOutAtAuthService(kAccess, QStringLiteral("local"));
    } else if (client == QLatin1String("admin")) {
      redirect(SupportAccountRig::kAdminPath);
      rig.admin.runAdminCheck([&](const auto&) { done = true; });
    } else if (client == QLatin1String("presence")) {
      redirect(SupportAccountRig::kPresencePath);
      rig.presence.postPresence(kAccess, QJsonObject{{"action", "heartbeat"}},
                                [&](const auto&) { done = true; });
    } else if (client == QLatin1String("chat")) {
      redirect(kChatPath);
      chat = std::make_unique<SupportLiveChatModel>(rig.mock.configuration, rig.mock.standard, rig.scheduler,
                                                    [](std::function<void(bool)> answer) { answer(false); });
      chat->fetchState([&](const SupportLiveChatModel::FetchResult&) { done = true; });
    } else if (client == QLatin1String("functions")) {
      redirect(SupportAccountRig::ticketPath());
      rig.functions.accountTickets([&](const auto&) { done = true; });
    }
    const int before = rig.mock.server.totalRequestCount();
    // The sign-in ends in an error or a session; sign-out has no completion: once the service
    // has the request, the wait below lets any hop after it happen.
    QVERIFY(rig.settle([&] {
      if (client == QLatin1String("exchange"))
        return rig.account().errorText().has_value() || rig.mock.tokens.currentAccessToken() != kAccess;
      if (client == QLatin1String("sign-out")) return rig.mock.server.totalRequestCount() > before;
      return done;
    }));
    QTest::qWait(300);
    rig.scheduler.runPending();

    QStringList secrets{kAccess, kRefresh, kCode, kCookie, QStringLiteral("anon-key-for-tests")};
    // The sign-in's verifier and state are the attempt's own: read off what the service got.
    for (const auto& request : rig.mock.server.requests(SupportAccountRig::kExchangePath)) {
      const QJsonObject sent = SupportMockService::bodyOf(request);
      secrets << sent.value(QStringLiteral("code_verifier")).toString() << sent.value(QStringLiteral("state")).toString();
    }
    const QStringList leaks = foreign.leaks(secrets);
    QVERIFY2(leaks.isEmpty(), qPrintable(QStringLiteral("the other origin got: ") + leaks.join(QStringLiteral(", "))));
    QVERIFY(rig.mock.tokens.currentAccessToken() != std::optional<QString>(QLatin1String(ForeignOrigins::kAccess)));
    QVERIFY(rig.mock.tokens.currentRefreshToken() != std::optional<QString>(QLatin1String(ForeignOrigins::kRefresh)));
    QVERIFY(!rig.admin.isAccountAdmin());
  }

 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void tokenRefresh_data() { ForeignOrigins::addRedirectRows(); }
  void tokenRefresh() { run(QStringLiteral("refresh")); }
  void signInExchange_data() { ForeignOrigins::addRedirectRows(); }
  void signInExchange() { run(QStringLiteral("exchange")); }
  void signOut_data() { ForeignOrigins::addRedirectRows(); }
  void signOut() { run(QStringLiteral("sign-out")); }
  void adminCheck_data() { ForeignOrigins::addRedirectRows(); }
  void adminCheck() { run(QStringLiteral("admin")); }
  void presence_data() { ForeignOrigins::addRedirectRows(); }
  void presence() { run(QStringLiteral("presence")); }
  void liveChat_data() { ForeignOrigins::addRedirectRows(); }
  void liveChat() { run(QStringLiteral("chat")); }
  void serverFunctions_data() { ForeignOrigins::addRedirectRows(); }
  void serverFunctions() { run(QStringLiteral("functions")); }
};

QUILLORA_TEST_MAIN(TestSupportCredentialRedirects)
#include "test_support_credential_redirects_session.moc"
