// The capture engine over real web views and a loopback server: loading, readiness, the policy
// that keeps pages in their tab, refused downloads, and what networking off and bad input do.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_fixture.h"

#include "web/browser/web_browser_drop_blocking_web_view.h"
#include "web/browser/web_browser_tab_page.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QApplication>
#include <QDirIterator>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr int kLoadTimeoutMs = 30000;

QString fullPageLink(const QString& href, const QString& target) {
  return QStringLiteral("<a id=\"l\" href=\"%1\" target=\"%2\" style=\"position:fixed;left:0;top:0;right:0;bottom:0;"
                        "display:block;background:#3a6\">go</a>")
      .arg(href, target);
}

bool waitUntilLoaded(WebCaptureEngine& engine, const QUuid& tab) {
  return QTest::qWaitFor([&] {
    const auto state = engine.navigationState(tab);
    return state && !state->isLoading && state->isDocumentReady;
  }, kLoadTimeoutMs);
}

}  // namespace

class TestWebCaptureEngineSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void loadGivesTitleReadinessAndSize() {
    WebCaptureFixture f;
    f.settings->setWebCaptureBrowserThemeID(QStringLiteral("mountainLake"));
    f.server.routeHtml(QStringLiteral("/page"),
                       WebCaptureFixture::page(QStringLiteral("Fixture"), QStringLiteral("<div style=\"height:2400px\">x</div>")));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    int changes = 0;
    engine.onTabsChanged = [&] { ++changes; };
    const QUuid tab = engine.createTab();
    QCOMPARE(engine.tab(tab)->title, QStringLiteral("New Tab"));

    // How every tab's view is made: its own off-the-record profile, no script windows, the
    // drop blocker in every frame, white behind a page without a background of its own.
    WebBrowserDropBlockingWebView* view = engine.webView(tab);
    QVERIFY(view->profile()->isOffTheRecord());
    QVERIFY(view->profile() != engine.webView(engine.createTab())->profile());
    QVERIFY(!view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptCanOpenWindows));
    const auto scripts = view->page()->scripts().find(QStringLiteral("quillora-drop-blocker"));
    QCOMPARE(scripts.size(), 1);
    QVERIFY(scripts.first().runsOnSubFrames());
    QCOMPARE(view->page()->backgroundColor(), QColor(Qt::white));

    QCOMPARE(engine.load(f.server.url(QStringLiteral("/page")), tab), std::nullopt);
    QVERIFY(engine.navigationState(tab)->isLoading);
    QVERIFY(waitUntilLoaded(engine, tab));
    const WebCaptureNavigationState state = *engine.navigationState(tab);
    QCOMPARE(state.title, QStringLiteral("Fixture"));
    QCOMPARE(state.url, f.server.url(QStringLiteral("/page")));
    QVERIFY(state.documentSize && state.documentSize->height() >= 2400);
    QCOMPARE(engine.tab(tab)->title, QStringLiteral("Fixture"));
    QVERIFY(changes > 0);
    QCOMPARE(f.server.requestCount(QStringLiteral("/page")), 1);

    // The page itself refuses a file dragged over it, and lets other drags through.
    const QString dragOver = QStringLiteral(
        "(function (withFile) { var dt = new DataTransfer();"
        " if (withFile) dt.items.add(new File(['x'], 'a.txt')); else dt.setData('text/uri-list', 'https://example.com');"
        " var e = new DragEvent('dragover', {dataTransfer: dt, bubbles: true, cancelable: true});"
        " document.body.dispatchEvent(e); return e.defaultPrevented; })(%1)");
    const auto prevented = [view](const QString& script) {
      std::optional<bool> answer;
      view->page()->runJavaScript(script, [&answer](const QVariant& v) { answer = v.toBool(); });
      return QTest::qWaitFor([&] { return answer.has_value(); }, 5000) ? answer : std::nullopt;
    };
    QCOMPARE(prevented(dragOver.arg(QStringLiteral("true"))), std::optional<bool>(true));
    QCOMPARE(prevented(dragOver.arg(QStringLiteral("false"))), std::optional<bool>(false));

    // A blank tab reads as blank although its view still shows the earlier page.
    QCOMPARE(engine.resetToNewTab(tab), std::nullopt);
    QCOMPARE(engine.navigationState(tab)->url, QUrl());
    QCOMPARE(engine.navigationState(tab)->title, QStringLiteral("New Tab"));
    QVERIFY(!engine.navigationState(tab)->isDocumentReady);

    // The snapshot service is made once, knowing its engine.
    QCOMPARE(engine.snapshotService().engine.data(), &engine);
    QCOMPARE(&engine.snapshotService(), &engine.snapshotService());
  }

  // A click on a link meant for a new window: no window opens, the tab shows the target.
  void newWindowLinkLoadsInTheSameTab() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/links"),
                       WebCaptureFixture::page(QStringLiteral("Links"), fullPageLink(QStringLiteral("/target"), QStringLiteral("_blank"))));
    f.server.routeHtml(QStringLiteral("/target"), WebCaptureFixture::page(QStringLiteral("Target"), QStringLiteral("t")));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    const QUuid tab = engine.createTab();
    WebBrowserDropBlockingWebView* view = engine.webView(tab);
    view->resize(400, 300);
    view->move(100, 100);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(!engine.load(f.server.url(QStringLiteral("/links")), tab));
    QVERIFY(waitUntilLoaded(engine, tab));
    const int windowsBefore = int(QApplication::topLevelWidgets().size());

    const QPoint centre = view->mapToGlobal(QPoint(200, 150));
    QTest::qWait(300);  // the page's first frame is on screen
    QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                                QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}),
             0);
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/target")), 1, kLoadTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(engine.tab(tab)->title, QStringLiteral("Target"), kLoadTimeoutMs);
    QCOMPARE(engine.tab(tab)->url, f.server.url(QStringLiteral("/target")));
    QCOMPARE(engine.tabs().size(), 1);
    QCOMPARE(int(QApplication::topLevelWidgets().size()), windowsBefore);
  }

  void attachmentWritesNothing() {
    WebCaptureFixture f;
    f.server.attachment(QStringLiteral("/report.bin"), QStringLiteral("quillora-report.bin"), QByteArray(4096, 'x'));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    const QUuid tab = engine.createTab();
    QVERIFY(!engine.load(f.server.url(QStringLiteral("/report.bin")), tab));
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(QStringLiteral("/report.bin")), 1, kLoadTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!engine.navigationState(tab)->isLoading, kLoadTimeoutMs);
    QTest::qWait(500);
    QCOMPARE(f.server.requestCount(QStringLiteral("/report.bin")), 1);
    QDirIterator files(f.home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      QVERIFY2(!path.contains(QLatin1String("quillora-report")), qPrintable(path));
    }
  }

  void networkOffLoadsNothing() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/links"),
                       WebCaptureFixture::page(QStringLiteral("Links"), fullPageLink(QStringLiteral("/target"), QStringLiteral("_self"))));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    const QUuid tab = engine.createTab();
    QVERIFY(!engine.load(f.server.url(QStringLiteral("/links")), tab));
    QVERIFY(waitUntilLoaded(engine, tab));

    f.settings->setWebCaptureNetworkEnabled(false);
    const WebCaptureTab before = *engine.tab(tab);
    int changes = 0;
    engine.onTabsChanged = [&] { ++changes; };
    QCOMPARE(engine.load(f.server.url(QStringLiteral("/other")), tab), std::nullopt);
    QCOMPARE(*engine.tab(tab), before);
    QCOMPARE(changes, 0);

    engine.webView(tab)->page()->runJavaScript(QStringLiteral("document.getElementById('l').click()"));
    QTest::qWait(1000);
    QCOMPARE(f.server.requestCount(QStringLiteral("/target")), 0);
    QCOMPARE(f.server.requestCount(QStringLiteral("/other")), 0);
  }

  void badInput() {
    WebCaptureFixture f;
    WebCaptureEngine engine(*f.settings, *f.defaults);
    const QUuid tab = engine.createTab();
    const auto ftp = engine.load(QUrl(QStringLiteral("ftp://x")), tab);
    QVERIFY(ftp);
    QCOMPARE(ftp->description(), QStringLiteral("\u201Cftp://x\u201D is not a valid URL."));
    QCOMPARE(engine.load(QUrl(QStringLiteral("http:word")), tab)->kind(), WebCaptureError::Kind::invalidURL);
    const QUuid missing = QUuid::createUuid();
    QCOMPARE(engine.load(f.server.url(QStringLiteral("/")), missing), WebCaptureError::tabNotFound(missing));
    QCOMPARE(engine.load(f.server.url(QStringLiteral("/")), missing)->description(),
             QStringLiteral("The web capture tab no longer exists."));
    QCOMPARE(engine.goBack(tab), std::nullopt);
    QCOMPARE(engine.reload(missing), WebCaptureError::tabNotFound(missing));

    int changes = 0;
    engine.onTabsChanged = [&] { ++changes; };
    engine.closeTab(missing);
    engine.setCapturing(true, missing);
    QCOMPARE(changes, 0);
    QVERIFY(!engine.isCapturing(missing));
    QVERIFY(!engine.navigationState(missing));
  }

  // A page that goes before it answers still completes the readiness, once.
  void readinessOfAClosedTabCompletesOnce() {
    WebCaptureFixture f;
    f.server.routeHtml(QStringLiteral("/page"), WebCaptureFixture::page(QStringLiteral("P"), QStringLiteral("p")));
    WebCaptureEngine engine(*f.settings, *f.defaults);
    const QUuid tab = engine.createTab();
    QVERIFY(!engine.load(f.server.url(QStringLiteral("/page")), tab));
    QVERIFY(waitUntilLoaded(engine, tab));
    int calls = 0;
    std::optional<WebCaptureError> error;
    engine.documentReadiness(tab, [&](const WebCaptureResult<WebCaptureDocumentReadiness>& result) {
      ++calls;
      if (!result.ok()) error = result.error();
    });
    engine.closeTab(tab);
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 12000);
    QTest::qWait(200);
    QCOMPARE(calls, 1);
    QVERIFY(error);
    QCOMPARE(error->kind(), WebCaptureError::Kind::tabNotFound);
  }

  // The view refuses a dragged file and takes a dragged web link.
  void dropsOnTheView() {
    WebCaptureFixture f;
    WebCaptureEngine engine(*f.settings, *f.defaults);
    WebBrowserDropBlockingWebView* view = engine.webView(engine.createTab());
    view->resize(200, 200);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    const auto accepted = [view](const QList<QUrl>& urls) {
      QMimeData data;
      data.setUrls(urls);
      QDragEnterEvent event(QPoint(50, 50), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
      event.setAccepted(false);
      QApplication::sendEvent(view, &event);
      return event.isAccepted();
    };
    QVERIFY(!accepted({QUrl::fromLocalFile(f.home.filePath(QStringLiteral("secret.txt")))}));
    QVERIFY(!accepted({QUrl::fromLocalFile(f.home.filePath(QStringLiteral("a.png"))), QUrl(QStringLiteral("https://example.com"))}));
    QVERIFY(accepted({QUrl(QStringLiteral("https://example.com/page"))}));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureEngineSession)
#include "test_web_capture_engine_session.moc"
