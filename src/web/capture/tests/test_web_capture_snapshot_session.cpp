// Settling, viewport snapshots and the full-document fast path against real pages in a shown
// layout host.

#include "platform/testing/test_registry.h"
#include "platform/testing/web_test_process.h"
#include "fixtures/web_capture_page_rig.h"

#include "platform/testing/log_capture.h"

#include <QColor>
#include <QElapsedTimer>

QUILLORA_WEB_TEST_PROCESS()

namespace {

WebCaptureCaptureOptions snapshotDiagnostics() {
  WebCaptureCaptureOptions options;
  options.diagnosticsEnabled = true;
  return options;
}

// A page `height` points tall: a red 64 px header, white body, a green last 100 px.
QString tallPage(int height) {
  return WebCaptureFixture::page(
      QStringLiteral("Tall"),
      QStringLiteral("<div style=\"height: 64px; background: #cc3333\"></div>"
                     "<div style=\"height: %1px; background: #ffffff\"></div>"
                     "<div style=\"height: 100px; background: #22aa77\"></div>")
          .arg(height - 164));
}

// Sixteen stripes of 100 points, each its own colour.
QRgb stripeColour(int stripe) { return qRgb(stripe * 16, 255 - stripe * 16, (stripe * 97) % 256); }

QString stripedPage() {
  QString stripes;
  for (int i = 0; i < 16; ++i) {
    stripes += QStringLiteral("<div style=\"height: 100px; background: %1\"></div>").arg(QColor(stripeColour(i)).name());
  }
  return WebCaptureFixture::page(QStringLiteral("Stripes"), stripes);
}

bool closeTo(QRgb pixel, QRgb expected) {
  return std::abs(qRed(pixel) - qRed(expected)) <= 8 && std::abs(qGreen(pixel) - qGreen(expected)) <= 8 &&
         std::abs(qBlue(pixel) - qBlue(expected)) <= 8;
}

}  // namespace

class TestWebCaptureSnapshotSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void settlingSamplesUntilThePageRests() {
    WebCapturePageRig rig;
    rig.fixture.server.route(QStringLiteral("/held.png"), {200, "image/png", QByteArray("x"), {}, 20000});
    QVERIFY(rig.load(QStringLiteral("/settle"), WebCaptureFixture::page(QStringLiteral("Settle"), QStringLiteral(
        "<style>@keyframes spin { to { transform: rotate(360deg); } }</style>"
        "<div id=\"spinner\" style=\"width: 40px; height: 40px\"></div><div style=\"height: 2000px\"></div>"))));
    const auto settle = [&rig] {
      return runWebCaptureStep(rig.service().waitForRenderSettle(rig.view(), snapshotDiagnostics(), QStringLiteral("t"), 8,
                                                                 true, 0, 1, {}));
    };

    LogCapture log;
    QVERIFY(settle().step().ok());
    QCOMPARE(log.count(QStringLiteral("Quillora WebCapture: settle[t] attempt=")), 1);
    QVERIFY(log.contains(QStringLiteral("settle[t] attempt=1 targetY=0.0 expectedY=0.0 actualY=0.0 scrollOK=true heightOK=true ready=complete")));

    // An endless animation: eight samples, then the capture goes on.
    log.clear();
    rig.value(QStringLiteral("document.getElementById('spinner').style.animation = 'spin 1s linear infinite'"));
    QVERIFY(settle().step().ok());
    QCOMPARE(log.count(QStringLiteral("Quillora WebCapture: settle[t] attempt=")), 8);
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: settle[t] fallback actualY=0.0 scrollHeight=")));

    // Only an image that never arrives: sampling goes on to about 3 s, then gives up.
    log.clear();
    rig.value(QStringLiteral("document.getElementById('spinner').style.animation = '';"
                             "var held = new Image(100, 100); held.src = '/held.png'; document.body.prepend(held)"));
    const auto held = settle();
    QVERIFY(held.step().ok());
    QVERIFY2(held.elapsedMs >= 2900 && held.elapsedMs < 6000, qPrintable(QString::number(held.elapsedMs)));
    QVERIFY(log.count(QStringLiteral("Quillora WebCapture: settle[t] attempt=")) > 8);
    QVERIFY(log.contains(QStringLiteral("settle[t] fallback actualY=0.0 scrollHeight=")));
    QVERIFY(log.contains(QStringLiteral("visiblePendingMedia=1")));
  }

  void viewportSnapshotShowsTheVisibleArea() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/tall"), tallPage(3000)));
    const auto shot = runWebCaptureStep(rig.service().takeViewportSnapshot(rig.view()));
    QVERIFY(shot.finished() && shot.step().ok());
    const QImage image = shot.step().value();
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(1280, 800));
    QVERIFY(closeTo(image.pixel(20, int(10 * image.devicePixelRatio())), qRgb(0xcc, 0x33, 0x33)));

    // Repeated samples of one viewport: the last is kept, each after the first is logged.
    LogCapture log;
    const auto repeated = runWebCaptureStep(rig.service().takeRepeatedViewportSnapshot(rig.view(), true, 3, 4, {}));
    QVERIFY(repeated.step().ok());
    QCOMPARE(log.count(QStringLiteral("Quillora WebCapture: repeat-sample tile=4 sample=")), 2);
    QVERIFY(log.contains(QStringLiteral("repeat-sample tile=4 sample=3 previousSize=%1x%2 currentSize=%1x%2")
                             .arg(image.width())
                             .arg(image.height())));

    // A view without height: no snapshot is even asked for.
    rig.host->resize(1280, 0);
    auto empty = startWebCaptureStep(rig.service().takeViewportSnapshot(rig.view()));
    QVERIFY(empty.finished());
    QCOMPARE(empty.step().error().description(), QStringLiteral("Capture failed: Web view has no visible area."));
  }

  // The walk down and up loads a lazy image far below the first screen and ends at the top.
  void primingLoadsLazyContent() {
    WebCapturePageRig rig;
    rig.fixture.server.route(QStringLiteral("/lazy.gif"), {200, "image/gif",
                             QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"), {}, 0});
    QVERIFY(rig.load(QStringLiteral("/lazy"), WebCaptureFixture::page(QStringLiteral("Lazy"), QStringLiteral(
        "<div style=\"height: 5200px\"></div><img loading=\"lazy\" src=\"/lazy.gif\" width=\"50\" height=\"50\">"))));
    QCOMPARE(rig.fixture.server.requestCount(QStringLiteral("/lazy.gif")), 0);
    const auto metrics = runWebCaptureStep(rig.service().evaluateViewportMetrics(rig.view()));
    QVERIFY(metrics.step().ok() && metrics.step().value().maxScrollY > 4000);
    LogCapture log;
    QVERIFY(runWebCaptureStep(rig.service().primePage(rig.view(), snapshotDiagnostics(), {}), 60000).step().ok());
    QCOMPARE(rig.fixture.server.requestCount(QStringLiteral("/lazy.gif")), 1);
    QVERIFY(log.containsInOrder({QStringLiteral("settle[prime-bottom] attempt=1 targetY=%1")
                                     .arg(WebCapturePageMeasurement::decimalText(metrics.step().value().maxScrollY)),
                                 QStringLiteral("settle[prime-top] attempt=1 targetY=0.0")}));
    QCOMPARE(rig.value(QStringLiteral("window.scrollY")).toDouble(), 0.0);
  }

  // A page that fits one off-screen frame is taken whole from a view as large as the page, off
  // every screen: the host and its window never change, the reader's position comes back.
  void fullDocumentFastPath() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/tall"), tallPage(1600)));
    QVERIFY(runWebCaptureStep(rig.service().scrollTo(500, 1, rig.view(), {})).step().ok());
    const QRect hostedGeometry = rig.view()->geometry();
    const QRect hostGeometry = rig.host->geometry();
    const auto scrollY = [&rig] { return rig.value(QStringLiteral("window.scrollY")).toDouble(); };
    // Whatever the host or its window does meanwhile is seen.
    QList<QSize> hostSizes;
    struct SizeWatch : QObject {
      QList<QSize>* sizes;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) sizes->append(static_cast<QWidget*>(watched)->size());
        return false;
      }
    } watch;
    watch.sizes = &hostSizes;
    rig.host->installEventFilter(&watch);

    LogCapture log;
    auto running = startWebCaptureStep(
        rig.service().takeFullDocumentSnapshot(rig.view(), snapshotDiagnostics(), 1280, 1600, {}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.host->isSnapshotViewActive() || running.finished(), 20000);
    QVERIFY(rig.host->isSnapshotViewActive());
    QCOMPARE(rig.view()->size(), QSize(1280, 1600));
    QTRY_VERIFY_WITH_TIMEOUT(running.finished(), 60000);
    QVERIFY(running.step().ok());
    QVERIFY2(running.step().value().has_value(), qPrintable(log.lines().join(QLatin1Char('\n'))));
    const QImage image = *running.step().value();
    const qreal ratio = image.devicePixelRatio();
    QCOMPARE(image.size() / ratio, QSize(1280, 1600));
    QVERIFY(closeTo(image.pixel(20, int(10 * ratio)), qRgb(0xcc, 0x33, 0x33)));
    QVERIFY(closeTo(image.pixel(20, image.height() - 5), qRgb(0x22, 0xaa, 0x77)));
    QVERIFY(closeTo(image.pixel(image.width() - 30, image.height() - 60), qRgb(0x22, 0xaa, 0x77)));
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: full-document-resize begin size=(1280.0, 1600.0)")));
    QVERIFY(log.contains(QStringLiteral("Quillora WebCapture: full-document-resize success")));
    QVERIFY(!rig.host->isSnapshotViewActive());
    QCOMPARE(rig.view()->geometry(), hostedGeometry);
    QCOMPARE(rig.host->geometry(), hostGeometry);
    QVERIFY2(hostSizes.isEmpty(), qPrintable(QString::number(hostSizes.size())));
    QCOMPARE(scrollY(), 500.0);
    QVERIFY(runWebCaptureStep(WebCaptureCapturePreparation::evaluateVoid(WebCaptureCapturePreparation::restoreScript(),
                                                                         rig.view()))
                .step()
                .ok());

    // More than one frame holds: declined before anything moves (tiles take it).
    log.clear();
    const auto declined = runWebCaptureStep(
        rig.service().takeFullDocumentSnapshot(rig.view(), snapshotDiagnostics(), 1280, 20000, {}));
    QVERIFY(declined.step().ok() && !declined.step().value().has_value());
    QVERIFY(log.hasLine(QStringLiteral("Quillora WebCapture: full-document-resize skipped height=20000.0 estimatedPixels=25600000")));
    QVERIFY(!log.contains(QStringLiteral("full-document-resize begin")));
    QCOMPARE(rig.view()->geometry(), hostedGeometry);

    // Cancelled while it settles: the view and the scroll position come back, the caller hears
    // of the cancellation.
    log.clear();
    WebCaptureCancellationToken cancel;
    auto cancelled = startWebCaptureStep(
        rig.service().takeFullDocumentSnapshot(rig.view(), snapshotDiagnostics(), 1280, 1600, cancel));
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("settle[full-document-resize] attempt=")) || cancelled.finished(), 20000);
    QVERIFY(rig.host->isSnapshotViewActive());
    cancel.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(cancelled.finished(), 20000);
    QVERIFY(cancelled.step().isCancelled());
    QVERIFY(!rig.host->isSnapshotViewActive());
    QCOMPARE(rig.view()->geometry(), hostedGeometry);
    QTRY_COMPARE_WITH_TIMEOUT(scrollY(), 500.0, 5000);
  }

  // A view taller than one band is drawn band by band into one image: every row shows the
  // stripe that lies there, at the band edges too, and none is left empty or drawn twice.
  void aTallViewIsDrawnWholeBandByBand() {
    WebCapturePageRig rig;
    QVERIFY(rig.load(QStringLiteral("/stripes"), stripedPage()));
    const auto shot = runWebCaptureStep(
        rig.service().takeFullDocumentSnapshot(rig.view(), snapshotDiagnostics(), 1280, 1600, {}), 60000);
    QVERIFY(shot.step().ok() && shot.step().value().has_value());
    const QImage image = *shot.step().value();
    const qreal ratio = image.devicePixelRatio();
    QCOMPARE(image.size() / ratio, QSize(1280, 1600));
    for (int y = 0; y < 1600; ++y) {
      if (y % 100 == 0 || y % 100 == 99) continue;  // a stripe's edge may blend at a fractional scale
      for (const int x : {20, 1260}) {
        const QRgb pixel = image.pixel(int(x * ratio), int((y + 0.5) * ratio));
        QVERIFY2(closeTo(pixel, stripeColour(y / 100)),
                 qPrintable(QStringLiteral("row %1 column %2: %3").arg(y).arg(x).arg(QColor(pixel).name())));
      }
    }
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureSnapshotSession)
#include "test_web_capture_snapshot_session.moc"
