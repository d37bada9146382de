// The full-page capture driver and the tile loop against real pages: guards, the page put back
// on every way out, blank tiles retaken.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_page_rig.h"

#include "platform/testing/log_capture.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"
#include "web/capture/fullpage/web_capture_capture_preparation.h"

QUILLORA_WEB_TEST_PROCESS()

namespace {

// Attributes and globals a capture leaves behind ("" when none).
QString captureLeftovers(WebCapturePageRig& rig) {
  return rig.value(QStringLiteral(
                       "(function () { var left = [];"
                       " document.querySelectorAll('*').forEach(function (el) {"
                       "  for (var i = 0; i < el.attributes.length; i++)"
                       "   if (el.attributes[i].name.indexOf('data-quillora-') === 0) left.push(el.attributes[i].name); });"
                       " Object.getOwnPropertyNames(window).forEach(function (name) {"
                       "  if (name.indexOf('__quillora') === 0) left.push(name); });"
                       " if (document.getElementById('quillora-capture-prep')) left.push('style');"
                       " return left.join(' '); })()"))
      .toString();
}

// A page `height` points tall of coloured bands that goes black for 600 ms after each scroll.
QString darkeningPage(int height) {
  return WebCaptureFixture::page(
      QStringLiteral("Dark"),
      QStringLiteral("<style>body.dark { background: #000 !important; } body.dark > * { visibility: hidden; }"
                     " .band { height: 500px; }</style>"
                     "<div style=\"height: %1px; background: repeating-linear-gradient(#e0e0f0 0 250px, #f0d0a0 250px 500px)\"></div>"
                     "<script>var dark; addEventListener('scroll', function () { document.body.classList.add('dark');"
                     " clearTimeout(dark); dark = setTimeout(function () { document.body.classList.remove('dark'); }, 600); });"
                     "</script>")
          .arg(height));
}

}  // namespace

class TestWebCaptureCaptureSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  // A page no taller than the view: one settled viewport. A second capture of the tab is refused
  // at once and leaves the first alone; the tab's flag is set and cleared exactly once.
  void guardsAndTheOneViewportPath() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/short"), WebCaptureFixture::page(QStringLiteral("Short"), QStringLiteral(
        "<div style=\"height: 400px; background: #3366cc\"></div><button>b</button>"))));
    int tabsChanged = 0;
    rig.engine->onTabsChanged = [&tabsChanged] { ++tabsChanged; };
    auto first = startWebCaptureStep(
        rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, std::nullopt, true, {}));
    QVERIFY(!first.finished());
    QVERIFY(rig.engine->isCapturing(rig.tab));
    auto second = startWebCaptureStep(
        rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, std::nullopt, false, {}));
    QVERIFY(second.finished());
    QCOMPARE(second.step().error().description(), QStringLiteral("A capture is already in progress for this tab."));
    QTRY_VERIFY_WITH_TIMEOUT(first.finished(), 30000);
    QVERIFY(first.step().ok());
    QCOMPARE(*first.completions, 1);
    const WebCaptureFullPageCaptureProduct& product = first.step().value();
    QCOMPARE(product.image.size() / product.image.devicePixelRatio(), QSize(1280, 800));
    QVERIFY(product.renderingProblems.isEmpty());
    QVERIFY(!product.inventoryFailed);
    QCOMPARE(product.buttonCount, 1);
    QCOMPARE(tabsChanged, 2);
    QVERIFY(!rig.engine->isCapturing(rig.tab));
    QVERIFY(rig.service().capturingTabIDs.isEmpty());
    QCOMPARE(captureLeftovers(rig), QString());

    // Another party marks the tab: refused as well, and nothing is touched.
    rig.engine->setCapturing(true, rig.tab);
    tabsChanged = 0;
    auto marked = startWebCaptureStep(
        rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, std::nullopt, true, {}));
    QVERIFY(marked.finished() && marked.step().isError());
    QCOMPARE(marked.step().error().description(), QStringLiteral("A capture is already in progress for this tab."));
    QCOMPARE(tabsChanged, 0);
    auto unknown = startWebCaptureStep(
        rig.service().captureFullPage(QUuid::createUuid(), std::nullopt, std::nullopt, std::nullopt, true, {}));
    QVERIFY(unknown.finished());
    QCOMPARE(unknown.step().error().description(), QStringLiteral("The web capture tab no longer exists."));
  }

  // A subresource held open keeps the document from completing: refused after about 3 s, with
  // the preparation undone.
  void aPageThatNeverCompletesIsPutBack() {
    WebCapturePageRig rig;
    rig.fixture.server.route(QStringLiteral("/stuck.gif"), {200, "image/gif", QByteArray("GIF89a"), {}, 30000});
    rig.fixture.server.routeHtml(QStringLiteral("/stuck"), WebCaptureFixture::page(QStringLiteral("Stuck"), QStringLiteral(
        "<div style=\"position: fixed; bottom: 0; right: 0; width: 60px; height: 60px\" id=\"chat-widget\"></div>"
        "<video autoplay muted></video><div style=\"height: 3000px\"></div><img src=\"/stuck.gif\">")));
    QVERIFY(!rig.engine->load(rig.fixture.server.url(QStringLiteral("/stuck")), rig.tab));
    QTRY_COMPARE_WITH_TIMEOUT(rig.value(QStringLiteral("document.readyState")).toString(), QStringLiteral("interactive"), 20000);

    const auto refused = runWebCaptureStep(
        rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, 0.0, false, {}), 20000);
    QVERIFY(refused.finished());
    QCOMPARE(refused.step().error().description(),
             QStringLiteral("The page is not ready to capture yet. Wait for it to finish loading and try again."));
    QVERIFY2(refused.elapsedMs >= 2900 && refused.elapsedMs < 9000, qPrintable(QString::number(refused.elapsedMs)));
    QCOMPARE(captureLeftovers(rig), QString());
    QVERIFY(rig.service().capturingTabIDs.isEmpty());
  }

  // A page that goes black after each scroll: every dark tile is taken again and the image
  // keeps no black section.
  void darkTilesAreTakenAgain() {
    WebCapturePageRig rig;
    rig.fixture.defaults->set(QStringLiteral("WebCaptureDiagnosticsEnabled"), true);
    QVERIFY(rig.load(QStringLiteral("/dark"), darkeningPage(4000)));
    QList<QPair<int, int>> progress;
    rig.service().onCaptureProgress = [&progress](int tile, int tiles) { progress.append({tile, tiles}); };
    LogCapture log;
    const auto tiled = runWebCaptureStep(
        rig.service().captureTiles(rig.view(), rig.tab, 0.0, false, 1280, 4000, 800, {}), 120000);
    QVERIFY(tiled.finished());
    QVERIFY2(tiled.step().ok(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    const WebCaptureTileLoopResult& result = tiled.step().value();
    // As wide as the document, which the scroll bar narrows.
    const QSize documentSize(rig.value(QStringLiteral("document.documentElement.scrollWidth")).toInt(), 4000);
    QCOMPARE(result.image.size() / result.image.devicePixelRatio(), documentSize);
    QVERIFY(WebCaptureStitchAssembly::darkPixelFraction(result.image) < 0.05);
    QVERIFY2(log.contains(QStringLiteral("fraction=1.0 retry=1/2")), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: blank-tile[tile-")));
    for (const QString& problem : result.renderingProblems) QVERIFY2(!problem.contains(QStringLiteral("blank")), qPrintable(problem));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), qMakePair(int(progress.size()), int(progress.size())));
    QCOMPARE(log.count(QStringLiteral(" requestedY=")), progress.size());
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: net-quiet reached idleMs=")));
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: manifest scanned entries=0 unloaded=0")));
    QTRY_COMPARE_WITH_TIMEOUT(rig.value(QStringLiteral("window.scrollY")).toDouble(), 0.0, 5000);
  }

  // The patch passes: a black tile and a tile whose media were pending are taken again; a retake
  // darker than the first image is thrown away, and its tile's pending media are forgotten.
  void patchPassesRetakeBlankAndPendingTiles() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/patch"), WebCaptureFixture::page(QStringLiteral("Patch"), QStringLiteral(
        "<style>body.dark { background: #000 !important; } body.dark > * { visibility: hidden; }</style>"
        "<div style=\"height: 3000px; background: #e8eef4\"></div>"))));
    WebCaptureCaptureOptions options;
    options.diagnosticsEnabled = true;
    QImage black(1280, 800, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    QImage light(1280, 800, QImage::Format_ARGB32_Premultiplied);
    light.fill(qRgb(0xe8, 0xee, 0xf4));

    WebCaptureTileSet tiles;
    tiles.rawTiles = {{0, 0, 0, black}, {1, 800, 800, light}, {2, 1600, 1600, light}};
    tiles.pendingMediaByTile = {{1, {QStringLiteral("m0-gone")}}, {2, {}}};
    LogCapture log;
    QVERIFY(runWebCaptureStep(rig.service().patchBlankTiles({}, &tiles, rig.view(), options, 800, 1, {}), 60000)
                .step()
                .ok());
    QVERIFY(log.hasLine(QStringLiteral("Quillora WebCapture: patch-pass round=1 tiles=[0, 1]")));
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: patch-pass[patch-r1-tile-0] swapped blankBefore=1.0 "
                                        "blankAfter=0.0 pendingMedia=0 sections=")));
    QVERIFY(log.contains(QStringLiteral("patch-pass[patch-r1-tile-1] swapped blankBefore=0.0 blankAfter=0.0")));
    QVERIFY(log.hasLine(QStringLiteral("Quillora WebCapture: patch-pass round=2 nothing left to patch")));
    QVERIFY(WebCaptureStitchAssembly::darkPixelFraction(tiles.rawTiles[0].image) < 0.1);
    QVERIFY(tiles.pendingMediaByTile.value(1).isEmpty());
    QCOMPARE(tiles.sectionLedgers.size(), 2);
    QCOMPARE(tiles.sectionLedgers[0].tileIndex, 0);
    QCOMPARE(tiles.sectionLedgers[1].tileIndex, 1);

    // The page turns black: the retake stays black through both retries and is not kept.
    rig.value(QStringLiteral("document.body.classList.add('dark')"));
    tiles.pendingMediaByTile.insert(2, {QStringLiteral("m0-gone")});
    const QImage before = tiles.rawTiles[2].image;
    log.clear();
    QVERIFY(runWebCaptureStep(rig.service().patchBlankTiles({}, &tiles, rig.view(), options, 800, 1, {}), 60000)
                .step()
                .ok());
    QVERIFY(log.containsInOrder({QStringLiteral("blank-tile[patch-r1-tile-2] fraction=1.0 retry=1/2"),
                                 QStringLiteral("blank-tile[patch-r1-tile-2] fraction=1.0 retry=2/2"),
                                 QStringLiteral("patch-pass[patch-r1-tile-2] kept original blankBefore=0.0 "
                                                "blankAfter=1.0 pendingMedia=0")}));
    QCOMPARE(tiles.rawTiles[2].image, before);
    QVERIFY(tiles.pendingMediaByTile.value(2).isEmpty());

    // Nothing to patch: no line, no scroll.
    log.clear();
    rig.value(QStringLiteral("window.scrollTo(0, 123)"));
    auto idle = startWebCaptureStep(rig.service().patchBlankTiles({}, &tiles, rig.view(), options, 800, 1, {}));
    QVERIFY(idle.finished() && idle.step().ok());
    QVERIFY(!log.contains(QStringLiteral("patch-pass")));
    QCOMPARE(rig.value(QStringLiteral("window.scrollY")).toDouble(), 123.0);
  }

  // Cancelled while it tiles: the capture ends cancelled, and the page is as it was.
  void aCancelledCaptureLeavesNoMarks() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/long"), WebCaptureFixture::page(QStringLiteral("Long"), QStringLiteral(
        "<header style=\"position: sticky; top: 0; height: 64px; background: #aa2222\"></header>"
        "<div style=\"height: 40000px; background: linear-gradient(#ffffff, #88ccff)\"></div>"))));
    WebCaptureCancellationToken cancel;
    rig.service().onCaptureProgress = [cancel](int tile, int) {
      if (tile == 2) cancel.cancel();
    };
    const auto cancelled = runWebCaptureStep(
        rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, 300.0, true, cancel), 120000);
    QVERIFY(cancelled.finished());
    QVERIFY(cancelled.step().isCancelled());
    QCOMPARE(captureLeftovers(rig), QString());
    QVERIFY(!rig.engine->isCapturing(rig.tab));
    QTRY_COMPARE_WITH_TIMEOUT(rig.value(QStringLiteral("window.scrollY")).toDouble(), 300.0, 5000);
  }

  // A restore script that fails after a good capture costs the page's cleanliness, not the image.
  void aFailingRestoreKeepsTheImage() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/guarded"), WebCaptureFixture::page(QStringLiteral("Guarded"), QStringLiteral(
        "<div style=\"height: 300px; background: #22aa77\"></div>"
        "<script>Object.defineProperty(window, '__quilloraNet', { get: function () { throw new Error('guarded'); } });"
        "</script>"))));
    LogCapture log;
    const auto captured = runWebCaptureStep(
        rig.service().captureFullPage(rig.tab, std::nullopt, std::nullopt, std::nullopt, false, {}));
    QVERIFY(captured.finished());
    QVERIFY(captured.step().ok());
    QVERIFY(!captured.step().value().image.isNull());
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: restore failed after capture error=Could not read page dimensions:")));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureCaptureSession)
#include "test_web_capture_capture_session.moc"
