// The page's own account of its repeated chrome: reading the scan's reply and turning sightings
// into header and footer crops.
#include "platform/testing/test_registry.h"

#include "web/capture/fullpage/stitch/web_capture_section_ledger.h"

#include <QTest>

namespace {
using namespace WebCaptureSectionLedgerStitch;

WebCaptureSectionSample seen(const QString& id, double viewportTop, double height, const QString& positioning = "sticky",
                             double width = 1280) {
  return {id, "header", QRectF(0, viewportTop, width, height), viewportTop, positioning};
}

WebCaptureTileMetadata ledgerTile(qint64 index, double scrollY, qint64 height = 1600) {
  WebCaptureTileMetadata tile;
  tile.index = index;
  tile.requestedScrollY = tile.actualScrollY = scrollY;
  tile.physicalY = qint64(scrollY * 2);
  tile.imagePixelSize = {2560, height};
  return tile;
}

QVariantMap item(const QString& id, double width, double height, const QVariant& positioning = {}) {
  QVariantMap m{{"id", id}, {"tag", "SECTION"}, {"x", 0}, {"y", 10}, {"width", width}, {"height", height},
                {"viewportTop", true}};
  if (positioning.isValid()) m.insert("positioning", positioning);
  return m;
}

}  // namespace

class TestWebCaptureSectionLedger : public QObject {
  Q_OBJECT
 private slots:
  void repliesAreReadLeniently() {
    QVERIFY(!ledgerFromReply(0, QVariant()));
    QVERIFY(!ledgerFromReply(0, QVariantMap{{"scrollY", 10}}));
    QVERIFY(!ledgerFromReply(0, QVariantList{}));
    const auto ledger = ledgerFromReply(
        3, QVariantMap{{"scrollY", 600},
                       {"sections", QVariantList{item("a", 100, 7), item("", 100, 100), item("b", 100, 100, "FIXED"),
                                                 item("c", 100, 100, 12), item("d", 100, 100)}}});
    QVERIFY(ledger);
    QCOMPARE(ledger->tileIndex, 3);
    QCOMPARE(ledger->scrollY, 600.0);
    QCOMPARE(ledger->sections.size(), 3);
    QCOMPARE(ledger->sections[0].positioning, "fixed");
    QCOMPARE(ledger->sections[0].tag, "section");
    QCOMPARE(ledger->sections[0].viewportTop, 1.0);  // a Boolean counts as 1
    QCOMPARE(ledger->sections[1].positioning, "flow");
    QCOMPARE(ledger->sections[2].positioning, "flow");
    QVariantList many;
    for (int i = 0; i < 60; ++i) many << item(QString::number(i), 100, 100);
    QCOMPARE(ledgerFromReply(0, QVariantMap{{"sections", many}})->sections.size(), 40);
  }

  void headerAndFooterBandsBecomeCrops() {
    const QList<WebCaptureTileMetadata> tiles{ledgerTile(0, 0), ledgerTile(1, 600), ledgerTile(2, 1200)};
    QList<WebCaptureTileSectionLedger> ledgers{{0, 0, {seen("h", 0, 64), seen("f", 744, 56, "fixed")}},
                                               {1, 600, {seen("h", 0, 64), seen("f", 744, 56, "fixed")}},
                                               {2, 1200, {seen("h", 0, 66), seen("f", 744, 56, "fixed")}}};
    Crops result = crops(ledgers, tiles, 2, 800);
    QCOMPARE(result.leading, (WebCaptureRowCrops{{1, 128}, {2, 128}}));
    QCOMPARE(result.trailing, (WebCaptureRowCrops{{0, 112}, {1, 112}}));

    // Too little travel, a moving block, a flow sighting, a band over 0.4 × V, a side column
    // (a third of the row): nothing.
    const QList<WebCaptureSectionSample> cases[][2] = {
        {{seen("h", 0, 64)}, {seen("h", 0, 64)}},
        {{seen("h", 0, 64)}, {seen("h", 3, 64)}},
        {{seen("h", 0, 64)}, {seen("h", 0, 64, "flow")}},
        {{seen("h", 0, 400)}, {seen("h", 0, 400)}},
        {{seen("h", 0, 300, "sticky", 420)}, {seen("h", 0, 300, "sticky", 420)}},
    };
    const double secondScroll[] = {150, 600, 600, 600, 600};
    for (int i = 0; i < 5; ++i) {
      const QList<WebCaptureTileSectionLedger> pair{{0, 0, cases[i][0]}, {1, secondScroll[i], cases[i][1]}};
      const Crops none = crops(pair, {ledgerTile(0, 0), ledgerTile(1, secondScroll[i])}, 2, 800);
      QVERIFY2(none.leading.isEmpty() && none.trailing.isEmpty(), qPrintable(QString::number(i)));
    }
    QVERIFY(crops(ledgers, {ledgerTile(0, 0)}, 2, 800).leading.isEmpty());
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureSectionLedger)
#include "test_web_capture_section_ledger.moc"
