// The account model over the TLS stand-in: the launch check of a remembered session, sign-out
// and its guards, switching account, the website sign-out and the ticket list.

#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "fixtures/support_account_rig.h"

#include <QtTest>

namespace {

void rememberSession(SupportAccountRig& rig, const QString& access, const QString& email = QStringLiteral("ada@example.org")) {
  rig.mock.tokens.storeSession(access, QStringLiteral("refresh-1"), email);
}

int presenceLists(const SupportAccountRig& rig) {
  int lists = 0;
  for (const auto& request : rig.mock.server.requests(SupportAccountRig::kPresencePath))
    if (SupportMockService::bodyOf(request).value(QStringLiteral("action")) == QLatin1String("list")) ++lists;
  return lists;
}

bool keyringHolds(SupportAccountRig& rig, const QString& account) {
  return rig.mock.secrets.read(SupportTokenStore::kService, account).status == SecretStore::Status::success;
}

}  // namespace

class TestSupportAccountModel : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_TLS(); }

  void rememberedOrdinarySessionStays() {
    SupportAccountRig rig;
    rememberSession(rig, SupportAccountRig::accessToken(QStringLiteral("u1")));
    SupportAccountModel& model = rig.account();
    QVERIFY(model.signedIn());
    QCOMPARE(model.email(), std::optional<QString>(QStringLiteral("ada@example.org")));
    QVERIFY(rig.settle([&] { return rig.presence.isRunning() && rig.mock.server.requestCount(SupportAccountRig::kPresencePath) > 0; }));
    // The launch check answers the admin refresh after it too; tickets wait for a sign-in in this run.
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kAdminPath), 1);
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::ticketPath()), 0);
    QVERIFY(model.tickets().isEmpty());
    QCOMPARE(model.ticketsNote(), std::nullopt);
    QVERIFY(rig.websiteData.removals.isEmpty());
  }

  void rememberedAdminSessionIsDiscarded() {
    SupportAccountRig rig;
    rig.mock.server.route(SupportAccountRig::kAdminPath, SupportMockService::json(200, QByteArray(R"({"admin":true})")));
    rememberSession(rig, SupportAccountRig::accessToken(QStringLiteral("admin-1")));
    SupportAccountModel& model = rig.account();
    QVERIFY(rig.settle([&] { return !model.signedIn(); }));
    QVERIFY(!keyringHolds(rig, SupportTokenStore::kAccessAccount));
    QVERIFY(!keyringHolds(rig, SupportTokenStore::kRefreshAccount));
    QVERIFY(!rig.mock.defaults->hasStoredValue(SupportTokenStore::kEmailKey));
    QCOMPARE(model.email(), std::nullopt);
    QCOMPARE(rig.websiteData.removals, QStringList{QStringLiteral("all")});
    QVERIFY(model.websiteWipeInFlight());
    rig.websiteData.completeAll();
    QVERIFY(!model.websiteWipeInFlight());
    QCOMPARE(rig.windows.calls, QStringList{QStringLiteral("resetAfterSignOut")});
    QVERIFY(!rig.presence.isRunning());
    QVERIFY(!rig.admin.isAccountAdmin());
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kAdminPath), 1);
    QCOMPARE(rig.mock.server.requestCount(SupportAccountRig::kPresencePath), 0);
  }

  void failedLaunchCheckKeepsTheSession() {
    SupportAccountRig rig;
    rig.mock.server.route(SupportAccountRig::kAdminPath, SupportMockService::json(500, QByteArray("{}")));
    rememberSession(rig, SupportAccountRig::accessToken(QStringLiteral("u1")));
    SupportAccountModel& model = rig.account();
    QVERIFY(rig.settle([&] { return rig.presence.isRunning(); }));
    QVERIFY(model.signedIn());
    QVERIFY(keyringHolds(rig, SupportTokenStore::kAccessAccount));
  }

  void signOutPressedTwice() {
    SupportAccountRig rig;
    const QString token = SupportAccountRig::accessToken(QStringLiteral("u1"));
    rememberSession(rig, token);
    SupportAccountModel& model = rig.account();
    QVERIFY(rig.settle([&] { return rig.presence.isRunning(); }));
    QTest::qWait(200);
    const int listsBefore = presenceLists(rig);

    model.signOut(true);
    model.signOut(true);  // ignored: the first one's wipe has not finished
    QVERIFY(!model.signedIn());
    QVERIFY(model.signOutInFlight());
    QVERIFY(!keyringHolds(rig, SupportTokenStore::kAccessAccount));
    QVERIFY(!keyringHolds(rig, SupportTokenStore::kRefreshAccount));
    QVERIFY(rig.settle([&] { return rig.mock.server.requestCount(SupportAccountRig::kLogoutPath) > 0; }));
    QTest::qWait(200);
    const auto logouts = rig.mock.server.requests(SupportAccountRig::kLogoutPath);
    QCOMPARE(logouts.size(), 1);
    QCOMPARE(logouts.first().query, QStringLiteral("scope=global"));
    QCOMPARE(logouts.first().header("authorization"), QByteArray("Bearer ") + token.toUtf8());
    // One sign-out sweep: it lists the entries with the old token.
    QCOMPARE(presenceLists(rig) - listsBefore, 1);
    QCOMPARE(rig.websiteData.removals, QStringList{QStringLiteral("all")});

    rig.websiteData.completeAll();
    QCOMPARE(rig.windows.calls, QStringList{QStringLiteral("resetAfterSignOut(present)")});
    QVERIFY(!model.signOutInFlight());
    // Signed out with nothing stored, a card's sign-out only brings the sign-in page back.
    model.signOut(true);
    QCOMPARE(rig.websiteData.removals.size(), 1);
    QCOMPARE(rig.windows.calls.last(), QStringLiteral("resetAfterSignOut(present)"));
    QCOMPARE(rig.windows.calls.size(), 2);
  }

  void useDifferentAccountSendsNothing() {
    SupportAccountRig rig;
    rememberSession(rig, SupportAccountRig::accessToken(QStringLiteral("u1")));
    SupportAccountModel& model = rig.account();
    QVERIFY(rig.settle([&] { return rig.presence.isRunning(); }));
    // Let the launch's own requests finish first.
    int requests = -1;
    QVERIFY(QTest::qWaitFor([&] {
      const int now = rig.mock.server.totalRequestCount();
      if (now == requests) return true;
      requests = now;
      QTest::qWait(300);
      return false;
    }, 10000));
    model.useDifferentAccount();
    QVERIFY(model.switchingAccount());
    QVERIFY(!model.signedIn());
    model.useDifferentAccount();
    QCOMPARE(rig.websiteData.removals, QStringList{QStringLiteral("support")});
    rig.websiteData.completeAll();
    QVERIFY(!model.switchingAccount());
    QCOMPARE(rig.windows.calls, QStringList{QStringLiteral("reloadForAccountChange")});
    QTest::qWait(200);
    QCOMPARE(rig.mock.server.totalRequestCount(), requests);
  }

  void websiteSignOutWhileSignedOutOnlyWipesTheSupportStore() {
    SupportAccountRig rig;
    SupportAccountModel& model = rig.account();
    model.handleWebsiteSignOut();
    model.handleWebsiteSignOut();
    QCOMPARE(rig.websiteData.removals, QStringList{QStringLiteral("support")});
    rig.websiteData.completeAll();
    QCOMPARE(rig.windows.calls, QStringList{QStringLiteral("resetAfterSignOut")});
  }

  void ticketsNoteFollowsTheLoad() {
    SupportAccountRig rig;
    rememberSession(rig, SupportAccountRig::accessToken(QStringLiteral("u1")));
    SupportAccountModel& model = rig.account();
    bool done = false;
    model.loadTickets([&] { done = true; });
    QVERIFY(rig.settle([&] { return done; }));
    QCOMPARE(model.ticketsNote(), std::optional<QString>(QStringLiteral("No tickets yet.")));

    rig.mock.server.route(SupportAccountRig::ticketPath(), SupportMockService::json(500, QByteArray()));
    done = false;
    model.loadTickets([&] { done = true; });
    QVERIFY(rig.settle([&] { return done; }));
    QVERIFY(model.ticketsNote().has_value());
    QVERIFY(model.ticketsNote() != std::optional<QString>(QStringLiteral("No tickets yet.")));
  }

  void factoryResetReachesTheAccount() {
    SupportAccountRig rig;
    rememberSession(rig, SupportAccountRig::accessToken(QStringLiteral("u1")));
    SupportAccountModel& model = rig.account();
    SupportAccountReset& reset = model;
    QCOMPARE(reset.currentAccessToken(), *rig.mock.tokens.currentAccessToken());
    reset.signOut(true);
    QVERIFY(!model.signedIn());
    rig.websiteData.completeAll();
    QCOMPARE(rig.windows.calls, QStringList{QStringLiteral("resetAfterSignOut(present)")});
  }
};

QUILLORA_TEST_MAIN(TestSupportAccountModel)
#include "test_support_account_model.moc"
