// The recording browser's tabs over real web views and a loopback server: the navigation policy,
// networking off, bad input and the home page.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_recording_fixture.h"

#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/recording/web_recording_tab_engine.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWebEngineHistory>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kTabLoadTimeoutMs = 30000;

QString coveringLink(const QString& href, const QString& target) {
  return QStringLiteral("<a id=\"l\" href=\"%1\" target=\"%2\" style=\"position:fixed;left:0;top:0;right:0;bottom:0;"
                        "display:block;background:#3a6\">go</a>")
      .arg(href, target);
}

bool waitForTabLoad(WebRecordingTabEngine& engine, const QUuid& tab) {
  return QTest::qWaitFor([&] { return !engine.navigationState(tab)->isLoading; }, kTabLoadTimeoutMs);
}

void clickViewCentre(QWidget* view) {
  const QPoint centre = view->mapToGlobal(view->rect().center());
  QProcess::execute(QStringLiteral("/usr/bin/xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                         QString::number(centre.x()), QString::number(centre.y()),
                                                         QStringLiteral("click"), QStringLiteral("1")});
}

}  // namespace

class TestWebRecordingTabEngineSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void newTabLoadAndHome() {
    WebRecordingFixture f;
    f.server.routeHtml(QStringLiteral("/a"), WebRecordingFixture::page(QStringLiteral("Page A"), QStringLiteral("a")));
    WebRecordingTabEngine engine(*f.settings);
    int changes = 0;
    engine.onTabsChanged = [&] { ++changes; };
    const QUuid first = engine.createTab();
    const QUuid tab = engine.createTab();
    QCOMPARE(changes, 2);
    QCOMPARE(engine.tabs().last().id, tab);
    QCOMPARE(engine.tab(tab)->title, QStringLiteral("New Tab"));
    QVERIFY(!engine.tab(tab)->url);
    QVERIFY(engine.webView(tab));

    changes = 0;
    QCOMPARE(engine.load(f.server.url(QStringLiteral("/a")), tab), std::nullopt);
    QCOMPARE(changes, 2);  // the address, then the loading flag
    QVERIFY(engine.navigationState(tab)->isLoading);
    QVERIFY(waitForTabLoad(engine, tab));
    QTRY_COMPARE_WITH_TIMEOUT(engine.navigationState(tab)->title, QStringLiteral("Page A"), kTabLoadTimeoutMs);
    QCOMPARE(engine.navigationState(tab)->url, f.server.url(QStringLiteral("/a")));
    QCOMPARE(engine.goBack(tab), std::nullopt);  // no history: nothing happens

    QCOMPARE(engine.goHome(tab), std::nullopt);
    QCOMPARE(engine.navigationState(tab)->title, QStringLiteral("New Tab"));
    QVERIFY(engine.navigationState(tab)->url.isEmpty());
    QVERIFY(!engine.navigationState(tab)->isLoading);

    // Closing an unknown tab changes nothing; a closed tab answers none.
    changes = 0;
    engine.closeTab(QUuid::createUuid());
    QCOMPARE(changes, 0);
    engine.closeTab(first);
    QCOMPARE(changes, 1);
    QCOMPARE(engine.tabs().size(), 1);
    QVERIFY(!engine.webView(first));
    QVERIFY(!engine.navigationState(first));
  }

  void blankTargetLinkLoadsInTheSameTab() {
    WebRecordingFixture f;
    f.server.routeHtml(QStringLiteral("/links"), WebRecordingFixture::page(QStringLiteral("Links"),
                                                                          coveringLink(QStringLiteral("/target"), QStringLiteral("_blank"))));
    f.server.routeHtml(QStringLiteral("/target"), WebRecordingFixture::page(QStringLiteral("Target"), QStringLiteral("t")));
    WebRecordingTabEngine engine(*f.settings);
    const QUuid tab = engine.createTab();
    QWidget* view = engine.webView(tab);
    view->resize(400, 300);
    view->move(100, 100);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(!engine.load(f.server.url(QStringLiteral("/links")), tab));
    QVERIFY(waitForTabLoad(engine, tab));
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    QTest::qWait(300);
    clickViewCentre(view);
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/target")), 1, kTabLoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(engine.tab(tab)->title, QStringLiteral("Target"), kTabLoadTimeoutMs);
    QCOMPARE(engine.tabs().size(), 1);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
  }

  void policyRefusesWhatIsNotBrowsable() {
    WebRecordingFixture f;
    WebRecordingTabEngine engine(*f.settings);
    const QUuid tab = engine.createTab();
    WebBrowserTabPage* page = engine.tabWebView(tab)->tabPage();
    WebBrowserNavigationDelegate* policy = page->navigationDelegate();
    QVERIFY(policy);
    QVERIFY(!policy->decideNavigationAction(*page, {QUrl(QStringLiteral("mailto:someone@example.org")), true, true}));
    QVERIFY(policy->decideNavigationAction(*page, {f.server.url(QStringLiteral("/x")), true, true}));
    QVERIFY(!policy->decideNavigationResponse(*page, QUrl(QStringLiteral("file:///etc/hosts"))));
    QVERIFY(policy->decideNavigationResponse(*page, QUrl(QStringLiteral("https://example.org/"))));

    f.settings->setWebRecordingNetworkEnabled(false);
    QVERIFY(!policy->decideNavigationAction(*page, {f.server.url(QStringLiteral("/x")), true, true}));
    // A response is not the network setting's business.
    QVERIFY(policy->decideNavigationResponse(*page, QUrl(QStringLiteral("https://example.org/"))));
  }

  void networkOffAndBadInput() {
    WebRecordingFixture f;
    f.server.routeHtml(QStringLiteral("/links"), WebRecordingFixture::page(QStringLiteral("Links"),
                                                                          coveringLink(QStringLiteral("/target"), QStringLiteral("_self"))));
    WebRecordingTabEngine engine(*f.settings);
    const QUuid tab = engine.createTab();
    const QUuid missing = QUuid::createUuid();
    const auto ftp = engine.load(QUrl(QStringLiteral("ftp://x/")), missing);
    QVERIFY(ftp);
    QCOMPARE(ftp->description(), QStringLiteral("\u201Cftp://x/\u201D is not a valid URL."));
    QCOMPARE(engine.load(f.server.url(QStringLiteral("/")), missing), WebCaptureError::tabNotFound(missing));
    QCOMPARE(engine.goHome(missing), WebCaptureError::tabNotFound(missing));

    QVERIFY(!engine.load(f.server.url(QStringLiteral("/links")), tab));
    QVERIFY(waitForTabLoad(engine, tab));
    f.settings->setWebRecordingNetworkEnabled(false);
    const WebRecordingTab before = *engine.tab(tab);
    int changes = 0;
    engine.onTabsChanged = [&] { ++changes; };
    QCOMPARE(engine.load(f.server.url(QStringLiteral("/other")), tab), std::nullopt);
    QCOMPARE(engine.load(QUrl(QStringLiteral("ftp://x/")), tab), std::nullopt);  // silent, even for bad input
    QCOMPARE(*engine.tab(tab), before);
    QCOMPARE(changes, 0);
    engine.tabWebView(tab)->page()->runJavaScript(QStringLiteral("document.getElementById('l').click()"));
    QTest::qWait(1000);
    QCOMPARE(f.server.requestCount(QStringLiteral("/target")), 0);
    QCOMPARE(f.server.requestCount(QStringLiteral("/other")), 0);
  }
};

QUILLORA_TEST_MAIN(TestWebRecordingTabEngineSession)
#include "test_web_recording_tab_engine_session.moc"
