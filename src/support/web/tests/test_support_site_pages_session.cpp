// The support pages in real web views on the TLS stand-in: the ticket status page keeping to its
// paths with its notice, sign-in returns that never load, sub-frames and new windows, the account
// and administration pages' scripts and messages, the clear-storage script that runs once, and
// the live-chat page.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"

#include "platform/testing/test_environment.h"
#include "fixtures/support_page_rig.h"
#include "fixtures/support_test_tokens.h"
#include "support/web/support_live_chat_web_page.h"
#include "support/web/support_locked_site_web_page.h"

#include <QtTest>

QUILLORA_WEB_TEST_PROCESS()

namespace {

const QString kTrackNotice = QStringLiteral("You can use Quillora Support on this page. Close this window to leave.");

QString notice(const SupportSiteWebPage& page) { return page.blockedLinkNotice().value_or(QStringLiteral("<none>")); }

}  // namespace

class TestSupportSitePagesSession : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QUILLORA_REQUIRE_TLS();
  }

  void ticketStatusKeepsToItsPathsWithItsNotice() {
    SupportPageRig rig;
    rig.mock.server.routeHtml(QStringLiteral("/ticket-status"),
                              QStringLiteral("<!doctype html><a id=contact href=\"/contact\">Contact</a>"
                                             "<a id=mine href=\"/my-tickets/\">Mine</a><a id=login href=\"/login\">Log in</a>"));
    rig.mock.server.routeHtml(QStringLiteral("/my-tickets/"), QStringLiteral("<!doctype html><title>Mine</title>"));
    rig.mock.server.routeHtml(QStringLiteral("/contact"), QStringLiteral("<!doctype html><title>Contact</title>"));
    const QString returnAddress = rig.mock.server.url(QStringLiteral("/mac-auth/return?code=c1&state=s1")).toString();
    rig.mock.server.redirect(QStringLiteral("/login"), returnAddress);
    auto page = SupportLockedSiteWebPage::makePage(SupportWindowID::trackTicket, rig.context);
    QVERIFY(rig.shows(*page, QStringLiteral("/ticket-status")));
    QVERIFY(page->showsDifferentAccountButton());

    QSignalSpy noticeChanged(page.get(), &SupportSiteWebPage::blockedLinkNoticeChanged);
    rig.value(*page, QStringLiteral("document.getElementById('contact').click(), true"));
    QVERIFY(rig.settle([&] { return page->blockedLinkNotice().has_value(); }, 10000));
    QCOMPARE(notice(*page), kTrackNotice);
    rig.scheduler.advance(5000);
    QCOMPARE(notice(*page), kTrackNotice);
    // A second refusal starts the eight seconds again.
    const int shown = int(noticeChanged.count());
    rig.value(*page, QStringLiteral("document.getElementById('contact').click(), true"));
    QVERIFY(rig.settle([&] { return noticeChanged.count() > shown; }, 10000));
    rig.scheduler.advance(5000);
    QCOMPARE(notice(*page), kTrackNotice);
    rig.scheduler.advance(3000);
    QCOMPARE(notice(*page), QStringLiteral("<none>"));
    QCOMPARE(rig.mock.server.requestCount(QStringLiteral("/contact")), 0);

    // A sign-in page that sends the browser back with a code: the return never loads.
    rig.value(*page, QStringLiteral("document.getElementById('login').click(), true"));
    QVERIFY(rig.settle([&] { return !rig.signInReturns.isEmpty(); }));
    QCOMPARE(rig.signInReturns.first().toString(), returnAddress);
    QCOMPARE(rig.mock.server.requestCount(QStringLiteral("/mac-auth/return")), 0);

    rig.value(*page, QStringLiteral("document.getElementById('mine').click(), true"));
    QVERIFY(rig.shows(*page, QStringLiteral("/my-tickets/")));
    // window.open with a return address goes to the sign-in flow too.
    rig.value(*page, QStringLiteral("window.open('quillora://auth?code=c2&state=s2'), true"));
    QVERIFY(rig.settle([&] { return rig.signInReturns.size() == 2; }));
    QCOMPARE(rig.signInReturns.last().scheme(), QStringLiteral("quillora"));
    QCOMPARE(page->webPage()->url().path(), QStringLiteral("/my-tickets/"));
  }

  void subFramesAndNewWindows() {
    SupportPageRig rig;
    rig.plain.routeHtml(QStringLiteral("/frame"), QStringLiteral("<!doctype html>other"));
    rig.plain.routeHtml(QStringLiteral("/challenge"), QStringLiteral("<!doctype html>challenge"));
    rig.mock.server.routeHtml(
        QStringLiteral("/contact"),
        QStringLiteral("<!doctype html><iframe src=\"http://127.0.0.1:%1/frame\"></iframe>"
                       "<iframe src=\"http://challenge.localhost:%1/challenge\"></iframe>")
            .arg(rig.plain.port()));
    auto page = SupportLockedSiteWebPage::makePage(SupportWindowID::submitTicket, rig.context);
    QVERIFY(rig.shows(*page, QStringLiteral("/contact")));
    QVERIFY(rig.settle([&] { return rig.plain.requestCount(QStringLiteral("/challenge")) > 0; }, 15000));
    QTest::qWait(500);
    QCOMPARE(rig.plain.requestCount(QStringLiteral("/frame")), 0);
    // A refused sub-frame is no link activation: no notice.
    QVERIFY(!page->blockedLinkNotice());

    rig.value(*page, QStringLiteral("window.open(%1), true")
                         .arg(SupportPageScripts::scriptStringLiteral(rig.mock.server.url(QStringLiteral("/contact?second=1")).toString())));
    QVERIFY(rig.settle([&] { return page->webPage()->url().query() == QLatin1String("second=1"); }));
    rig.value(*page, QStringLiteral("window.open('https://example.org/'), true"));
    QVERIFY(rig.settle([&] { return page->blockedLinkNotice().has_value(); }, 10000));
    QCOMPARE(page->webPage()->url().query(), QStringLiteral("second=1"));
  }

  void accountAndAdministrationPages() {
    SupportPageRig rig;
    rig.mock.tokens.storeSession(supportTestToken({{QStringLiteral("sub"), QStringLiteral("u-1")},
                                                   {QStringLiteral("exp"), qint64(4102444800)}}),
                                 QStringLiteral("r-1"), {});
    rig.mock.server.routeHtml(QStringLiteral("/account"), QStringLiteral("<!doctype html><title>Account</title>"));
    rig.mock.server.routeHtml(QStringLiteral("/admin"), QStringLiteral("<!doctype html><title>Admin</title>"));
    const QString key = SupportPageScripts::scriptStringLiteral(rig.storageKey());
    const QString postLogin = QStringLiteral("window.__quilloraPost('quilloraAccountLocation', '/login/'), true");

    auto admin = SupportLockedSiteWebPage::makePage(SupportWindowID::admin, rig.context);
    QVERIFY(rig.shows(*admin, QStringLiteral("/admin")));
    QVERIFY(!SupportPageRig::scriptNames(*admin).contains(QStringLiteral("quillora-website-session")));
    QVERIFY(rig.value(*admin, QStringLiteral("localStorage.getItem(%1)").arg(key)).isNull());
    rig.value(*admin, postLogin);
    QTest::qWait(500);
    rig.scheduler.runPending();
    QCOMPARE(rig.websiteSignOuts, 0);

    auto account = SupportLockedSiteWebPage::makeAccountPage(true, rig.context);
    QVERIFY(rig.shows(*account, QStringLiteral("/account")));
    QVERIFY(rig.value(*account, QStringLiteral("localStorage.getItem(%1)").arg(key)).toString().contains(QStringLiteral("r-1")));
    rig.value(*account, postLogin);
    QVERIFY(rig.settle([&] { return rig.websiteSignOuts == 1; }, 10000));

    // Signing in: a fresh sign-in address, the different-account button, no session script.
    rig.mock.server.routeHtml(QStringLiteral("/app-sign-in"), QStringLiteral("<!doctype html><title>Sign in</title>"));
    QSignalSpy button(account.get(), &SupportLockedSiteWebPage::showsDifferentAccountButtonChanged);
    account->showSignIn(false);
    QVERIFY(rig.shows(*account, QStringLiteral("/app-sign-in")));
    QCOMPARE(account->webPage()->url().query(), QStringLiteral("code_challenge=cc1&state=st1"));
    QVERIFY(account->showsDifferentAccountButton());
    QCOMPARE(button.count(), 1);
    QVERIFY(!SupportPageRig::scriptNames(*account).contains(QStringLiteral("quillora-website-session")));
    account.reset();
    rig.scheduler.runPending();
    QCOMPARE(rig.pendingDiscarded, 1);
  }

  void clearStorageRunsOnceAfterASignOut() {
    SupportPageRig rig;
    rig.mock.server.routeHtml(QStringLiteral("/account"), QStringLiteral("<!doctype html><title>Account</title>"));
    auto account = SupportLockedSiteWebPage::makeAccountPage(true, rig.context);
    QVERIFY(rig.shows(*account, QStringLiteral("/account")));
    rig.value(*account, QStringLiteral("localStorage.setItem('x', '1'), sessionStorage.setItem('y', '1'), true"));

    account->installScripts(false, false, true);
    account->setClearsStorageOnce();
    account->clearStorageNow();
    QVERIFY(rig.settle([&] { return rig.value(*account, QStringLiteral("localStorage.getItem('x')")).isNull(); }, 10000));
    QVERIFY(rig.value(*account, QStringLiteral("sessionStorage.getItem('y')")).isNull());
    rig.value(*account, QStringLiteral("localStorage.setItem('x', '2'), true"));
    account->load(rig.mock.server.url(QStringLiteral("/account")));
    QVERIFY(rig.settle([&] { return !account->clearsStorageOnce(); }));
    QVERIFY(rig.value(*account, QStringLiteral("localStorage.getItem('x')")).isNull());
    QVERIFY(!SupportPageRig::scriptNames(*account).contains(QStringLiteral("quillora-clear-storage")));

    rig.value(*account, QStringLiteral("localStorage.setItem('x', '3'), true"));
    account->load(rig.mock.server.url(QStringLiteral("/account")));
    QVERIFY(rig.shows(*account, QStringLiteral("/account")));
    QCOMPARE(rig.value(*account, QStringLiteral("localStorage.getItem('x')")).toString(), QStringLiteral("3"));
  }

  void liveChatPageShowsTheChatOnly() {
    SupportPageRig rig;
    rig.mock.server.routeHtml(QStringLiteral("/"), QStringLiteral(
        "<!doctype html><p id=other>News</p><a id=pricing href=\"/pricing\">Pricing</a>"
        "<button aria-label=\"Open Live Chat with Quillora Support\" onclick=\"window.opened=(window.opened||0)+1\">Chat</button>"
        "<div class=\"fixed right-5 z-50 flex-col\">Panel</div>"));
    SupportLiveChatWebPage page(rig.context);
    QVERIFY(rig.shows(page, QStringLiteral("/")));
    QVERIFY(SupportPageRig::scriptNames(page).contains(QStringLiteral("quillora-live-chat-lock")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.value(page, QStringLiteral("window.opened || 0")).toInt(), 1, 10000);
    QCOMPARE(rig.value(page, QStringLiteral("document.querySelector('button').getAttribute('data-quillora-live-chat')")).toString(),
             QStringLiteral("open"));
    QCOMPARE(rig.value(page, QStringLiteral("document.querySelector('div.fixed').getAttribute('data-quillora-live-chat')")).toString(),
             QStringLiteral("panel"));
    QCOMPARE(rig.value(page, QStringLiteral("getComputedStyle(document.getElementById('other')).visibility")).toString(),
             QStringLiteral("hidden"));
    // An outside link shows the chat's own notice.
    rig.value(page, QStringLiteral("document.getElementById('pricing').click(), true"));
    QVERIFY(rig.settle([&] { return page.blockedLinkNotice().has_value(); }, 10000));
    QCOMPARE(*page.blockedLinkNotice(), QStringLiteral("You can use Live Chat on this page. Close this window to leave."));
    page.dismissBlockedLinkNotice();
    QVERIFY(!page.blockedLinkNotice());
    rig.scheduler.advance(8000);
    QVERIFY(!page.blockedLinkNotice());
  }
};

QUILLORA_TEST_MAIN(TestSupportSitePagesSession)
#include "test_support_site_pages_session.moc"
