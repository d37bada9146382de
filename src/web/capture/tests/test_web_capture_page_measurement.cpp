// What the capture pipeline makes of page replies without a page: scroll targets on the device
// pixel grid, reply parsing and its fallbacks, the settle tolerance, the device scale and the
// preparation's diagnostics line.

#include "platform/testing/test_registry.h"
#include "fixtures/web_capture_step_runner.h"

#include "web/capture/fullpage/web_capture_capture_preparation.h"
#include "web/capture/fullpage/web_capture_page_measurement.h"
#include "web/capture/fullpage/web_capture_page_script.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QTest>
#include <cmath>
#include <limits>

class TestWebCapturePageMeasurement : public QObject {
  Q_OBJECT
 private slots:
  void scrollLandsOnThePixelGrid_data() {
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("call");
    QTest::newRow("scale 2") << 100.3 << 2.0 << "window.scrollTo(0, 100.5);";
    QTest::newRow("scale 3") << 100.3 << 3.0 << "window.scrollTo(0, 100.33333333333333);";
    QTest::newRow("whole number") << 100.3 << 1.0 << "window.scrollTo(0, 100.0);";
    QTest::newRow("half away from zero") << 10.25 << 2.0 << "window.scrollTo(0, 10.5);";
    QTest::newRow("no scale") << 7.5 << 0.0 << "window.scrollTo(0, 8.0);";
  }
  void scrollLandsOnThePixelGrid() {
    QFETCH(double, y);
    QFETCH(double, scale);
    QFETCH(QString, call);
    const QString script =
        WebCapturePageMeasurement::scrollScript(WebCapturePageMeasurement::roundToPixelGrid(y, scale));
    QCOMPARE(script, QStringLiteral("(function() {\n    ") + call + QStringLiteral("\n})()"));
  }

  void repliesParseWithFallbacks() {
    // Null, or anything but an object, is a failure without a message.
    for (const QVariant& reply : {QVariant(), QVariant(3.0), QVariant(QStringLiteral("x"))}) {
      const auto metrics = WebCapturePageMeasurement::parseViewportMetrics(reply);
      QVERIFY(metrics.isError());
      QCOMPARE(metrics.error().description(), QStringLiteral("Could not read page dimensions."));
      QVERIFY(WebCapturePageMeasurement::parsePageInventory(reply).isError());
    }
    const auto metrics = WebCapturePageMeasurement::parseViewportMetrics(QVariantMap{
        {"scrollY", 12.5}, {"innerHeight", 800}, {"devicePixelRatio", QStringLiteral("2")}, {"readyState", 4}});
    QVERIFY(metrics.ok());
    QCOMPARE(metrics.value().scrollY, 12.5);
    QCOMPARE(metrics.value().innerHeight, 800.0);
    QCOMPARE(metrics.value().devicePixelRatio, 0.0);
    QCOMPARE(metrics.value().maxScrollY, 0.0);
    QCOMPARE(metrics.value().readyState, QStringLiteral("unknown"));
    const auto inventory = WebCapturePageMeasurement::parsePageInventory(
        QVariantMap{{"buttonCount", 3.0}, {"imageCount", true}, {"layoutSignature", 5}});
    QCOMPARE(inventory.value().buttonCount, 3);
    QCOMPARE(inventory.value().imageCount, 1);  // a Boolean reads as 1 or 0, as in every reply
    QCOMPARE(inventory.value().layoutSignature, QString());
  }

  void deviceScaleAndSettleTolerance() {
    // Without a usable ratio and without a window the scale is 2.
    for (double ratio : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
      QCOMPARE(WebCapturePageMeasurement::deviceScale(ratio, nullptr), 2.0);
    }
    QCOMPARE(WebCapturePageMeasurement::deviceScale(1.5, nullptr), 1.5);
    QCOMPARE(WebCaptureSnapshotService::settleTolerance(1), 0.5);
    QCOMPARE(WebCaptureSnapshotService::settleTolerance(0.5), 0.5);
    QCOMPARE(WebCaptureSnapshotService::settleTolerance(2), 0.25);
    QCOMPARE(WebCaptureSnapshotService::settleTolerance(4), 0.25);
    QVERIFY(std::abs(WebCaptureSnapshotService::settleTolerance(1.5) - 1.0 / 3.0) < 1e-12);
  }

  void aScriptWithoutAPageEndsOnceAsAMissingTab() {
    auto run = startWebCaptureStep(WebCapturePageScript::evaluate(nullptr, QStringLiteral("1")));
    QVERIFY(run.finished());
    QCOMPARE(*run.completions, 1);
    QCOMPARE(run.step().error().description(), QStringLiteral("The web capture tab no longer exists."));
  }

  void preparationDiagnosticsParseAndLog() {
    QVERIFY(WebCaptureCapturePreparation::parseDiagnostics(QVariant()).isError());
    const auto parsed = WebCaptureCapturePreparation::parseDiagnostics(QVariantMap{
        {"fixedElementCount", 4.0},
        {"hiddenElementCount", 1.0},
        {"repeatingChromeHeight", 64.5},
        {"hiddenBoxes", QVariantList{QVariantMap{{"selectorHint", "div#cookie-bar"}, {"position", "fixed"},
                                                 {"top", 750.0}, {"height", 50.0}}}},
        {"pinnedBoxes", QStringLiteral("not a list")}});
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value().repeatingChromeHeight, 64.5);
    QCOMPARE(parsed.value().pinnedBoxes.size(), 0);
    QCOMPARE(WebCaptureCapturePreparation::diagnosticsLine(QStringLiteral("tiled-prep"), parsed.value()),
             QStringLiteral("Quillora WebCapture: prep[tiled-prep] fixed=4 sticky=0 topFixed=0 hidden=1 pinned=0 "
                            "hiddenBoxes=div#cookie-bar[fixed] top=750.0 h=50.0 pinnedBoxes="));
    // With diagnostics off nothing is evaluated: no page is needed at all.
    auto quiet = startWebCaptureStep(
        WebCaptureCapturePreparation::logPreparationDiagnostics(nullptr, false, QStringLiteral("initial-prep")));
    QVERIFY(quiet.finished() && quiet.step().ok());
  }

  void selectorListIsCompleteAndEncodes() {
    const QStringList selectors = WebCaptureCapturePreparation::vendorSelectors();
    QCOMPARE(selectors.size(), 30);
    QCOMPARE(selectors.first(), QStringLiteral("#intercom-container"));
    QCOMPARE(selectors.last(), QStringLiteral("#cookie-law-info-bar"));
    QCOMPARE(WebCaptureCapturePreparation::encodeJSONStringArray({QStringLiteral("a\"b"), QStringLiteral("c")}),
             QStringLiteral("[\"a\\\"b\",\"c\"]"));
  }
};

QUILLORA_TEST_MAIN(TestWebCapturePageMeasurement)
#include "test_web_capture_page_measurement.moc"
