// The background URL warmer against a loopback server, its typing pause driven by a test clock:
// one hidden request after the pause, adoption without a second request, nothing for text
// typed over, and silent failures that leave confirmation to load normally.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_fixture.h"

#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/capture/web_capture_background_url_warmer.h"
#include "web/capture/web_capture_engine.h"

#include <QTcpServer>
#include <QTest>
#include <QWebEnginePage>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kWarmLoadTimeoutMs = 30000;
using Phase = WebCaptureURLWarmSession::Phase;

}  // namespace

class TestWebCaptureUrlWarmerSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void warmLoadIsAdoptedWithoutASecondRequest() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/w"), WebCaptureFixture::page(QStringLiteral("Warm page"), QStringLiteral("w")));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    WebCaptureBackgroundURLWarmer warmer(*f.settings, f.scheduler);
    const QUuid tab = engine.createTab();
    const QString text = f.server.url(QStringLiteral("/w")).toString();

    warmer.addressChanged(text, {});
    f.scheduler.advance(499);
    QVERIFY(!warmer.warmWebView());
    f.scheduler.advance(1);
    QVERIFY(warmer.warmWebView());
    QCOMPARE(warmer.warmWebView()->size(), QSize(1280, 900));
    QVERIFY(!warmer.warmWebView()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/w")), 1, kWarmLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!warmer.warmWebView()->page()->isLoading() &&
                                 warmer.warmWebView()->title() == QLatin1String("Warm page"),
                             kWarmLoadTimeoutMs);

    WebBrowserDropBlockingWebView* warmView = warmer.warmWebView();
    warmer.addressChanged(text + QLatin1Char(' '), {});  // the same target: nothing restarts
    QCOMPARE(warmer.warmWebView(), warmView);
    QCOMPARE(warmer.go(text, tab, engine), std::nullopt);
    QCOMPARE(engine.webView(tab), warmView);
    QVERIFY(!warmer.warmWebView());
    QCOMPARE(engine.tab(tab)->title, QStringLiteral("Warm page"));
    QCOMPARE(engine.tab(tab)->url, QUrl(text));
    QCOMPARE(warmer.session.phase, Phase::idle());
    QTRY_VERIFY_WITH_TIMEOUT(engine.navigationState(tab)->isDocumentReady, kWarmLoadTimeoutMs);
    QTest::qWait(300);
    QCOMPARE(f.server.requestCount(QStringLiteral("/w")), 1);
  }

  void typingOnStartsNothingForEarlierText() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/a"), WebCaptureFixture::page(QStringLiteral("A"), QStringLiteral("a")));
    f.server.routeHtml(QStringLiteral("/ab"), WebCaptureFixture::page(QStringLiteral("AB"), QStringLiteral("ab")));
    WebCaptureBackgroundURLWarmer warmer(*f.settings, f.scheduler);
    warmer.addressChanged(f.server.url(QStringLiteral("/a")).toString(), {});
    f.scheduler.advance(300);
    warmer.addressChanged(f.server.url(QStringLiteral("/ab")).toString(), {});
    f.scheduler.advance(300);
    QVERIFY(!warmer.warmWebView());
    f.scheduler.advance(200);
    QVERIFY(warmer.warmWebView());
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/ab")), 1, kWarmLoadTimeoutMs);
    QTest::qWait(300);
    QCOMPARE(f.server.requestCount(QStringLiteral("/a")), 0);
  }

  // Confirming before the pause ends loads normally, and the pause then starts nothing.
  void confirmingWhileArmedLoadsNormally() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/p"), WebCaptureFixture::page(QStringLiteral("P"), QStringLiteral("p")));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    WebCaptureBackgroundURLWarmer warmer(*f.settings, f.scheduler);
    const QUuid tab = engine.createTab();
    const QString text = f.server.url(QStringLiteral("/p")).toString();
    warmer.addressChanged(text, {});
    QCOMPARE(warmer.go(text, tab, engine), std::nullopt);
    f.scheduler.advance(1000);
    QVERIFY(!warmer.warmWebView());
    QTRY_COMPARE_WITH_TIMEOUT(engine.tab(tab)->title, QStringLiteral("P"), kWarmLoadTimeoutMs);
    QCOMPARE(f.server.requestCount(QStringLiteral("/p")), 1);
  }

  void failedWarmLoadIsSilentAndConfirmationLoads() {
    WebCaptureFixture f;
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    WebCaptureEngine engine(*f.settings, *f.defaults);
    WebCaptureBackgroundURLWarmer warmer(*f.settings, f.scheduler);
    const QUuid tab = engine.createTab();
    const QString text = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort);
    warmer.addressChanged(text, {});
    f.scheduler.advance(500);
    QCOMPARE(warmer.session.phase, Phase::warming(QUrl(text)));
    QTRY_VERIFY_WITH_TIMEOUT(!warmer.warmWebView(), kWarmLoadTimeoutMs);
    QCOMPARE(warmer.session.phase, Phase::idle());

    QStringList failures;
    engine.onNavigationFailed = [&](const QUuid&, const QString& message) { failures << message; };
    QCOMPARE(warmer.go(text, tab, engine), std::nullopt);
    QCOMPARE(engine.tab(tab)->url, QUrl(text));
    QVERIFY(engine.navigationState(tab)->isLoading);
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, kWarmLoadTimeoutMs);
  }

  void networkOffAtThePauseLoadsNothing() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/w"), WebCaptureFixture::page(QStringLiteral("W"), QStringLiteral("w")));
    WebCaptureBackgroundURLWarmer warmer(*f.settings, f.scheduler);
    warmer.addressChanged(f.server.url(QStringLiteral("/w")).toString(), {});
    f.settings->setWebCaptureNetworkEnabled(false);
    f.scheduler.advance(500);
    QVERIFY(!warmer.warmWebView());
    QCOMPARE(warmer.session.phase, Phase::idle());
    QTest::qWait(300);
    QCOMPARE(f.server.totalRequestCount(), 0);
  }

  // Adoption with networking switched off meanwhile drops the warm view; the tab stays blank.
  void adoptionWithNetworkOffDropsTheView() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/w"), WebCaptureFixture::page(QStringLiteral("W"), QStringLiteral("w")));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    WebCaptureBackgroundURLWarmer warmer(*f.settings, f.scheduler);
    const QUuid tab = engine.createTab();
    WebBrowserDropBlockingWebView* tabView = engine.webView(tab);
    const QString text = f.server.url(QStringLiteral("/w")).toString();
    warmer.addressChanged(text, {});
    f.scheduler.advance(500);
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/w")), 1, kWarmLoadTimeoutMs);
    f.settings->setWebCaptureNetworkEnabled(false);
    QCOMPARE(warmer.go(text, tab, engine), std::nullopt);
    QVERIFY(!warmer.warmWebView());
    QCOMPARE(engine.webView(tab), tabView);
    QCOMPARE(engine.tab(tab)->url, QUrl());
  }

  void refusedTextPassesItsError() {
    WebCaptureFixture f;
    WebCaptureEngine engine(*f.settings, *f.defaults);
    WebCaptureBackgroundURLWarmer warmer(*f.settings, f.scheduler);
    const QUuid tab = engine.createTab();
    QCOMPARE(warmer.go(QStringLiteral("   "), tab, engine), WebCaptureError::invalidURL(QStringLiteral("   ")));
    QCOMPARE(warmer.go(QStringLiteral("ftp://x"), tab, engine)->description(),
             QStringLiteral("\u201Cftp://x\u201D is not a valid URL."));
    QCOMPARE(engine.tab(tab)->url, QUrl());
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureUrlWarmerSession)
#include "test_web_capture_url_warmer_session.moc"
