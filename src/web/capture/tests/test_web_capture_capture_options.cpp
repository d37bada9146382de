// The capture options read from the user defaults, the engine's one-time clean-ups, and how a
// readiness script's reply is read.

#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "platform/web/web_script_bridge.h"
#include "settings/store/app_settings.h"
#include "web/capture/web_capture_capture_options.h"
#include "web/capture/web_capture_document_readiness.h"
#include "web/capture/web_capture_engine.h"

#include <QTest>

class TestWebCaptureCaptureOptions : public QObject {
  Q_OBJECT
 private slots:
  void defaultsWithoutKeys() {
    auto defaults = UserDefaults::makeScratch();
    QCOMPARE(WebCaptureCaptureOptions::load(*defaults), (WebCaptureCaptureOptions{false, false, 32, 1, 3, false}));
  }

  void clamps_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("overlap");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("alignment");
    QTest::newRow("alignment 40") << "WebCaptureAlignmentSearchPixels" << 40 << 32 << 1 << 12;
    QTest::newRow("alignment -5") << "WebCaptureAlignmentSearchPixels" << -5 << 32 << 1 << 0;
    QTest::newRow("sample count 0") << "WebCaptureRepeatedViewportSampleCount" << 0 << 32 << 1 << 3;
    QTest::newRow("sample count 4") << "WebCaptureRepeatedViewportSampleCount" << 4 << 32 << 4 << 3;
    QTest::newRow("overlap -1") << "WebCaptureFullPageOverlapPhysicalPixels" << -1 << 0 << 1 << 3;
    QTest::newRow("overlap stored 0") << "WebCaptureFullPageOverlapPhysicalPixels" << 0 << 0 << 1 << 3;
  }
  void clamps() {
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, overlap);
    QFETCH(int, samples);
    QFETCH(int, alignment);
    auto defaults = UserDefaults::makeScratch();
    defaults->set(key, stored);
    const WebCaptureCaptureOptions options = WebCaptureCaptureOptions::load(*defaults);
    QCOMPARE(options.overlapPhysicalPixels, overlap);
    QCOMPARE(options.repeatedViewportSampleCount, samples);
    QCOMPARE(options.alignmentSearchPixels, alignment);
  }

  void markersNeedDiagnostics() {
    auto defaults = UserDefaults::makeScratch();
    defaults->set(QStringLiteral("WebCaptureDrawStitchBoundaryMarkers"), true);
    defaults->set(QStringLiteral("WebCaptureLegacySmartStitching"), true);
    QVERIFY(!WebCaptureCaptureOptions::load(*defaults).drawStitchBoundaryMarkers);
    QVERIFY(!WebCaptureCaptureOptions::load(*defaults).legacySmartStitching);
    defaults->set(QStringLiteral("WebCaptureDiagnosticsEnabled"), true);
    QVERIFY(WebCaptureCaptureOptions::load(*defaults).drawStitchBoundaryMarkers);
    QVERIFY(WebCaptureCaptureOptions::load(*defaults).legacySmartStitching);
  }

  void purgesRunOnce() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    const QStringList purged{QStringLiteral("Quillora.WebCapture.ElementExclusions.v1"),
                             QStringLiteral("Quillora.WebCapture.ElementExclusions.v2"),
                             QStringLiteral("WebCaptureManualScrollHosts")};
    for (const QString& key : purged) defaults->set(key, QStringLiteral("old"));
    { WebCaptureEngine engine(settings, *defaults); }
    for (const QString& key : purged) QVERIFY(!defaults->hasStoredValue(key));
    QCOMPARE(defaults->boolValue(QStringLiteral("WebCaptureElementExclusionsPurged")), true);
    QCOMPARE(defaults->boolValue(QStringLiteral("WebCaptureManualScrollHostsPurged")), true);
    // A key written again later is no leftover: a second engine leaves it alone.
    for (const QString& key : purged) defaults->set(key, QStringLiteral("new"));
    { WebCaptureEngine engine(settings, *defaults); }
    for (const QString& key : purged) QVERIFY(defaults->hasStoredValue(key));
  }

  void readinessReplies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("readyState");
    QTest::addColumn<QString>("error");  // description, empty when it reads
    using S = WebScriptReply::Status;
    const QVariantMap full{{"scrollWidth", 800.0}, {"scrollHeight", 600}, {"readyState", "complete"}};
    QTest::newRow("object") << int(S::value) << QVariant(full) << "" << 800.0 << 600.0 << "complete" << "";
    QTest::newRow("no ready state") << int(S::value) << QVariant(QVariantMap{{"scrollWidth", 10}}) << "" << 10.0 << 0.0
                                    << "unknown" << "";
    QTest::newRow("non-numeric size") << int(S::value)
                                      << QVariant(QVariantMap{{"scrollWidth", "wide"}, {"readyState", 3}}) << ""
                                      << 0.0 << 0.0 << "unknown" << "";
    QTest::newRow("not an object") << int(S::value) << QVariant() << "" << 0.0 << 0.0 << ""
                                   << "Could not read page dimensions.";
    QTest::newRow("a number") << int(S::value) << QVariant(4.0) << "" << 0.0 << 0.0 << ""
                              << "Could not read page dimensions.";
    QTest::newRow("script threw") << int(S::scriptError) << QVariant() << "boom" << 0.0 << 0.0 << ""
                                  << "Could not read page dimensions: boom";
    QTest::newRow("page gone") << int(S::pageGone) << QVariant() << "" << 0.0 << 0.0 << ""
                               << "The web capture tab no longer exists.";
  }
  void readinessReplies() {
    QFETCH(int, status);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, readyState);
    QFETCH(QString, error);
    const auto result = WebCaptureDocumentReadinessReader::fromReply(
        {WebScriptReply::Status(status), value, message}, QUuid::createUuid());
    if (!error.isEmpty()) {
      QVERIFY(!result.ok());
      QCOMPARE(result.error().description(), error);
      return;
    }
    QVERIFY(result.ok());
    QCOMPARE(result.value(), (WebCaptureDocumentReadiness{width, height, readyState}));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureCaptureOptions)
#include "test_web_capture_capture_options.moc"
