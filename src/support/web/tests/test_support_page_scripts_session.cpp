// The support page scripts in real web pages served by the TLS stand-in: the session record
// round trip with awkward keys, the get-help lock, the relays' sender checks and the website
// sign-out watcher.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"

#include "platform/testing/test_environment.h"
#include "platform/web/web_script_bridge.h"
#include "support/web/support_page_relays.h"
#include "support/account/support_page_scripts.h"
#include "support/account/support_website_session.h"
#include "support/web/support_website_sign_out_watcher.h"
#include "fixtures/support_mock_service.h"
#include "fixtures/support_test_tokens.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QtTest>

QUILLORA_WEB_TEST_PROCESS()

namespace {

const QString kContactPage = QStringLiteral(
    "<!doctype html><title>Contact</title><a id=terms href=\"/terms\">Terms</a>"
    "<button id=login>Log in</button><form><button id=formsignin type=button>Sign in</button></form>");

// One support page in its own off-the-record profile, with the message channel and both relays
// (made for the mock's site), and every path the location relay delivered.
struct ScriptedPage {
  explicit ScriptedPage(const SupportServiceConfiguration& configuration)
      : page(&profile), messaging(&page), blocked(configuration), location(configuration) {
    messaging.addHandler(QStringLiteral("quilloraBlockedLink"), &blocked);
    messaging.addHandler(QStringLiteral("quilloraAccountLocation"), &location);
    blocked.onBlocked = [this] { ++blockedCount; };
    location.onPath = [this](const QString& path) { paths << path; };
  }
  void addScript(const QString& name, const QString& source) { page.scripts().insert(supportDocumentScript(name, source)); }
  bool load(const QUrl& url) {
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(url);
    return loaded.wait(30000) && loaded.first().first().toBool();
  }
  QVariant value(const QString& expression) {
    std::optional<WebScriptReply> reply;
    evaluateWebScript(&page, expression, [&](const WebScriptReply& r) { reply = r; });
    if (!QTest::qWaitFor([&] { return reply.has_value(); }, 15000)) return QStringLiteral("<no reply>");
    if (reply->status != WebScriptReply::Status::value) return QStringLiteral("<failed: %1>").arg(reply->message);
    return reply->value;
  }

  QWebEngineProfile profile;  // off the record
  QWebEnginePage page;
  SupportPageMessaging messaging;
  SupportBlockedLinkRelay blocked;
  SupportAccountLocationRelay location;
  int blockedCount = 0;
  QStringList paths;
};

QString lockScript(const SupportServiceConfiguration& configuration, bool websiteAuth, const QString& formPath) {
  return SupportPageScripts::getHelpLockScript(SupportPageScripts::siteOf(configuration), false, true, false,
                                               websiteAuth, formPath, {});
}

}  // namespace

class TestSupportPageScriptsSession : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QUILLORA_REQUIRE_TLS();
  }

  void sessionRecordAndOriginSurviveAwkwardText() {
    SupportMockService mock;
    mock.defaults->set(SupportServiceConfiguration::kProjectRefKey, QStringLiteral("odd\"ref\\x"));
    const QString key = SupportWebsiteSession::storageKey(mock.configuration);
    QCOMPARE(key, QStringLiteral("sb-odd\"ref\\x-auth-token"));
    const QString access = supportTestToken({{QStringLiteral("sub"), QStringLiteral("u-1")},
                                             {QStringLiteral("email"), QStringLiteral("</script><b>@example.org")},
                                             {QStringLiteral("exp"), qint64(4102444800)}});
    mock.tokens.storeSession(access, QStringLiteral("refresh\"\\1"), {});
    const std::optional<QString> script = SupportPageScripts::websiteSessionScript(mock.tokens, mock.configuration, 1700000000);
    QVERIFY(script);
    QVERIFY(script->contains(QStringLiteral("\\u003c/script>")));
    QVERIFY(!script->contains(QStringLiteral("</script>")));
    mock.server.routeHtml(QStringLiteral("/account"), QStringLiteral("<!doctype html><title>Account</title>"));

    ScriptedPage page(mock.configuration);
    page.addScript(QStringLiteral("session"), *script);
    QVERIFY(page.load(mock.server.url(QStringLiteral("/account"))));
    const QString stored = page.value(QStringLiteral("localStorage.getItem(%1)").arg(SupportPageScripts::scriptStringLiteral(key))).toString();
    const auto record = SupportWebsiteSession::sessionRecord(access, QStringLiteral("refresh\"\\1"), {}, 1700000000);
    QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()), QJsonDocument::fromJson(record->toUtf8()));
    QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("user")).toObject().value(QStringLiteral("email")),
             QJsonValue(QStringLiteral("</script><b>@example.org")));

    // An origin that needs quoting reads back as given.
    const QString origin = QStringLiteral("https://odd\"origin\\x");
    const QString prelude = SupportPageScripts::supportScriptPrelude({origin, {QStringLiteral("localhost")}});
    QCOMPARE(page.value(QStringLiteral("(function(){") + prelude + QStringLiteral("\nreturn quilloraOrigin;})()")).toString(), origin);
  }

  void getHelpLockKeepsTheFormPage() {
    SupportMockService mock;
    mock.server.routeHtml(QStringLiteral("/contact"), kContactPage);
    mock.server.routeHtml(QStringLiteral("/login"), QStringLiteral("<!doctype html><title>Log in</title>"));
    ScriptedPage page(mock.configuration);
    page.addScript(QStringLiteral("lock"), lockScript(mock.configuration, true, QStringLiteral("/contact")));
    QVERIFY(page.load(mock.server.url(QStringLiteral("/contact"))));
    QTRY_VERIFY_WITH_TIMEOUT(page.paths.contains(QStringLiteral("/contact")), 10000);

    QCOMPARE(page.value(QStringLiteral("history.pushState(null, '', '/terms'), location.pathname")).toString(),
             QStringLiteral("/contact"));
    QCOMPARE(page.value(QStringLiteral("document.getElementById('terms').click(), location.pathname")).toString(),
             QStringLiteral("/contact"));
    QTRY_COMPARE_WITH_TIMEOUT(page.blockedCount, 1, 10000);

    QSignalSpy loaded(&page.page, &QWebEnginePage::loadFinished);
    page.value(QStringLiteral("document.getElementById('login').click(), true"));
    QVERIFY(loaded.wait(30000));
    QCOMPARE(page.page.url().path(), QStringLiteral("/login"));
    QCOMPARE(page.page.url().query(QUrl::FullyEncoded), QStringLiteral("redirect=%2Fcontact"));
  }

  void watcherSignsOutOnceAfterTheSiteDroppedItsSession() {
    SupportMockService mock;
    mock.server.routeHtml(QStringLiteral("/account"), QStringLiteral("<!doctype html><title>Account</title>"));
    mock.tokens.storeSession(supportTestToken({{QStringLiteral("sub"), QStringLiteral("u-1")}}), QStringLiteral("r-1"), {});
    const QString key = SupportWebsiteSession::storageKey(mock.configuration);
    int signOuts = 0;
    SupportWebsiteSignOutWatcher watcher(key, [&] { ++signOuts; });
    ScriptedPage page(mock.configuration);
    page.location.onPath = [&](const QString& path) {
      page.paths << path;
      watcher.observe(path, &page.page);
    };
    page.addScript(QStringLiteral("session"), *SupportPageScripts::websiteSessionScript(mock.tokens, mock.configuration, 1700000000));
    page.addScript(QStringLiteral("lock"), lockScript(mock.configuration, false, {}));
    QVERIFY(page.load(mock.server.url(QStringLiteral("/account"))));
    QTRY_VERIFY_WITH_TIMEOUT(watcher.sawSession(), 10000);

    page.value(QStringLiteral("localStorage.removeItem(%1), history.pushState(null, '', '/login/'), true")
                   .arg(SupportPageScripts::scriptStringLiteral(key)));
    QTRY_COMPARE_WITH_TIMEOUT(signOuts, 1, 10000);
    const int reports = int(page.paths.size());
    page.value(QStringLiteral("history.pushState(null, '', '/login'), true"));
    QTRY_VERIFY_WITH_TIMEOUT(page.paths.size() > reports, 10000);
    QTest::qWait(300);
    QCOMPARE(signOuts, 1);
  }

  void watcherNeedsASessionSeenFirst() {
    SupportMockService mock;
    mock.server.routeHtml(QStringLiteral("/login"), QStringLiteral("<!doctype html><title>Log in</title>"));
    int signOuts = 0;
    SupportWebsiteSignOutWatcher watcher(SupportWebsiteSession::storageKey(mock.configuration), [&] { ++signOuts; });
    ScriptedPage page(mock.configuration);
    QVERIFY(page.load(mock.server.url(QStringLiteral("/login"))));
    // Not JSON in the entry counts as no session.
    page.value(QStringLiteral("localStorage.setItem(%1, '{oops'), true")
                   .arg(SupportPageScripts::scriptStringLiteral(SupportWebsiteSession::storageKey(mock.configuration))));
    watcher.observe(QStringLiteral("/login"), &page.page);
    QTest::qWait(500);
    QCOMPARE(signOuts, 0);
    QVERIFY(!watcher.sawSession());
  }

  void liveChatLockKeepsToTheChat() {
    SupportMockService mock;
    mock.server.routeHtml(QStringLiteral("/"), QStringLiteral(
        "<!doctype html><title>Home</title><p id=other>News</p><a id=terms href=\"/terms\">Terms</a>"
        "<button aria-label=\"Open Live Chat with Quillora Support\" onclick=\"window.opened=(window.opened||0)+1\">Chat</button>"
        "<div class=\"fixed right-5 z-50 flex-col\">Panel</div>"));
    mock.server.routeHtml(QStringLiteral("/pricing"), QStringLiteral("<!doctype html><title>Pricing</title>"));
    ScriptedPage page(mock.configuration);
    page.addScript(QStringLiteral("chat"), SupportPageScripts::liveChatLockScript(SupportPageScripts::siteOf(mock.configuration)));
    QSignalSpy loaded(&page.page, &QWebEnginePage::loadFinished);
    page.page.load(mock.server.url(QStringLiteral("/pricing")));
    // Off the chat's paths the page goes home.
    QTRY_COMPARE_WITH_TIMEOUT(page.page.url().path(), QStringLiteral("/"), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(page.paths.contains(QStringLiteral("/")), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(page.value(QStringLiteral("window.opened || 0")).toInt(), 1, 10000);
    QCOMPARE(page.value(QStringLiteral("document.querySelector('div.fixed').getAttribute('data-quillora-live-chat')")).toString(),
             QStringLiteral("panel"));
    QCOMPARE(page.value(QStringLiteral("getComputedStyle(document.getElementById('other')).visibility")).toString(),
             QStringLiteral("hidden"));
    QCOMPARE(page.value(QStringLiteral("history.pushState(null, '', '/pricing'), location.pathname")).toString(), QStringLiteral("/"));
    page.value(QStringLiteral("document.getElementById('terms').click(), true"));
    QTRY_COMPARE_WITH_TIMEOUT(page.blockedCount, 1, 10000);
  }

  void foreignSendersReachNoRelay() {
    SupportMockService mock;
    LoopbackHttpServer plain;
    plain.routeHtml(QStringLiteral("/login"), QStringLiteral("<!doctype html><title>Plain</title>"));
    // The frame on the www host tries the parent's channel; cross-origin, it cannot.
    mock.server.routeHtml(QStringLiteral("/framed"),
                          QStringLiteral("<!doctype html><script>try{parent.__quilloraPost('quilloraAccountLocation','/login');}"
                                         "catch(e){}try{qt.webChannelTransport.send('x');}catch(e){}</script>"));
    mock.server.routeHtml(QStringLiteral("/host"), QStringLiteral("<!doctype html><iframe src=\"%1\"></iframe>")
                                                      .arg(mock.server.url(QStringLiteral("/framed"), QStringLiteral("www.localhost")).toString()));
    for (const QUrl& url : {plain.url(QStringLiteral("/login")), mock.server.url(QStringLiteral("/host"))}) {
      ScriptedPage page(mock.configuration);
      page.addScript(QStringLiteral("lock"), lockScript(mock.configuration, false, {}));
      QVERIFY(page.load(url));
      QTRY_COMPARE_WITH_TIMEOUT(mock.server.requestCount(QStringLiteral("/framed")) > 0 || url.scheme() == QLatin1String("http"),
                                true, 10000);
      QTest::qWait(1000);
      QVERIFY2(!page.paths.contains(QStringLiteral("/login")), qPrintable(url.toString()));
      if (url.scheme() == QLatin1String("http")) QVERIFY(page.paths.isEmpty());
      else QVERIFY(page.paths.contains(QStringLiteral("/host")));
    }
  }
};

QUILLORA_TEST_MAIN(TestSupportPageScriptsSession)
#include "test_support_page_scripts_session.moc"
