#include "platform/testing/test_registry.h"
#include "platform/testing/test_scheduler.h"
#include "tools/magnifier/toolkit_magnifier_capture.h"
#include "tools/magnifier/toolkit_magnifier_renderer.h"

#include <QTest>
#include <limits>

namespace {

// A renderer over a grab the test completes by hand, with a clock the test moves.
struct RendererRig {
  TestScheduler clock;
  QList<ToolkitMagnifierRenderRequest> grabs;
  QList<ToolkitMagnifierRenderer::Completion> pending;
  QList<QImage> delivered;
  int cacheDrops = 0;
  ToolkitMagnifierRenderRequest request;
  ToolkitMagnifierRenderer renderer{clock,
                                    [this](const ToolkitMagnifierRenderRequest& r, ToolkitMagnifierRenderer::Completion done) {
                                      grabs << r;
                                      pending << std::move(done);
                                    },
                                    [this] { ++cacheDrops; }};

  RendererRig() {
    request.center = QPointF(500, 400);
    request.lensSize = QSizeF(224, 224);
    request.zoomLevel = 2;
    request.screenFrame = QRectF(0, 0, 1920, 1080);
    request.displayID = 1;
    renderer.requestProvider = [this] { return std::optional(request); };
    renderer.frameHandler = [this](const QImage& image) { delivered << image; };
  }
  static QImage image(QRgb colour) {
    QImage i(4, 4, QImage::Format_RGB32);
    i.fill(colour);
    return i;
  }
  void finish(const QImage& result = image(0xff00ff00)) { pending.takeFirst()(result); }
  // One accepted grab, so that later ticks have something to reuse.
  void settle() {
    renderer.tick();
    finish();
    grabs.clear();
    delivered.clear();
  }
};

}  // namespace

class ToolkitMagnifierRendererTest : public QObject {
  Q_OBJECT
 private slots:
  void sourceRegion_data() {
    QTest::addColumn<QSizeF>("lens");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSizeF>("source");
    QTest::newRow("zoom 1 grabs at 1.5") << QSizeF(224, 224) << 1.0 << QSizeF(224 / 1.5, 224 / 1.5);
    QTest::newRow("zoom 10 grabs at 5") << QSizeF(224, 224) << 10.0 << QSizeF(44.8, 44.8);
    QTest::newRow("zoom not a number grabs at 5") << QSizeF(224, 224) << std::numeric_limits<double>::quiet_NaN()
                                                  << QSizeF(44.8, 44.8);
    QTest::newRow("40 at zoom 5 is 12, not 8") << QSizeF(40, 40) << 5.0 << QSizeF(12, 12);
    QTest::newRow("zoom 2") << QSizeF(224, 224) << 2.0 << QSizeF(112, 112);
  }
  void sourceRegion() {
    QFETCH(QSizeF, lens);
    QFETCH(double, zoom);
    QFETCH(QSizeF, source);
    ToolkitMagnifierRenderRequest request;
    request.center = QPointF(2020, 300);
    request.screenFrame = QRectF(1920, 0, 1920, 1080);
    request.lensSize = lens;
    request.zoomLevel = zoom;
    const QRectF local = ToolkitMagnifierCapture::displayLocalSourceRect(request);
    QCOMPARE(local.size(), source);
    QCOMPARE(local.center(), QPointF(100, 300));  // display-local, y down: no flip
  }

  // A lens that follows the pointer grabs at every tick, also while nothing about it changes:
  // what is under it may move (a video).
  void aRestingLensStaysLive() {
    RendererRig rig;
    rig.settle();
    for (int tick = 0; tick < 3; ++tick) {
      rig.renderer.tick();
      rig.finish(RendererRig::image(0xff000000u + tick));
    }
    QCOMPARE(rig.grabs.size(), 3);
    QCOMPARE(rig.delivered.size(), 3);
    QCOMPARE(rig.delivered.last().pixel(0, 0), 0xff000002u);
  }

  // Whether a second tick of a frozen lens, with the request changed so, grabs anew or hands back
  // the last image.
  void reuse_data() {
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<double>("zoomDelta");
    QTest::addColumn<double>("sizeDelta");
    QTest::addColumn<quint32>("display");
    QTest::addColumn<bool>("grabs");
    QTest::newRow("same request") << QPointF() << 0.0 << 0.0 << 1u << false;
    QTest::newRow("0.4 apart") << QPointF(0.4, 0) << 0.0 << 0.0 << 1u << false;
    QTest::newRow("0.5 apart") << QPointF(0.5, 0) << 0.0 << 0.0 << 1u << true;
    QTest::newRow("zoom by 0.0005") << QPointF() << 0.0005 << 0.0 << 1u << false;
    QTest::newRow("zoom by 0.002") << QPointF() << 0.002 << 0.0 << 1u << true;
    QTest::newRow("size by 0.4") << QPointF() << 0.0 << 0.4 << 1u << false;
    QTest::newRow("size by 0.5") << QPointF() << 0.0 << 0.5 << 1u << true;
    QTest::newRow("other display") << QPointF() << 0.0 << 0.0 << 2u << true;
  }
  void reuse() {
    QFETCH(QPointF, move);
    QFETCH(double, zoomDelta);
    QFETCH(double, sizeDelta);
    QFETCH(quint32, display);
    QFETCH(bool, grabs);
    RendererRig rig;
    rig.request.frozen = true;
    rig.settle();
    rig.request.center += move;
    rig.request.zoomLevel += zoomDelta;
    rig.request.lensSize += QSizeF(sizeDelta, 0);
    rig.request.displayID = display;
    rig.renderer.tick();
    QCOMPARE(rig.grabs.size(), grabs ? 1 : 0);
    QCOMPARE(rig.delivered.size(), grabs ? 0 : 1);
  }

  void activityKeepsGrabbingForItsWindow() {
    RendererRig rig;
    rig.request.frozen = true;  // otherwise every tick grabs anyway
    rig.settle();
    rig.renderer.noteContentActivity(0.15);  // ticks at once
    QCOMPARE(rig.grabs.size(), 1);
    rig.finish();
    rig.clock.advance(10);
    rig.renderer.noteContentActivity(0.08);  // does not shorten the window
    rig.finish();
    rig.clock.advance(130);  // t + 0.14
    rig.renderer.tick();
    QCOMPARE(rig.grabs.size(), 3);
    rig.finish();
    rig.clock.advance(20);  // t + 0.16: over
    rig.renderer.tick();
    QCOMPARE(rig.grabs.size(), 3);

    rig.renderer.noteContentActivity(-1);  // opens nothing, still ticks (and reuses)
    QCOMPARE(rig.grabs.size(), 3);
    QCOMPARE(rig.delivered.size(), 5);
  }

  void ticksDuringAGrab() {
    RendererRig rig;
    rig.renderer.tick();
    rig.renderer.tick();  // dropped, nothing owed
    rig.finish();
    QCOMPARE(rig.grabs.size(), 1);

    rig.request.center += QPointF(5, 0);
    rig.renderer.tick();
    rig.renderer.noteContentActivity(0.15);  // owes a tick
    rig.renderer.tick();
    QCOMPARE(rig.grabs.size(), 2);
    rig.finish();
    QCOMPARE(rig.grabs.size(), 3);  // the owed tick ran at once
  }

  void invalidatedGrabIsThrownAwayAndRepeated() {
    RendererRig rig;
    rig.renderer.tick();
    rig.renderer.invalidateContent();
    QCOMPARE(rig.cacheDrops, 1);
    rig.finish(RendererRig::image(0xffff0000));
    QVERIFY(rig.delivered.isEmpty());
    QCOMPARE(rig.grabs.size(), 2);
    rig.finish(RendererRig::image(0xff0000ff));
    QCOMPARE(rig.delivered.size(), 1);
    QCOMPARE(rig.delivered.first().pixel(0, 0), 0xff0000ffu);
    rig.renderer.invalidateContent();  // the next tick grabs although nothing moved
    rig.renderer.tick();
    QCOMPARE(rig.grabs.size(), 3);
  }

  void failedGrabsLeaveNothingToReuse() {
    RendererRig rig;
    rig.renderer.tick();
    rig.finish(QImage());
    rig.renderer.tick();
    rig.finish(QImage());
    QCOMPARE(rig.grabs.size(), 2);
    QCOMPARE(rig.delivered.size(), 2);
    QVERIFY(rig.delivered.last().isNull());
  }

  void noRequestNoWork() {
    RendererRig rig;
    rig.renderer.requestProvider = [] { return std::optional<ToolkitMagnifierRenderRequest>(); };
    rig.renderer.tick();
    QVERIFY(rig.grabs.isEmpty());
    QVERIFY(rig.delivered.isEmpty());
  }

  void restartIsClean() {
    RendererRig rig;
    rig.renderer.start();
    rig.renderer.invalidateContent();
    rig.renderer.start();
    QVERIFY(rig.renderer.isRunning());
    QCOMPARE(rig.renderer.contentEpoch(), qint64(0));
    rig.renderer.stop();
    QVERIFY(!rig.renderer.isRunning());
    // A grab finishing after the renderer is gone is dropped.
    auto* renderer = new ToolkitMagnifierRenderer(rig.clock, [&](const ToolkitMagnifierRenderRequest&, auto done) {
      rig.pending << done;
    });
    int frames = 0;
    renderer->requestProvider = [&] { return std::optional(rig.request); };
    renderer->frameHandler = [&](const QImage&) { ++frames; };
    renderer->tick();
    delete renderer;
    rig.finish();
    QCOMPARE(frames, 0);
  }
};

QUILLORA_TEST_MAIN(ToolkitMagnifierRendererTest)
#include "test_toolkit_magnifier_renderer.moc"
