// The capture pipeline's page scripts against real pages: measurement and its failures, and
// the preparation that turns a screen into a page and the restore that undoes every change.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_page_rig.h"

#include "platform/testing/log_capture.h"
#include "web/capture/fullpage/web_capture_capture_preparation.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

QUILLORA_WEB_TEST_PROCESS()

namespace {

const QByteArray kOnePixelGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// Computed position, display and visibility and the inline declarations (sorted, so that a
// property removed and set again compares equal) of the fixture's elements, and every mark.
const QString kPageStateScript = QStringLiteral(R"((function () {
  var ids = ["header", "cookie-bar", "big-launcher", "small-launcher", "bottom-bar", "gif", "clip"];
  var out = {};
  function describe(e) {
    var cs = getComputedStyle(e);
    var inline = e.style.cssText.split(";").map(function (s) { return s.trim(); }).filter(function (s) { return s; });
    return [cs.position, cs.display, cs.visibility, inline.sort().join("; ")].join(" | ");
  }
  ids.forEach(function (id) { out[id] = describe(document.getElementById(id)); });
  out.root = describe(document.documentElement);
  var marks = 0;
  document.querySelectorAll("*").forEach(function (e) {
    for (var i = 0; i < e.attributes.length; i++) if (e.attributes[i].name.indexOf("data-quillora-") === 0) marks++;
  });
  var globals = Object.getOwnPropertyNames(window).filter(function (k) { return k.indexOf("__quillora") === 0; });
  return JSON.stringify({ elements: out, marks: marks, globals: globals, gif: document.getElementById("gif").getAttribute("src"),
                          style: !!document.getElementById("quillora-capture-prep") });
})())");

QString preparationFixture() {
  return WebCaptureFixture::page(QStringLiteral("Prepare"), QStringLiteral(R"(
<div id="header" style="position: sticky; top: 0; height: 64px; background: #c33; z-index: 5">Site header for tests</div>
<div style="height: 3000px">Body text <img id="gif" src="/anim.gif" width="20" height="20"> <video id="clip" muted width="80" height="40"></video></div>
<div id="cookie-bar" style="position: fixed; left: 0; right: 0; bottom: 0; height: 50px; background: #eee">Accept?</div>
<div id="big-launcher" style="position: fixed; right: 16px; bottom: 16px; width: 56px; height: 56px; background: #36c"></div>
<div id="small-launcher" style="position: fixed; right: 16px; bottom: 90px; width: 40px; height: 40px; background: #3c6"></div>
<div id="bottom-bar" style="position: fixed; left: 0; right: 0; bottom: 0; height: 60px; background: #333">Offers</div>
)"));
}

QVariantMap pageState(WebCapturePageRig& rig) {
  return QJsonDocument::fromJson(rig.value(kPageStateScript).toString().toUtf8()).object().toVariantMap();
}

}  // namespace

class TestWebCaptureScriptsSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void measurementReadsThePage() {
    WebCapturePageRig rig;
    QString headings;
    for (int i = 0; i < 200; ++i) headings += QStringLiteral("<h2 style=\"height: 20px; margin: 0\">Heading %1</h2>").arg(i);
    QVERIFY(rig.load(QStringLiteral("/long"), WebCaptureFixture::page(QStringLiteral("Long"), headings)));

    const auto inventory = runWebCaptureStep(rig.service().evaluatePageInventory(rig.view()));
    QVERIFY(inventory.finished() && inventory.step().ok());
    const QStringList parts = inventory.step().value().layoutSignature.split(QLatin1Char('|'));
    QCOMPARE(parts.size(), 80);
    const int pageWidth = rig.value(QStringLiteral("document.documentElement.clientWidth")).toInt();
    QCOMPARE(parts.at(1), QStringLiteral("H2@20x20x%1").arg(pageWidth));
    QCOMPARE(inventory.step().value().pageHeight, rig.value(QStringLiteral("document.documentElement.scrollHeight")).toDouble());

    // A scroll lands on the device pixel grid and the metrics see it.
    QVERIFY(runWebCaptureStep(rig.service().scrollTo(700.3, 1, rig.view(), {})).step().ok());
    const auto metrics = runWebCaptureStep(rig.service().evaluateViewportMetrics(rig.view()));
    QVERIFY(metrics.finished() && metrics.step().ok());
    QCOMPARE(metrics.step().value().scrollY, 700.0);
    QCOMPARE(metrics.step().value().maxScrollY, inventory.step().value().pageHeight - metrics.step().value().innerHeight);
    QCOMPARE(metrics.step().value().readyState, QStringLiteral("complete"));
    const auto current = runWebCaptureStep(rig.service().currentScrollY(rig.tab));
    QCOMPARE(current.step().value(), 700.0);

    // Without a body the document element alone gives the sizes.
    rig.value(QStringLiteral("document.documentElement.removeChild(document.body)"));
    const auto bodiless = runWebCaptureStep(rig.service().evaluateViewportMetrics(rig.view()));
    QVERIFY(bodiless.step().ok());
    QCOMPARE(bodiless.step().value().scrollHeight, rig.value(QStringLiteral("document.documentElement.scrollHeight")).toDouble());
    QCOMPARE(bodiless.step().value().maxScrollY, 0.0);

    // A page whose metrics throw: its message reaches the user.
    rig.value(QStringLiteral("Object.defineProperty(window, 'innerHeight', { get: function () { throw new Error('metrics refused'); } })"));
    const auto refused = runWebCaptureStep(rig.service().evaluateViewportMetrics(rig.view()));
    QVERIFY(refused.step().isError());
    QCOMPARE(refused.step().error().description(), QStringLiteral("Could not read page dimensions: metrics refused"));

    // Tabs the engine does not know.
    const auto unknown = runWebCaptureStep(rig.service().scrollTab(QUuid::createUuid(), 10, {}));
    QCOMPARE(unknown.step().error().description(), QStringLiteral("The web capture tab no longer exists."));
  }

  void theSectionLedgerScanListsChromeFirstAndKeepsItsIds() {
    WebCapturePageRig rig;
    QString blocks = QStringLiteral(
        "<header style=\"position:sticky;top:0;height:64px;background:#124\">Top</header>"
        "<div style=\"position:sticky;top:64px;height:7px;background:#c00\"></div>"
        "<nav style=\"height:20px\">Menu</nav>");
    for (int i = 0; i < 60; ++i) blocks += QStringLiteral("<section style=\"height:10px\"></section>");
    QVERIFY(rig.load(QStringLiteral("/ledger"), WebCaptureFixture::page(QStringLiteral("Ledger"), blocks)));
    const auto first = runWebCaptureStep(rig.service().scanSectionLedger(3, rig.view()));
    QVERIFY(first.step().ok());
    const WebCaptureTileSectionLedger ledger = first.step().value();
    QCOMPARE(ledger.tileIndex, 3);
    QCOMPARE(ledger.sections.size(), 40);
    QCOMPARE(ledger.sections[0].tag, QStringLiteral("header"));
    QCOMPARE(ledger.sections[0].positioning, QStringLiteral("sticky"));
    QCOMPARE(ledger.sections[1].tag, QStringLiteral("nav"));
    QCOMPARE(ledger.sections[2].tag, QStringLiteral("section"));
    for (const WebCaptureSectionSample& sample : ledger.sections) QVERIFY(sample.documentRect.height() >= 8);
    const auto again = runWebCaptureStep(rig.service().scanSectionLedger(3, rig.view()));
    QVERIFY(again.step().ok());
    for (qsizetype i = 0; i < ledger.sections.size(); ++i)
      QCOMPARE(again.step().value().sections[i].id, ledger.sections[i].id);
  }

  // A fixed sidebar sized by its insets, inside a positioned wrapper, and a sticky side column:
  // with pinning each keeps the box it had on the screen and scrolls away with the page; a fixed
  // backdrop is left as it is.
  void pinningKeepsSideChromeWhereThePageShowsIt() {
    WebCapturePageRig rig;
    const QString body = QStringLiteral(
        "<div style='position: relative; margin-top: 40px; padding: 10px'>"
        "<div id='sidebar' style='position: fixed; top: 0; bottom: 0; left: 0; width: 180px; padding: 6px; background: #246'></div>"
        "</div><div style='display: flex; align-items: flex-start; margin-left: 200px'>"
        "<nav id='column' style='position: sticky; top: 0; width: 220px; height: 900px; background: #2a6f97'></nav>"
        "<main style='height: 4000px'></main></div>"
        "<div id='backdrop' style='position: fixed; inset: 0; z-index: -1; background: #eef'></div>");
    QVERIFY(rig.load(QStringLiteral("/side"), WebCaptureFixture::page(QStringLiteral("Side"), body)));
    const QString box = QStringLiteral(
        "(function () { var r = document.getElementById('%1').getBoundingClientRect();"
        " return [r.top, r.left, r.width, r.height].join(' '); })()");
    const QString sidebarBefore = rig.value(box.arg(QStringLiteral("sidebar"))).toString();
    const QString columnBefore = rig.value(box.arg(QStringLiteral("column"))).toString();
    QVERIFY(runWebCaptureStep(WebCaptureCapturePreparation(*rig.fixture.settings).prepare(rig.view(), true)).step().ok());
    QCOMPARE(rig.value(QStringLiteral("getComputedStyle(document.getElementById('sidebar')).position")).toString(),
             QStringLiteral("absolute"));
    QCOMPARE(rig.value(QStringLiteral("getComputedStyle(document.getElementById('column')).position")).toString(),
             QStringLiteral("static"));
    // A backdrop over the whole viewport stays behind every tile.
    QCOMPARE(rig.value(QStringLiteral("getComputedStyle(document.getElementById('backdrop')).position")).toString(),
             QStringLiteral("fixed"));
    QCOMPARE(rig.value(box.arg(QStringLiteral("sidebar"))).toString(), sidebarBefore);
    QCOMPARE(rig.value(box.arg(QStringLiteral("column"))).toString(), columnBefore);
    rig.value(QStringLiteral("window.scrollTo(0, 1000)"));
    QTRY_COMPARE(rig.value(QStringLiteral("document.getElementById('sidebar').getBoundingClientRect().top")).toDouble(), -1000.0);
    QCOMPARE(rig.value(QStringLiteral("document.getElementById('column').getBoundingClientRect().top")).toDouble(),
             columnBefore.section(QLatin1Char(' '), 0, 0).toDouble() - 1000);
  }

  void aPageClosedMidScriptResumesTheCallerOnce() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/busy"), WebCaptureFixture::page(QStringLiteral("Busy"), QStringLiteral("x"))));
    rig.value(QStringLiteral("Object.defineProperty(window, 'innerWidth', { get: function () {"
                             " var t = Date.now(); while (Date.now() - t < 4000) {} return 1; } })"));
    QElapsedTimer timer;
    timer.start();
    auto run = startWebCaptureStep(rig.service().evaluateViewportMetrics(rig.view()));
    QTest::qWait(200);
    rig.engine->closeTab(rig.tab);
    QTRY_VERIFY_WITH_TIMEOUT(run.finished(), 10000);
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(run.step().error().kind(), WebCaptureError::Kind::tabNotFound);
    QTest::qWait(200);
    QCOMPARE(*run.completions, 1);
  }

  void preparationHidesOverlaysAndPinsChromeAndRestoreUndoesIt() {
    WebCapturePageRig rig;
    rig.fixture.server.route(QStringLiteral("/anim.gif"), {200, "image/gif", kOnePixelGif, {}, 0});
    QVERIFY(rig.load(QStringLiteral("/prepare"), preparationFixture()));
    const QVariantMap before = pageState(rig);
    QCOMPARE(before.value(QStringLiteral("marks")).toInt(), 0);

    WebCaptureCapturePreparation preparation(*rig.fixture.settings);
    QVERIFY(runWebCaptureStep(preparation.prepare(rig.view(), false)).step().ok());
    LogCapture log;
    QVERIFY(runWebCaptureStep(WebCaptureCapturePreparation::logPreparationDiagnostics(rig.view(), true,
                                                                                      QStringLiteral("initial-prep")))
                .step()
                .ok());
    QVERIFY2(log.contains(QStringLiteral("Quillora WebCapture: prep[initial-prep] fixed=")), qPrintable(log.lines().join('\n')));
    const auto first = runWebCaptureStep(WebCaptureCapturePreparation::diagnostics(rig.view()));
    QCOMPARE(first.step().value().hiddenElementCount, 2);
    QCOMPARE(first.step().value().pinnedElementCount, 0);
    QCOMPARE(rig.value(QStringLiteral("getComputedStyle(document.getElementById('header')).position")).toString(),
             QStringLiteral("sticky"));
    QCOMPARE(rig.value(QStringLiteral("document.getElementById('cookie-bar').style.display")).toString(), QStringLiteral("none"));
    QCOMPARE(rig.value(QStringLiteral("document.getElementById('small-launcher').hasAttribute('data-quillora-capture-stash')")),
             QVariant(false));
    QVERIFY(rig.value(QStringLiteral("document.getElementById('gif').src")).toString().startsWith(QStringLiteral("data:image/png")));

    // With pinning: the header becomes content, the wide bottom bar goes once to the bottom.
    const double heightBeforeMove = rig.value(QStringLiteral("Math.max(document.documentElement.scrollHeight, document.body.scrollHeight)")).toDouble();
    QVERIFY(runWebCaptureStep(preparation.prepare(rig.view(), true)).step().ok());
    QCOMPARE(rig.value(QStringLiteral("getComputedStyle(document.getElementById('header')).position")).toString(),
             QStringLiteral("static"));
    QCOMPARE(rig.value(QStringLiteral("document.getElementById('bottom-bar').getAttribute('data-quillora-pin-mode')")).toString(),
             QStringLiteral("document-bottom"));
    QCOMPARE(rig.value(QStringLiteral("parseFloat(document.getElementById('bottom-bar').style.top)")).toDouble(), heightBeforeMove);

    // A widget that puts its launcher back is hidden again within 300 ms.
    const double hiddenAfterMs = [&] {
      rig.value(QStringLiteral(R"((function () {
        var old = document.getElementById('big-launcher'); old.parentNode.removeChild(old);
        var again = document.createElement('div'); again.id = 'relaunched';
        again.style.cssText = 'position: fixed; right: 16px; bottom: 16px; width: 56px; height: 56px';
        var t0 = performance.now();
        new MutationObserver(function (records, observer) {
          if (again.hasAttribute('data-quillora-capture-stash')) { window.testHiddenAfter = performance.now() - t0; observer.disconnect(); }
        }).observe(again, { attributes: true });
        document.body.appendChild(again);
        document.body.insertBefore(old, document.body.firstChild);
      })())"));
      (void)QTest::qWaitFor([&] { return rig.value(QStringLiteral("window.testHiddenAfter !== undefined")).toBool(); }, 3000);
      return rig.value(QStringLiteral("window.testHiddenAfter")).toDouble();
    }();
    QVERIFY2(hiddenAfterMs > 0 && hiddenAfterMs <= 300, qPrintable(QString::number(hiddenAfterMs)));

    // The restore leaves no trace, and a second one changes nothing.
    QVERIFY(runWebCaptureStep(WebCaptureCapturePreparation::evaluateVoid(WebCaptureCapturePreparation::restoreScript(), rig.view()))
                .step()
                .ok());
    const QVariantMap after = pageState(rig);
    QCOMPARE(after.value(QStringLiteral("marks")).toInt(), 0);
    QCOMPARE(after.value(QStringLiteral("globals")).toList(), QVariantList());
    QCOMPARE(after.value(QStringLiteral("style")).toBool(), false);
    QCOMPARE(after.value(QStringLiteral("gif")), before.value(QStringLiteral("gif")));
    const QVariantMap beforeElements = before.value(QStringLiteral("elements")).toMap();
    const QVariantMap afterElements = after.value(QStringLiteral("elements")).toMap();
    for (auto it = beforeElements.constBegin(); it != beforeElements.constEnd(); ++it) {
      QCOMPARE(afterElements.value(it.key()).toString(), it.value().toString());
    }
    QVERIFY(runWebCaptureStep(WebCaptureCapturePreparation::evaluateVoid(WebCaptureCapturePreparation::restoreScript(), rig.view()))
                .step()
                .ok());
    QCOMPARE(pageState(rig), after);
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureScriptsSession)
#include "test_web_capture_scripts_session.moc"
