// Address rules shared by the browsers: what may be shown, what counts as blank, how typed text
// becomes an address, which typed addresses are worth warming, and the theme lookup.

#include "platform/testing/test_registry.h"

#include "web/browser/browser_kinds.h"
#include "web/browser/browser_url_rules.h"
#include "web/browser/normalized_browser_url.h"
#include "web/browser/web_capture_browser_theme.h"
#include "web/browser/web_capture_url_warm_session.h"

#include <QTest>

class TestBrowserUrlRules : public QObject {
  Q_OBJECT
 private slots:
  void browsable_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("browsable");
    QTest::newRow("about:blank") << "about:blank" << true;
    QTest::newRow("about:srcdoc") << "about:srcdoc" << true;
    QTest::newRow("about:gpu") << "about:gpu" << false;
    QTest::newRow("https with host") << "https://example.com/a" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://a.b" << true;
    QTest::newRow("https without host") << "https://" << false;
    QTest::newRow("http without host") << "http:word" << false;
    QTest::newRow("ftp") << "ftp://example.com/f" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("data") << "data:text/html,hi" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("no URL") << "" << false;
    QTest::newRow("no scheme") << "example.com" << false;
  }
  void browsable() {
    QFETCH(QString, address);
    QFETCH(bool, browsable);
    QCOMPARE(isBrowsableURL(QUrl(address)), browsable);
  }

  void blank_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("blank");
    QTest::newRow("no URL") << "" << true;
    QTest::newRow("about:blank") << "about:blank" << true;
    QTest::newRow("ABOUT:BLANK") << "ABOUT:BLANK" << true;
    QTest::newRow("about: empty path") << "about:" << true;
    QTest::newRow("about:srcdoc") << "about:srcdoc" << false;
    QTest::newRow("about:gpu") << "about:gpu" << false;
    QTest::newRow("https") << "https://example.com" << false;
    QTest::newRow("no scheme") << "example.com" << false;
  }
  void blank() {
    QFETCH(QString, address);
    QFETCH(bool, blank);
    QCOMPARE(isBlankPageURL(QUrl(address)), blank);
  }

  void normalization_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");  // empty: refused
    QTest::newRow("domain with spaces") << " example.com " << "https://example.com";
    QTest::newRow("path and query kept") << "example.com/a/b?q=1&r=2" << "https://example.com/a/b?q=1&r=2";
    QTest::newRow("http in capitals as typed") << "HTTP://Example.com/x" << "HTTP://Example.com/x";
    QTest::newRow("https as typed") << "https://example.org/p" << "https://example.org/p";
    QTest::newRow("numeric host and port") << "127.0.0.1:8080" << "https://127.0.0.1:8080";
    QTest::newRow("domain, port, path") << "example.com:8443/x" << "https://example.com:8443/x";
    QTest::newRow("localhost") << "localhost" << "https://localhost";
    QTest::newRow("localhost with port") << "localhost:8080" << "";
    QTest::newRow("about:blank") << "about:blank" << "";
    QTest::newRow("file") << "file:///x" << "";
    QTest::newRow("ftp") << "ftp://example.com" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("http without host") << "http:word" << "";
    QTest::newRow("leading slash") << "/path" << "";
    QTest::newRow("line ends only") << "\n\t \r\n" << "";
  }
  void normalization() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const WebCaptureResult<QUrl> result = normalizedBrowserURL(typed);
    if (expected.isEmpty()) {
      QVERIFY(!result.ok());
      QCOMPARE(result.error(), WebCaptureError::invalidURL(typed));
    } else {
      QVERIFY2(result.ok(), qPrintable(typed));
      QCOMPARE(result.value(), QUrl(expected));
    }
  }

  // The message carries the text exactly as typed, never the trimmed text.
  void refusalMessages() {
    QCOMPARE(normalizedBrowserURL(QStringLiteral("   ")).error().description(),
             QStringLiteral("\u201C   \u201D is not a valid URL."));
    QCOMPARE(WebCaptureError::invalidURL(QStringLiteral("ftp://x")).description(),
             QStringLiteral("\u201Cftp://x\u201D is not a valid URL."));
  }

  void errorDescriptions() {
    QCOMPARE(WebCaptureError::tabNotFound(QUuid::createUuid()).description(),
             QStringLiteral("The web capture tab no longer exists."));
    QCOMPARE(WebCaptureError::javascriptEvaluationFailed().description(), QStringLiteral("Could not read page dimensions."));
    QCOMPARE(WebCaptureError::javascriptEvaluationFailed(QString()).description(),
             QStringLiteral("Could not read page dimensions."));
    QCOMPARE(WebCaptureError::javascriptEvaluationFailed(QStringLiteral("boom")).description(),
             QStringLiteral("Could not read page dimensions: boom"));
    QCOMPARE(WebCaptureError::navigationFailed(QStringLiteral("x")).description(), QStringLiteral("Navigation failed: x"));
    QCOMPARE(WebCaptureError::snapshotFailed().description(), QStringLiteral("Capture failed."));
  }

  void plausibleHosts_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("localhost") << "LocalHost" << true;
    QTest::newRow("IPv6") << "::1" << true;
    QTest::newRow("IPv4") << "10.0.0.1" << true;
    QTest::newRow("IPv4 out of range") << "192.168.1.300" << false;
    QTest::newRow("single label") << "intranet" << false;
    QTest::newRow("deep name") << "a.b.c.com" << true;
    QTest::newRow("empty piece") << "a..com" << false;
    QTest::newRow("one-letter last label") << "example.c" << false;
    QTest::newRow("numeric last label") << "example.123" << false;
  }
  void plausibleHosts() {
    QFETCH(QString, host);
    QFETCH(bool, plausible);
    QCOMPARE(WebCaptureURLWarmSession::isPlausibleWarmHost(host), plausible);
  }

  void sameWarmTarget_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("explicit default port") << "https://example.com:443/" << "https://example.com/" << true;
    QTest::newRow("http default port") << "http://example.com:80" << "http://example.com" << true;
    QTest::newRow("other port") << "https://example.com:8443/" << "https://example.com/" << false;
    QTest::newRow("empty path is /") << "https://example.com" << "https://example.com/" << true;
    QTest::newRow("trailing slash of a path") << "https://example.com/docs/" << "https://example.com/docs" << true;
    QTest::newRow("case of scheme and host") << "HTTPS://EXAMPLE.com/a" << "https://example.com/a" << true;
    QTest::newRow("case of path counts") << "https://example.com/A" << "https://example.com/a" << false;
    QTest::newRow("query counts") << "https://example.com/?a=1" << "https://example.com/" << false;
    QTest::newRow("fragment counts") << "https://example.com/#x" << "https://example.com/" << false;
    QTest::newRow("scheme counts") << "http://example.com/" << "https://example.com/" << false;
  }
  void sameWarmTarget() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(WebCaptureURLWarmSession::isSameWarmTarget(QUrl(a), QUrl(b)), same);
  }

  void warmCandidates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("candidate");
    QTest::newRow("domain") << "example.com" << "https://example.com";
    QTest::newRow("loopback with port") << "http://127.0.0.1:8080/w" << "http://127.0.0.1:8080/w";
    QTest::newRow("inner space") << "example .com" << "";
    QTest::newRow("about") << "about:blank" << "";
    QTest::newRow("empty") << "  " << "";
    QTest::newRow("implausible host") << "intranet" << "";
  }
  void warmCandidates() {
    QFETCH(QString, text);
    QFETCH(QString, candidate);
    const std::optional<QUrl> url = WebCaptureURLWarmSession::warmCandidateURL(text);
    QCOMPARE(url.value_or(QUrl()), QUrl(candidate));
  }

  void warmSessionTransitions() {
    using Session = WebCaptureURLWarmSession;
    using Effect = Session::AddressEffect;
    const QUrl example(QStringLiteral("https://example.com"));
    const QUrl other(QStringLiteral("https://example.org"));
    Session session;
    QCOMPARE(session.addressChanged(QStringLiteral("example.com"), {}), (Effect{Effect::Kind::arm, example}));
    // Retyping the same target (trailing slash, capitals) keeps the armed load.
    QCOMPARE(session.addressChanged(QStringLiteral("EXAMPLE.com/"), {}), Effect{});
    QCOMPARE(session.phase, Session::Phase::armed(example));
    // A pause for an earlier address starts nothing.
    QCOMPARE(session.addressChanged(QStringLiteral("example.org"), {}), (Effect{Effect::Kind::arm, other}));
    QCOMPARE(session.pauseElapsed(example), Session::PauseEffect{});
    QCOMPARE(session.pauseElapsed(other), (Session::PauseEffect{Session::PauseEffect::Kind::startWarmLoad, other}));
    QCOMPARE(session.phase, Session::Phase::warming(other));
    // Editing back to the page the tab already shows cancels the warming.
    QCOMPARE(session.addressChanged(QStringLiteral("example.com"), example), (Effect{Effect::Kind::cancel, {}}));
    QCOMPARE(session.phase, Session::Phase::idle());
    QCOMPARE(session.addressChanged(QStringLiteral("example.com"), example), Effect{});
    // Text with an inner space cancels an armed address.
    session.addressChanged(QStringLiteral("example.org"), {});
    QCOMPARE(session.addressChanged(QStringLiteral("example org"), {}), (Effect{Effect::Kind::cancel, {}}));
  }

  void warmSessionGo() {
    using Session = WebCaptureURLWarmSession;
    using Go = Session::GoDecision;
    const QUrl example(QStringLiteral("https://example.com"));
    Session warming;
    warming.phase = Session::Phase::warming(example);
    QCOMPARE(warming.go(QStringLiteral("example.com/")), (Go{Go::Kind::adopt, QUrl(QStringLiteral("https://example.com/"))}));
    QCOMPARE(warming.phase, Session::Phase::idle());
    Session armed;
    armed.phase = Session::Phase::armed(example);
    QCOMPARE(armed.go(QStringLiteral("example.com")), (Go{Go::Kind::load, example}));
    QCOMPARE(armed.pauseElapsed(example), Session::PauseEffect{});
    Session invalid;
    invalid.phase = Session::Phase::warming(example);
    QCOMPARE(invalid.go(QStringLiteral("about:blank")), Go{});
    QCOMPARE(invalid.phase, Session::Phase::idle());
  }

  void themeLookup() {
    const auto& all = WebCaptureBrowserTheme::all();
    QCOMPARE(all.size(), 8);
    QCOMPARE(WebCaptureBrowserTheme::themeForID(QStringLiteral("mountainLake")).displayName, QStringLiteral("Mountain Lake"));
    for (const QString& id : {QStringLiteral("MountainLake"), QStringLiteral("WebCaptureTheme.MountainLake"),
                              QStringLiteral("nope"), QString()})
      QCOMPARE(WebCaptureBrowserTheme::themeForID(id), all.first());
    QCOMPARE(all.first().displayName, QStringLiteral("Coral Reef"));
    QCOMPARE(WebCaptureBrowserTheme::normalizedID(std::nullopt), QStringLiteral("coralReef"));
    QCOMPARE(WebCaptureBrowserTheme::normalizedID(QStringLiteral("SushiWasabi")), QStringLiteral("coralReef"));
    QCOMPARE(WebCaptureBrowserTheme::normalizedID(QStringLiteral("sushiWasabi")), QStringLiteral("sushiWasabi"));
  }

  // The one theme with dark text keeps its own under-page brown and light home rows; the others
  // show their tab-strip colour beyond the page.
  void themeTokens() {
    const auto& apricots = WebCaptureBrowserTheme::themeForID(QStringLiteral("summerApricots"));
    QCOMPARE(apricots.underPageBackgroundColor, (WebCaptureThemeColor{0.30, 0.20, 0.12, 1}));
    QCOMPARE(apricots.home.rowBackground, (WebCaptureThemeColor{1, 1, 1, 0.72}));
    QCOMPARE(apricots.home.sectionHeader, apricots.chrome.primaryText);
    const auto& ocean = WebCaptureBrowserTheme::themeForID(QStringLiteral("oceanWave"));
    QCOMPARE(ocean.underPageBackgroundColor, ocean.chrome.tabStripBackground);
    QCOMPARE(ocean.chrome.activeTabFill, (WebCaptureThemeColor{0.36, 0.76, 0.96, 0.28}));
    QCOMPARE(ocean.home.rowHover, (WebCaptureThemeColor{0, 0, 0, 0.56}));
  }

  void windowKinds() {
    QCOMPARE(browserWindowKindFromRawValue(QStringLiteral("standalone")), BrowserWindowKind::standalone);
    QCOMPARE(browserWindowKindFromRawValue(QStringLiteral("Standalone")), std::nullopt);
  }
};

QUILLORA_TEST_MAIN(TestBrowserUrlRules)
#include "test_browser_url_rules.moc"
