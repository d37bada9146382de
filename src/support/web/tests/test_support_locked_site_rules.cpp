// The locked-site pages' configuration and address rules, without a page: which row each window
// gets, what its main frame and sub-frames may show, and the extra paths its lock script allows.

#include "platform/testing/test_registry.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "support/backend/support_service_configuration.h"
#include "support/backend/support_site_rules.h"
#include "support/web/support_locked_site_web_page.h"
#include "support/web/support_window_id.h"

#include <QtTest>

Q_DECLARE_METATYPE(std::optional<QStringList>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A site at https://support.example with its challenge provider, and a sign-in flow that hands
// out one address.
struct LockedSiteRulesFixture {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  SupportServiceConfiguration configuration{*defaults};
  TestScheduler scheduler;
  int signIns = 0;
  SupportPageContext context;
  LockedSiteRulesFixture() {
    defaults->set(SupportServiceConfiguration::kOriginKey, QStringLiteral("https://support.example"));
    defaults->set(SupportServiceConfiguration::kBotChallengeHostKey, QStringLiteral("challenge.example"));
    context.configuration = &configuration;
    context.scheduler = &scheduler;
    context.beginSignIn = [this] {
      ++signIns;
      return std::optional<QUrl>(QUrl(QStringLiteral("https://support.example/app-sign-in?state=s1")));
    };
  }
};

}  // namespace

class TestSupportLockedSiteRules : public QObject {
  Q_OBJECT
 private slots:
  void rowsOfTheWindows() {
    LockedSiteRulesFixture fixture;
    using Row = SupportLockedSiteWebPage::Row;
    using L = SupportLockedSiteWebPage::LocationHandling;
    QVERIFY(!SupportLockedSiteWebPage::row(SupportWindowID::account, fixture.context));
    QVERIFY(!SupportLockedSiteWebPage::row(SupportWindowID::liveChat, fixture.context));

    const Row track = *SupportLockedSiteWebPage::row(SupportWindowID::trackTicket, fixture.context);
    QCOMPARE(track.pageURL, QUrl(QStringLiteral("https://support.example/ticket-status")));
    QCOMPARE(track.anchoredFormPath, std::optional<QString>(QStringLiteral("/ticket-status")));
    QVERIFY(track.showsDifferentAccountButton && track.watchesFormSignOut && track.sessionScript && track.allowsWebsiteAuth);
    QCOMPARE(track.location, L::form);
    QCOMPARE(SupportLockedSiteWebPage::extraAllowedPaths(track.mainFrameAllowList, track.anchoredFormPath),
             QStringList{QStringLiteral("/my-tickets")});

    const Row admin = *SupportLockedSiteWebPage::row(SupportWindowID::admin, fixture.context);
    QCOMPARE(admin.storeID, SupportSiteRules::adminWebsiteDataStoreID);
    QCOMPARE(admin.location, L::none);
    QVERIFY(!admin.sessionScript && !admin.allowsWebsiteAuth && !admin.anchoredFormPath);

    const Row signedIn = SupportLockedSiteWebPage::accountRow(true, fixture.context);
    QCOMPARE(signedIn.pageURL.path(), QStringLiteral("/account"));
    QVERIFY(signedIn.browsesPublicSite && signedIn.sessionScript && !signedIn.showsDifferentAccountButton);
    QCOMPARE(fixture.signIns, 0);
    const Row signedOut = SupportLockedSiteWebPage::accountRow(false, fixture.context);
    QCOMPARE(fixture.signIns, 1);
    QCOMPARE(signedOut.pageURL.path(), QStringLiteral("/app-sign-in"));
    QVERIFY(!signedOut.sessionScript && signedOut.preserveChallenge && signedOut.showsDifferentAccountButton);
    QCOMPARE(signedOut.location, L::account);
  }

  void extraPaths_data() {
    QTest::addColumn<std::optional<QStringList>>("list");
    QTest::addColumn<std::optional<QString>>("formPath");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no list") << std::optional<QStringList>() << std::optional<QString>(QStringLiteral("/contact"))
                             << QStringList();
    QTest::newRow("form and sign-in paths go, order and form stay")
        << std::optional<QStringList>({"/b/", "/contact/", "/signup/", "/a", "/Login"})
        << std::optional<QString>(QStringLiteral("/contact")) << QStringList({"/b/", "/a", "/Login"});
    QTest::newRow("no form path counts as root") << std::optional<QStringList>({"", "/", "/x"}) << std::optional<QString>()
                                                 << QStringList({"/x"});
  }
  void extraPaths() {
    QFETCH(std::optional<QStringList>, list);
    QFETCH(std::optional<QString>, formPath);
    QFETCH(QStringList, expected);
    QCOMPARE(SupportLockedSiteWebPage::extraAllowedPaths(list, formPath), expected);
  }

  void addressRules_data() {
    QTest::addColumn<int>("window");  // -1: the signed-in account page
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("allowed");
    const int track = int(SupportWindowID::trackTicket);
    const int contact = int(SupportWindowID::submitTicket);
    QTest::newRow("track: form") << track << "https://support.example/ticket-status" << true << true;
    QTest::newRow("track: form, slash") << track << "https://support.example/ticket-status/" << true << true;
    QTest::newRow("track: my tickets") << track << "https://WWW.support.example/my-tickets" << true << true;
    QTest::newRow("track: sign-up") << track << "https://support.example/signup?x=1" << true << true;
    QTest::newRow("track: recovery") << track << "https://support.example/account-recovery" << true << true;
    QTest::newRow("track: contact") << track << "https://support.example/contact" << true << false;
    QTest::newRow("track: root") << track << "https://support.example/" << true << false;
    QTest::newRow("track: sign-in return") << track << "https://support.example/mac-auth/return" << true << false;
    QTest::newRow("track: plain http") << track << "http://support.example/ticket-status" << true << false;
    QTest::newRow("track: sub-frame on the site") << track << "https://support.example/contact" << false << true;
    QTest::newRow("track: challenge sub-frame") << track << "http://challenge.example/c" << false << true;
    QTest::newRow("track: challenge main frame") << track << "https://challenge.example/c" << true << false;
    QTest::newRow("contact: other http sub-frame") << contact << "http://127.0.0.1:8080/f" << false << false;
    QTest::newRow("contact: about sub-frame") << contact << "about:blank" << false << true;
    QTest::newRow("contact: blob sub-frame") << contact << "blob:https://support.example/1" << false << true;
    QTest::newRow("contact: main frame anywhere on the site") << contact << "https://support.example/terms" << true << true;
    QTest::newRow("account: public site") << -1 << "https://support.example/pricing" << true << true;
    QTest::newRow("account: return") << -1 << "https://support.example/mac-auth/return/" << true << false;
    QTest::newRow("account: suffix host") << -1 << "https://evilsupport.example/" << true << false;
  }
  void addressRules() {
    QFETCH(int, window);
    QFETCH(QString, address);
    QFETCH(bool, mainFrame);
    QFETCH(bool, allowed);
    LockedSiteRulesFixture fixture;
    const SupportLockedSiteWebPage::Row row = window < 0
                                                  ? SupportLockedSiteWebPage::accountRow(true, fixture.context)
                                                  : *SupportLockedSiteWebPage::row(SupportWindowID(window), fixture.context);
    QCOMPARE(SupportLockedSiteWebPage::rowAllows(row, QUrl(address), mainFrame, fixture.configuration), allowed);
  }

  void windowIdentifiers() {
    QStringList raw;
    for (SupportWindowID id : SupportWindowIDs::all()) {
      raw << SupportWindowIDs::rawValue(id);
      QCOMPARE(SupportWindowIDs::fromRawValue(SupportWindowIDs::rawValue(id)), std::optional<SupportWindowID>(id));
    }
    QCOMPARE(raw, QStringList({"account", "submitTicket", "trackTicket", "liveChat", "vulnerability", "admin"}));
    QVERIFY(!SupportWindowIDs::fromRawValue(QStringLiteral("Account")));
    QCOMPARE(SupportWindowIDs::frameKey(SupportWindowID::liveChat), QStringLiteral("SupportWindowFrame.liveChat"));
    QCOMPARE(SupportWindowIDs::quitProtectionIdentifier(SupportWindowID::trackTicket), QStringLiteral("support:trackTicket"));
    QCOMPARE(SupportWindowIDs::title(SupportWindowID::account, false, {}), QStringLiteral("Sign in or Create Account"));
    QCOMPARE(SupportWindowIDs::minimumSize(SupportWindowID::admin), QSize(720, 640));
  }
};

QUILLORA_TEST_MAIN(TestSupportLockedSiteRules)
#include "test_support_locked_site_rules.moc"
