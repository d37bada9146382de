#include "platform/testing/test_registry.h"

#include "web/capture/fullpage/scans/web_capture_scan_records.h"

#include <QTest>

namespace {

WebCapturePageScanRecord scanRecord(int n, double width, double height, int buttons = 4, int images = 2,
                                    const QString& signature = QStringLiteral("sig")) {
  return WebCapturePageScanRecord{n, width, height, buttons, images, signature};
}

}  // namespace

Q_DECLARE_METATYPE(WebCapturePageScanRecord)

class TestWebCaptureScanRules : public QObject {
  Q_OBJECT
 private slots:
  // The last two of three records decide; a height within one point is the same height.
  void lastTwoScansDecide_data() {
    QTest::addColumn<WebCapturePageScanRecord>("prev");
    QTest::addColumn<WebCapturePageScanRecord>("last");
    QTest::addColumn<bool>("another");
    QTest::addColumn<QString>("summary");
    QTest::newRow("same") << scanRecord(2, 1280, 2000) << scanRecord(3, 1280, 2000) << false
                          << QStringLiteral("Scans match.");
    QTest::newRow("one point taller") << scanRecord(2, 1280, 2000) << scanRecord(3, 1280, 2001) << false
                                      << QStringLiteral("Scans match.");
    QTest::newRow("one and a half points taller") << scanRecord(2, 1280, 2000) << scanRecord(3, 1280, 2001.5) << true
                                                  << QStringLiteral("Scans differ (page height).");
    QTest::newRow("width only") << scanRecord(2, 1280, 2000) << scanRecord(3, 1265, 2000) << false
                                << QStringLiteral("Scans match. Page width changed.");
    QTest::newRow("height and images") << scanRecord(2, 1280, 2000, 4, 2) << scanRecord(3, 1280, 2400, 4, 5) << true
                                       << QStringLiteral("Scans differ (page height, images).");
    QTest::newRow("every aspect")
        << scanRecord(2, 1280, 2000, 4, 2, QStringLiteral("a")) << scanRecord(3, 1000, 2400, 5, 5, QStringLiteral("b"))
        << true << QStringLiteral("Scans differ (page height, buttons, images, layout, page width).");
    QTest::newRow("layout only") << scanRecord(2, 1280, 2000, 4, 2, QStringLiteral("a"))
                                 << scanRecord(3, 1280, 2000, 4, 2, QStringLiteral("b")) << true
                                 << QStringLiteral("Scans differ (layout).");
  }
  void lastTwoScansDecide() {
    QFETCH(WebCapturePageScanRecord, prev);
    QFETCH(WebCapturePageScanRecord, last);
    QFETCH(bool, another);
    QFETCH(QString, summary);
    // Scan 1 differs from everything: only the last two count.
    const QList<WebCapturePageScanRecord> records{scanRecord(1, 800, 500, 0, 0, QStringLiteral("x")), prev, last};
    QCOMPARE(WebCaptureScanRules::needsAnotherScan(records), another);
    QCOMPARE(WebCaptureScanRules::lastScansMatch(records), !another);
    QCOMPARE(WebCaptureScanRules::scanSummary(records), summary);
    const auto latest = WebCaptureScanRules::latestComparison(records);
    QVERIFY(latest);
    QCOMPARE(latest->earlierScan, 2);
    QCOMPARE(latest->laterScan, 3);
    QCOMPARE(latest->hasMeaningfulDifference(), another);
  }

  void seriesLengthIsThreeToSix() {
    QList<WebCapturePageScanRecord> records;
    QVERIFY(WebCaptureScanRules::needsAnotherScan(records));
    records << scanRecord(1, 1280, 1000);
    // One record: not finished, nothing compared.
    QVERIFY(WebCaptureScanRules::needsAnotherScan(records));
    QVERIFY(!WebCaptureScanRules::lastScansMatch(records));
    QCOMPARE(WebCaptureScanRules::scanSummary(records), QStringLiteral("Page scans have not finished."));
    QVERIFY(WebCaptureScanRules::consecutiveComparisons(records).isEmpty());
    QVERIFY(!WebCaptureScanRules::latestComparison(records));
    // Two equal records still ask for a third.
    records << scanRecord(2, 1280, 1000);
    QVERIFY(WebCaptureScanRules::needsAnotherScan(records));
    QVERIFY(WebCaptureScanRules::lastScansMatch(records));
    // A page that keeps growing: six scans, then no more, and they still differ.
    records.clear();
    for (int n = 1; n <= 6; ++n) {
      records << scanRecord(n, 1280, 1000 * n);
      QCOMPARE(WebCaptureScanRules::needsAnotherScan(records), n < 6);
    }
    QVERIFY(!WebCaptureScanRules::lastScansMatch(records));
    QCOMPARE(WebCaptureScanRules::scanSummary(records), QStringLiteral("Scans differ (page height)."));
  }

  void consecutiveComparisonsAndLastThree() {
    const QList<WebCapturePageScanRecord> records{scanRecord(1, 1280, 1000, 3, 1), scanRecord(2, 1280, 1200, 3, 2),
                                                  scanRecord(3, 1280, 1200, 3, 2), scanRecord(4, 1200, 1200, 3, 2)};
    const QList<WebCaptureScanComparison> comparisons = WebCaptureScanRules::consecutiveComparisons(records);
    QCOMPARE(comparisons.size(), 3);
    const WebCaptureScanComparison first = comparisons.first();
    QCOMPARE(first.earlierScan, 1);
    QCOMPARE(first.laterScan, 2);
    QVERIFY(first.heightChanged && first.imageCountChanged && !first.buttonCountChanged && !first.widthChanged);
    QCOMPARE(first.earlierHeight, 1000.0);
    QCOMPARE(first.laterHeight, 1200.0);
    QCOMPARE(first.earlierImageCount, 1);
    QCOMPARE(first.laterImageCount, 2);
    QCOMPARE(first.earlierButtonCount, 3);
    QCOMPARE(comparisons.at(2).changedAspects(), QStringList{QStringLiteral("page width")});
    QCOMPARE(WebCaptureScanRules::lastThreeRecords(records), records.mid(1));
    QCOMPARE(WebCaptureScanRules::lastThreeRecords(records.mid(0, 2)), records.mid(0, 2));
  }
};


QUILLORA_TEST_MAIN(TestWebCaptureScanRules)
#include "test_web_capture_scan_rules.moc"
