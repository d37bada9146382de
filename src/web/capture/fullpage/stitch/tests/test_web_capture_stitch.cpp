// The full-page stitcher without a page: scroll stops, comparisons, repeated chrome, plans and
// whole synthetic pages cut into tiles and stitched back.
#include "platform/testing/test_registry.h"

#include "platform/testing/log_capture.h"
#include "web/capture/fullpage/stitch/web_capture_pixel_math.h"
#include "web/capture/fullpage/stitch/web_capture_stitch_assembly.h"

#include <QPainter>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
using namespace WebCaptureStitchPlanner;
using namespace WebCaptureStitchAssembly;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A page whose every row differs from its neighbours, so that hashes and comparisons see content.
QImage pageImage(int width, int height, int seed = 0) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      quint32 h = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(seed + 1) * 83492791u;
      h ^= h >> 13;
      h *= 0x5bd1e995u;
      h ^= h >> 15;
      line[x] = qRgb(int(h & 0xff), int((h >> 8) & 0xff), int((h >> 16) & 0xff));
    }
  }
  return image;
}

QImage solidImage(int width, int height, QColor colour, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
  QImage image(width, height, format);
  image.fill(colour);
  return image;
}

WebCaptureTileMetadata tileAt(qint64 index, qint64 y, qint64 height = 800, qint64 width = 100) {
  WebCaptureTileMetadata tile;
  tile.index = index;
  tile.requestedScrollY = double(y);
  tile.actualScrollY = double(y);
  tile.physicalY = y;
  tile.imagePixelSize = {width, height};
  return tile;
}

QList<qint64> hashList(std::initializer_list<qint64> values) { return QList<qint64>(values); }

bool sameRows(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  for (int row = 0; row < x.height(); ++row)
    if (memcmp(x.constScanLine(row), y.constScanLine(row), size_t(x.width()) * 4) != 0) return false;
  return true;
}

// Tiles of `reference` at the tile loop's stops, each with `chrome` painted over its own top (or
// bottom) rows, as a fixed header or footer shows on every viewport.
QList<WebCaptureRawTile> cutTiles(const QImage& reference, const QList<double>& stops, int viewport,
                                  const QImage& header, const QImage& footer) {
  QList<WebCaptureRawTile> tiles;
  for (qsizetype i = 0; i < stops.size(); ++i) {
    QImage tile = reference.copy(0, int(stops[i]), reference.width(), viewport);
    QPainter painter(&tile);
    if (!header.isNull()) painter.drawImage(0, 0, header);
    if (!footer.isNull()) painter.drawImage(0, viewport - footer.height(), footer);
    painter.end();
    tiles.append({i, stops[i], stops[i], tile});
  }
  return tiles;
}

// The tile loop overlaps tiles by more than a page's fixed chrome, so that what the chrome hides
// in one tile shows in its neighbour.
constexpr qint64 kChromeOverlap = 96;

AssemblyInput pageInput(const QList<WebCaptureRawTile>& tiles, double width, double height, int viewport,
                        qint64 overlap = 32) {
  AssemblyInput input;
  input.rawTiles = tiles;
  input.overlapPixels = overlap;
  input.effectiveViewportHeight = viewport;
  input.pageWidth = width;
  input.measuredPageHeight = height;
  input.pageHeight = height;
  input.finalScrollHeight = height;
  input.loopScale = 1;
  input.viewWidth = width;
  return input;
}

}  // namespace

class TestWebCaptureStitch : public QObject {
  Q_OBJECT
 private slots:
  void scrollStopsAndPixelGrid() {
    QCOMPARE(scrollStops(32, 2600, 1000, 1600, 2), QList<double>({0, 984, 1600}));
    QCOMPARE(scrollStops(32, 900, 1000, 0, 2), QList<double>({0}));
    QCOMPARE(scrollStops(32, 2600, 0, 1600, 2), QList<double>({0}));
    QCOMPARE(scrollStops(32, kNaN, 1000, 1600, 2), QList<double>({0}));
    // Scale 1: whole numbers only, no two on one row.
    for (const double stop : scrollStops(10, 3000.4, 700.3, 2300.1, 1)) QCOMPARE(stop, std::round(stop));
    const QList<double> stops = scrollStops(0, 10000, 333.3, 9666.7, 3);
    QSet<qint64> rows;
    for (const double stop : stops) rows.insert(webCaptureNear(stop * 3));
    QCOMPARE(rows.size(), stops.size());

    QCOMPARE(strideInPixels(32, 1000, 2).stride, 1968);
    QCOMPARE(strideInPixels(5000, 10, 1).stride, 1);
    QCOMPARE(webCaptureNear(100.25 * 2), 201);
    QCOMPARE(webCaptureNear(-2.5), -3);
    QCOMPARE(webCaptureNear(kNaN), 0);
    QCOMPARE(webCaptureNear(1e300), 0);
    QCOMPARE(WebCaptureCapturedTile::fromRaw({0, 100, 100.25, solidImage(4, 3, Qt::red)}, 2).metadata.physicalY, 201);
    QCOMPARE(webCaptureRoundToPixelGrid(100.3, 3).value, 301.0 / 3);
  }

  void blendRadiusAndAlignmentConfidence() {
    QCOMPARE(blendRadius(80, 20, 10), 8);
    QCOMPARE(blendRadius(80, 21, 10), 0);
    QCOMPARE(blendRadius(80, 20, 7), 0);
    QCOMPARE(blendRadius(120, 10, 30), 10);
    QCOMPARE(blendRadius(200, 10, 30), 12);
    QVERIFY(!isConfidentAlignment({0, 0, 20, 10}));   // offset 0
    QVERIFY(!isConfidentAlignment({2, 15, 20, 10}));  // gain 5 at 20
    QVERIFY(isConfidentAlignment({2, 14, 20, 10}));
    QVERIFY(isConfidentAlignment({-1, 40, 50, 10}));  // 10 ≥ 50 / 5
    QVERIFY(!isConfidentAlignment({-1, 41, 50, 10}));
    QVERIFY(!isConfidentAlignment({1, kNoScore, 50, 0}));
  }

  void alignmentPrefersTheSmallerOffsetAndSkipsShortOverlaps() {
    // Rows alternate in pairs (period 4): the lower tile fits 2 rows up and 2 rows down alike.
    auto striped = [](int height, int phase) {
      QImage image(64, height, QImage::Format_ARGB32_Premultiplied);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < 64; ++x) image.setPixel(x, y, ((y + phase) / 2) % 2 ? qRgb(250, 250, 250) : qRgb(5, 5, 5));
      return image;
    };
    const QImage upper = striped(120, 0);
    const QImage lower = striped(200, 98);  // its row j is the page's row 98 + j
    // Under 24 overlap rows every row is compared.
    const AlignmentResult result = alignmentOffset(upper, 0, lower, 100, 10000, -2, 2);
    QCOMPARE(result.offset, -2);
    QCOMPARE(result.bestScore, 0);
    QVERIFY(result.zeroScore > 0);

    // Only 3 overlap rows at every offset: nothing to compare, nothing stored.
    const AlignmentResult none = alignmentOffset(upper, 0, lower, 117, 10000, 0, 0);
    QCOMPARE(none.bestScore, kNoScore);
    QCOMPARE(none.offset, 0);
    QList<WebCaptureCapturedTile> tiles{{tileAt(0, 0, 120, 64), upper}, {tileAt(1, 120, 200, 64), lower}};
    QVERIFY(computeAlignmentOffsets(tiles, false, 3, true, 10000, 1).isEmpty());
    QVERIFY(!alignmentOffset(QImage(), 0, lower, 0, 100, -1, 1).samples);
  }

  void boundarySelectionNeedsContentAndOverlap() {
    const QImage page = pageImage(128, 600);
    const QImage upper = page.copy(0, 0, 128, 300);
    const QImage lower = page.copy(0, 277, 128, 300);  // 23 rows of overlap
    QVERIFY(!selectBoundary(upper, 0, 0, lower, 1, 277, 600));
    const QImage flat = solidImage(128, 300, Qt::white);
    QVERIFY(!selectBoundary(flat, 0, 0, flat, 1, 200, 600));  // a plain overlap gains nothing

    // A lower tile whose overlap matches only in its middle: the seam goes where they agree.
    QImage disturbed = page.copy(0, 200, 128, 300);
    QPainter painter(&disturbed);
    painter.fillRect(0, 0, 128, 35, Qt::red);
    painter.fillRect(0, 45, 128, 55, Qt::blue);
    painter.end();
    const auto selection = selectBoundary(upper, 0, 0, disturbed, 1, 200, 600);
    QVERIFY(selection);
    QVERIFY(selection->boundaryY >= 236 && selection->boundaryY <= 243);
    QCOMPARE(selection->averageDistance, 0);
    QCOMPARE(selection->fallbackBoundaryY, 250);
    QCOMPARE(selection->blendRadius, 8);
  }

  void measuresOfSingleImages() {
    QCOMPARE(darkPixelFraction(solidImage(10, 10, QColor(15, 15, 15))), 1.0);
    QCOMPARE(darkPixelFraction(solidImage(10, 10, QColor(16, 15, 15))), 0.0);
    QCOMPARE(darkPixelFraction(solidImage(10, 10, QColor(0, 0, 0), QImage::Format_RGB888)), 0.0);
    QCOMPARE(darkPixelFraction(QImage()), 0.0);
    // A million pixels are sampled every 1953rd pixel.
    QImage sparse = solidImage(1000, 1000, Qt::white);
    for (int k = 0; k < 513; ++k) sparse.setPixel((k * 1953) % 1000, (k * 1953) / 1000, qRgb(0, 0, 0));
    QCOMPARE(darkPixelFraction(sparse), 1.0);
    QImage shifted = solidImage(1000, 1000, Qt::white);
    for (int k = 0; k < 513; ++k) shifted.setPixel((k * 1953 + 1) % 1000, (k * 1953 + 1) / 1000, qRgb(0, 0, 0));
    QCOMPARE(darkPixelFraction(shifted), 0.0);

    const QImage a = pageImage(64, 64);
    QCOMPARE(imageFingerprint(a), imageFingerprint(a.copy()));
    QVERIFY(imageFingerprint(a) != imageFingerprint(pageImage(64, 64, 1)));
    QCOMPARE(imageFingerprint(QImage()), 0);

    LogCapture log;
    logDiagnostic(false, "hidden");
    logDiagnostic(true, "shown");
    QVERIFY(!log.contains("hidden"));
    QVERIFY(log.hasLine("Quillora WebCapture: shown"));
  }

  void hashListsPrefixesAndBands() {
    QCOMPARE(matchingPrefixLength(hashList({1, 2, 3, 4, 5}), hashList({1, 2, 3, 4, 9})), 4);
    QCOMPARE(matchingPrefixLength(hashList({1, 2, 3, 5}), hashList({1, 2, 3, 9})), 0);  // 3 rows
    QCOMPARE(matchingPrefixLength(hashList({1, 2, 3, 4}), hashList({1, 2, 3, 4, 5})), 0);  // whole list
    QCOMPARE(matchingPrefixLength({}, hashList({1})), 0);
    QList<qint64> white(60, 7);
    QVERIFY(!isStructuredBand(white, 40));  // plain colour going on below the band
    white[40] = 8;
    QVERIFY(isStructuredBand(white, 40));  // the 41st row differs
    QVERIFY(!isStructuredBand(hashList({1, 2, 3}), 3));
    QVERIFY(!isStructuredBand(hashList({1, 2, 3, 4}), 4));

    const QImage image = pageImage(40, 30);
    QCOMPARE(rowHashes(image, 512, 16, true).size(), 30);
    QCOMPARE(rowHashes(image, 10, 16, false).first(), rowHashes(image, 30, 16, true).last());
    QVERIFY(rowHashes(QImage(), 10, 16, true).isEmpty());
    QVERIFY(rowHashes(image, 0, 16, true).isEmpty());
  }

  void repeatedChromeAndDuplicates() {
    // Headers: the first tile starts with 30 identical rows; tile 2 shares a 20-row structured
    // band with the tile above it and nothing with the first.
    QList<qint64> firstTop(100);
    for (int i = 0; i < 100; ++i) firstTop[i] = i < 30 ? 1 : 1000 + i;
    QList<qint64> secondTop(100), thirdTop(100);
    for (int i = 0; i < 100; ++i) {
      secondTop[i] = 5000 + i;
      thirdTop[i] = i < 20 ? 5000 + i : 9000 + i;
    }
    const QList<WebCaptureTileMetadata> tiles{tileAt(0, 0), tileAt(1, 700), tileAt(2, 1400)};
    QMap<qint64, QList<qint64>> top{{0, firstTop}, {1, secondTop}, {2, thirdTop}};
    RepeatedChrome chrome = detectRepeatedChrome(tiles, top, {}, 700, {});
    QCOMPARE(chrome.headerCrops, (WebCaptureRowCrops{{2, 20}}));
    QCOMPARE(chrome.notes, QStringList{"Clipped header removed from tile 2."});
    for (int i = 0; i < 30; ++i) firstTop[i] = 100 + i;  // a top that is not uniform for 8 rows
    top[0] = firstTop;
    chrome = detectRepeatedChrome(tiles, top, {}, 700, {});
    QCOMPARE(chrome.notes, QStringList{"Repeated sticky or fixed header cropped from tile 2."});

    // Duplicates: equal fingerprints and equal pixels, far enough apart for the stride.
    const QImage same = pageImage(50, 40);
    const QList<WebCaptureTileMetadata> pair{tileAt(0, 0), tileAt(1, 10)};
    const QMap<qint64, qint64> prints{{0, 42}, {1, 42}};
    const QMap<qint64, QImage> images{{0, same}, {1, same.copy()}};
    QCOMPARE(detectRepeatedChrome(pair, {}, prints, 20, {}, images).droppedTiles, QSet<qint64>{1});
    QCOMPARE(detectRepeatedChrome(pair, {}, prints, 20, {}, images).notes,
             QStringList{"Duplicated block removed from tile 1."});
    QVERIFY(detectRepeatedChrome(pair, {}, prints, 22, {}, images).droppedTiles.isEmpty());
    QCOMPARE(detectRepeatedChrome(pair, {}, prints, 1, {}, images).droppedTiles.size(), 1);
    // Two sparse tiles whose sampled fingerprints agree but whose pixels do not both stay.
    const QMap<qint64, QImage> sparse{{0, solidImage(50, 40, Qt::white)}, {1, pageImage(50, 40)}};
    QVERIFY(detectRepeatedChrome(pair, {}, prints, 20, {}, sparse).droppedTiles.isEmpty());

    // Footers are judged against the first tile's bottom rows.
    QList<qint64> bottom0(80), bottom1(80);
    for (int i = 0; i < 80; ++i) {
      bottom0[i] = i < 56 ? 300 + i : 400 + i;
      bottom1[i] = i < 56 ? 300 + i : 700 + i;
    }
    chrome = detectRepeatedChrome(pair, {}, {}, 20, {{0, bottom0}, {1, bottom1}});
    QCOMPARE(chrome.footerCrops, (WebCaptureRowCrops{{1, 56}}));
    QCOMPARE(chrome.notes, QStringList{"Repeated sticky or fixed footer cropped from tile 1."});

    const KeptTiles kept =
        removingDroppedTiles({tileAt(0, 0), tileAt(1, 1000), tileAt(2, 2000), tileAt(3, 3000)}, {2});
    QCOMPARE(kept.removedRows, 1000);
    QCOMPARE(kept.tiles.size(), 3);
    QCOMPARE(kept.tiles.last().physicalY, 2000);
  }

  void sectionLedgerCropsReplaceRowHashCrops() {
    QStringList notes{"Clipped header removed from tile 4.", "Repeated sticky or fixed footer cropped from tile 4."};
    const MergedCrops merged =
        mergeSectionLedgerCrops({{4, 30}}, {{4, 10}}, {{4, 64}, {9, 12}, {5, 0}}, {{4, 56}}, {4, 5}, notes);
    QCOMPARE(merged.headerCrops, (WebCaptureRowCrops{{4, 64}}));
    QCOMPARE(merged.footerCrops, (WebCaptureRowCrops{{4, 56}}));
    QCOMPARE(notes, QStringList({"Repeated sticky or fixed header cropped from tile 4.",
                                 "Repeated sticky or fixed footer cropped from tile 4."}));
  }

  void plansPlaceSeamsByCropsAndStops() {
    PlanInput input;
    input.tiles = {tileAt(0, 0), tileAt(1, 700), tileAt(2, 1200)};
    input.overlapPixels = 100;
    input.pageWidth = 100;
    input.pageHeight = 2000;
    input.viewportHeight = 800;
    // No crops, no selections: the lower tile's top, then the bottom-aligned last tile keeps
    // the upper tile whole.
    WebCaptureStitchPlan plan = WebCaptureStitchPlanner::plan(input);
    QCOMPARE(plan.boundaries, QList<qint64>({700, 1500}));
    QCOMPARE(plan.entries.size(), 3);
    QCOMPARE(plan.entries[1].sourceRect, (WebCapturePixelRect{0, 0, 100, 800}));
    QCOMPARE(plan.entries[1].drawRect, (WebCapturePixelRect{0, 500, 100, 800}));
    QCOMPARE(plan.entries[2].overlapWithPrevious, 300);

    input.headerCrops = {{1, 60}};
    plan = WebCaptureStitchPlanner::plan(input);
    QCOMPARE(plan.boundaries.first(), 760);
    QCOMPARE(plan.entries[1].sourceRect.y, 60);

    // A tile wholly above the previous seam gets no entry; seams never repeat or reach H.
    input.headerCrops.clear();
    input.tiles = {tileAt(0, 0, 800), tileAt(1, 10, 20), tileAt(2, 30, 1990)};
    input.pageHeight = 1000;
    plan = WebCaptureStitchPlanner::plan(input);
    for (qsizetype i = 1; i < plan.boundaries.size(); ++i) QVERIFY(plan.boundaries[i] > plan.boundaries[i - 1]);
    QVERIFY(plan.boundaries.last() < 1000);

    const WebCaptureStitchPlan legacy =
        legacyPlan({tileAt(0, 0), tileAt(1, 700)}, {{1, -2}}, {}, 100, 1500, 1);
    QCOMPARE(legacy.boundaries, QList<qint64>({749}));
    QCOMPARE(legacy.entries[1].alignmentOffset, -2);
    QCOMPARE(legacy.entries[1].adjustedPhysicalY, 698);
  }

  void aPageWithAFixedHeaderStitchesBackToItself() {
    const int viewport = 800;
    QImage reference = pageImage(1280, 6000);
    const QImage header = pageImage(1280, 64, 7);
    QPainter(&reference).drawImage(0, 0, header);
    const QList<double> stops = scrollStops(kChromeOverlap, 6000, viewport, 6000 - viewport, 1);
    QCOMPARE(stops.last(), 5200.0);
    LogCapture log;
    const AssemblyResult result = assembleFullPageImage(
        pageInput(cutTiles(reference, stops, viewport, header, QImage()), 1280, 6000, viewport, kChromeOverlap));
    QVERIFY(result.image);
    QVERIFY(sameRows(*result.image, reference));
    QStringList expected;
    for (qsizetype i = 1; i < stops.size(); ++i)
      expected << QStringLiteral("Repeated sticky or fixed header cropped from tile %1.").arg(i);
    QCOMPARE(result.notes, expected);
    QVERIFY(!log.contains("Quillora WebCapture: "));  // diagnostics off
  }

  void aPageWithAFixedFooterStitchesBackToItself() {
    const int viewport = 800;
    QImage reference = pageImage(640, 4000, 3);
    const QImage footer = pageImage(640, 56, 11);
    QPainter(&reference).drawImage(0, 4000 - 56, footer);
    const QList<double> stops = scrollStops(kChromeOverlap, 4000, viewport, 4000 - viewport, 1);
    AssemblyInput input =
        pageInput(cutTiles(reference, stops, viewport, QImage(), footer), 640, 4000, viewport, kChromeOverlap);
    input.diagnostics = true;
    LogCapture log;
    const AssemblyResult result = assembleFullPageImage(input);
    QVERIFY(result.image);
    QVERIFY(sameRows(*result.image, reference));
    // The last tile's footer is the page's own: nothing below it stands in for it, nothing is cut.
    QCOMPARE(result.notes.size(), stops.size() - 2);
    QCOMPARE(result.notes.first(), "Repeated sticky or fixed footer cropped from tile 1.");
    QVERIFY(log.hasLine("Quillora WebCapture: section-ledger crops leading=[:] trailing=[:]"));
    QVERIFY(log.contains("Quillora WebCapture: stitch output=640x4000 scale=1.0 boundaries=["));
    QVERIFY(log.contains("Quillora WebCapture: stitch-entry tile=0 source=WebCapturePixelRect(x: 0, y: 0, width: 640,"));
  }

  // Tiles that happen to start alike (a motif the page repeats, 200 rows, far more than the
  // overlap): the page is stitched whole, with no note of a crop, since nothing was repeated.
  void tilesThatStartAlikeLoseNothing() {
    const int viewport = 800;
    QImage reference = pageImage(400, 4000, 2);
    const QImage motif = pageImage(400, 200, 9);
    const QList<double> stops = scrollStops(32, 4000, viewport, 4000 - viewport, 1);
    {
      QPainter painter(&reference);
      for (const double stop : stops) painter.drawImage(0, int(stop), motif);
    }
    const AssemblyResult result =
        assembleFullPageImage(pageInput(cutTiles(reference, stops, viewport, QImage(), QImage()), 400, 4000, viewport));
    QVERIFY(result.image);
    QVERIFY(sameRows(*result.image, reference));
    QCOMPARE(result.notes, QStringList());

    // A header taller than the overlap is cut only where the tile above shows the page's own
    // rows; below those the repeated rows stay (cutting them would leave a hole).
    const QImage header = pageImage(400, 200, 5);
    QImage page = pageImage(400, 4100, 4);
    QPainter(&page).drawImage(0, 0, header);
    const QList<double> tallStops = scrollStops(32, 4100, viewport, 4100 - viewport, 1);
    const AssemblyResult tall =
        assembleFullPageImage(pageInput(cutTiles(page, tallStops, viewport, header, QImage()), 400, 4100, viewport));
    QVERIFY(tall.image);
    for (qsizetype i = 1; i < tallStops.size(); ++i) {
      const int top = int(tallStops[i]);
      // The seam stays a row inside what both tiles show.
      const int cut = std::min(200, int(tallStops[i - 1]) + viewport - top - 1);
      QVERIFY(sameRows(tall.image->copy(0, top, 400, cut), page.copy(0, top, 400, cut)));
      QVERIFY(sameRows(tall.image->copy(0, top + cut, 400, 200 - cut), header.copy(0, cut, 400, 200 - cut)));
    }
  }

  void aTileTheViewportRepeatedIsDropped() {
    const int viewport = 500;
    const QImage reference = pageImage(320, 2500, 5);
    const QList<double> stops = scrollStops(20, 2500, viewport, 2000, 1);
    QList<WebCaptureRawTile> tiles = cutTiles(reference, stops, viewport, QImage(), QImage());
    tiles[3].image = tiles[2].image;  // the page did not scroll for tile 3
    const AssemblyResult result = assembleFullPageImage(pageInput(tiles, 320, 2500, viewport));
    QVERIFY(result.image);
    QCOMPARE(result.notes, QStringList{"Duplicated block removed from tile 3."});
    QCOMPARE(qint64(result.image->height()), 2500 - qint64(stops[3] - stops[2]));
  }

  // A page that grew after its last tile: the image ends where the tiles ended, with every row
  // drawn, for a page measured taller at the end (never settling) or at the start.
  void aPageTallerThanItsTilesEndsAtTheLastTile() {
    const int viewport = 500;
    const QImage reference = pageImage(320, 2500, 6);
    const QList<double> stops = scrollStops(20, 2500, viewport, 2000, 1);
    for (const double grownTo : {2572.0, 9000.0}) {
      AssemblyInput input = pageInput(cutTiles(reference, stops, viewport, QImage(), QImage()), 320, 2500, viewport, 20);
      input.finalScrollHeight = grownTo;
      const AssemblyResult result = assembleFullPageImage(input);
      QVERIFY(result.image);
      QCOMPARE(result.image->height(), 2500);
      QVERIFY(sameRows(*result.image, reference));
    }
  }

  // A page wider than the view it was tiled in: the image is as wide as the tiles, none of its
  // columns left undrawn.
  void aPageWiderThanItsTilesEndsAtTheTilesEdge() {
    const int viewport = 500;
    const QImage reference = pageImage(320, 2500, 6);
    const QList<double> stops = scrollStops(20, 2500, viewport, 2000, 1);
    AssemblyInput input = pageInput(cutTiles(reference, stops, viewport, QImage(), QImage()), 321, 2500, viewport, 20);
    input.viewWidth = 320;
    const AssemblyResult result = assembleFullPageImage(input);
    QVERIFY(result.image);
    QCOMPARE(result.image->size(), reference.size());
    QVERIFY(sameRows(*result.image, reference));
  }

  void drawingMarkersAndFailures() {
    const QImage a = solidImage(20, 10, Qt::white), b = solidImage(20, 10, Qt::white);
    QList<WebCaptureCapturedTile> tiles{{tileAt(0, 0, 10, 20), a}, {tileAt(1, 10, 10, 20), b}};
    PlanInput input;
    input.tiles = {tiles[0].metadata, tiles[1].metadata};
    input.pageWidth = 20;
    input.pageHeight = 20;
    input.viewportHeight = 10;
    const WebCaptureStitchPlan plan = WebCaptureStitchPlanner::plan(input);
    QCOMPARE(plan.boundaries, QList<qint64>{10});
    const auto marked = composeStitchedImage(tiles, plan, {}, true, false);
    QVERIFY(marked);
    for (const int row : {9, 10}) QVERIFY(marked->pixelColor(5, row).red() > 200 && marked->pixelColor(5, row).green() < 100);
    for (const int row : {8, 11}) QCOMPARE(marked->pixelColor(5, row), QColor(Qt::white));

    WebCaptureStitchPlan missing = plan;
    missing.entries[1].tileIndex = 9;
    QVERIFY(!composeStitchedImage(tiles, missing, {}, false, false));
    AssemblyInput empty;
    QVERIFY(!assembleFullPageImage(empty).image);

    // Unusable values: no crash, a scale from what is left.
    AssemblyInput odd = pageInput({{0, kNaN, kNaN, a}, {1, 0, 0, QImage()}}, 20, kNaN, 10);
    odd.viewWidth = 0;
    odd.loopScale = kNaN;
    odd.windowScale = kNaN;
    QCOMPARE(assemblyScale(odd), 2.0);
    const AssemblyResult survived = assembleFullPageImage(odd);
    Q_UNUSED(survived);
    odd.viewWidth = 10;
    QCOMPARE(assemblyScale(odd), 2.0);  // 20 pixels over 10 points
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureStitch)
#include "test_web_capture_stitch.moc"
