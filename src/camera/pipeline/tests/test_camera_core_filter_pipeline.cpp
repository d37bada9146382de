#include "platform/testing/test_registry.h"
#include "camera/pipeline/camera_core_filter_pipeline.h"

#include <QColor>
#include <QImage>
#include <QtTest>
#include <cmath>

namespace {
PixelBuffer numberedFrame(int width, int height) {
  PixelBuffer frame = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      reinterpret_cast<uint32_t*>(frame.data() + size_t(y) * frame.bytesPerRow())[x] = uint32_t(y * 1000 + x);
  return frame;
}
uint32_t pixel(const PixelBuffer& frame, int x, int y) {
  return reinterpret_cast<const uint32_t*>(frame.data() + size_t(y) * frame.bytesPerRow())[x];
}
PixelBuffer solidFrame(int width, int height, QRgb colour) {
  PixelBuffer frame = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(frame.data() + size_t(y) * frame.bytesPerRow())[x] = colour;
  return frame;
}
// A document of one colour at a place on the frame.
CameraCoreOverlayPayload colourDocument(QColor colour, double size, QPointF origin, double opacity = 1.0) {
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return CameraCoreOverlayPayload::make(image, QSizeF(100, 100), CameraCoreOverlayLayout{size, origin}, opacity);
}
CameraCoreOverlayPayload payload(double size) {
  CameraCoreOverlayPayload p;
  p.imagePixelSize = QSizeF(10, 10);
  p.layout.sizePercent = size;
  return p;
}
}  // namespace

class CameraCoreFilterPipelineTest : public QObject {
  Q_OBJECT

 private slots:
  void framesPassOrMirror() {
    CameraCoreFilterPipeline pipeline;
    const PixelBuffer frame = numberedFrame(7, 3);
    PixelBuffer out = pipeline.processPrimaryFrame(frame, false);
    QCOMPARE(out.data(), frame.data());  // the very buffer, untouched
    out = pipeline.processPrimaryFrame(frame, true);
    QVERIFY(out.data() != frame.data());
    QCOMPARE(out.width(), 7);
    QCOMPARE(out.height(), 3);
    for (int y = 0; y < 3; ++y) {
      QCOMPARE(pixel(out, 0, y), pixel(frame, 6, y));
      QCOMPARE(pixel(out, 6, y), pixel(frame, 0, y));
    }
    QCOMPARE(pipeline.processSecondaryFrame(frame, false).data(), frame.data());
    QCOMPARE(pixel(pipeline.processSecondaryFrame(frame, true), 0, 2), pixel(frame, 6, 2));
    // Camera 2 of another size mirrors from its own pool.
    const PixelBuffer wide = numberedFrame(9, 2);
    QCOMPARE(pixel(pipeline.processSecondaryFrame(wide, true), 0, 1), pixel(wide, 8, 1));
  }

  // A pool with every buffer still downstream must not let a frame through unmirrored or without
  // its documents: the pipeline makes a buffer of its own instead.
  void aDryPoolNeverPassesTheFrameUnprocessed() {
    int calls = 0;
    CameraCoreFilterPipeline pipeline([&calls](int width, int height) {
      return ++calls == 1 ? PixelBuffer() : PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
    });
    const PixelBuffer frame = numberedFrame(7, 3);
    PixelBuffer out = pipeline.processPrimaryFrame(frame, true);
    QCOMPARE(calls, 1);
    QVERIFY(!out.isNull());
    QVERIFY(out.data() != frame.data());
    QCOMPARE(pixel(out, 0, 1), pixel(frame, 6, 1));

    calls = 0;
    out = pipeline.processSecondaryFrame(frame, true);
    QVERIFY(!out.isNull() && out.data() != frame.data());
    QCOMPARE(pixel(out, 6, 2), pixel(frame, 0, 2));

    calls = 0;
    const PixelBuffer black = solidFrame(200, 100, qRgb(0, 0, 0));
    pipeline.setOverlayPayloads({{0, colourDocument(Qt::red, 0.5, QPointF(0, 0))}});
    out = pipeline.processPrimaryFrame(black, false);
    QVERIFY(out.data() != black.data());
    QCOMPARE(QColor(pixel(out, 25, 25)).red(), 255);
    // The next frame takes its buffer from the pool again.
    out = pipeline.processPrimaryFrame(black, false);
    QCOMPARE(calls, 2);
    QCOMPARE(QColor(pixel(out, 25, 25)).red(), 255);
  }

  void onlyThreeOverlaySlots() {
    CameraCoreFilterPipeline pipeline;
    pipeline.setOverlayPayloads({{0, payload(0.2)}, {2, payload(0.3)}, {3, payload(0.4)}, {-1, payload(0.5)}});
    QCOMPARE(pipeline.activeOverlaySlots(), (std::vector<int>{0, 2}));
    pipeline.setOverlayPayload(payload(0.6), 5);
    pipeline.removeOverlayPayload(5);
    QCOMPARE(pipeline.activeOverlaySlots(), (std::vector<int>{0, 2}));
    pipeline.updateOverlayLayout(1, CameraCoreOverlayLayout{0.5, QPointF(0.1, 0.1)});
    QCOMPARE(pipeline.overlayLayout(1), std::nullopt);
    pipeline.updateOverlayLayout(2, CameraCoreOverlayLayout{0.5, QPointF(0.1, 0.1)});
    QCOMPARE(pipeline.overlayLayout(2), (std::optional<CameraCoreOverlayLayout>(CameraCoreOverlayLayout{0.5, QPointF(0.1, 0.1)})));
    QCOMPARE(pipeline.overlayImagePixelSize(2), std::optional<QSizeF>(QSizeF(10, 10)));
    pipeline.setOverlayPayload(std::nullopt, 0);
    QCOMPARE(pipeline.activeOverlaySlots(), std::vector<int>{2});
    pipeline.clearOverlayPayloads();
    QVERIFY(pipeline.activeOverlaySlots().empty());
  }

  void documentsAreDrawnInSlotOrderWithTheirOpacity() {
    CameraCoreFilterPipeline pipeline;
    const PixelBuffer black = solidFrame(200, 100, qRgb(0, 0, 0));
    // Nothing to do: the very buffer.
    QCOMPARE(pipeline.processPrimaryFrame(black, false).data(), black.data());

    // Slot 2 is drawn over slot 0 where they overlap; both 50×50 at the top left.
    pipeline.setOverlayPayloads({{2, colourDocument(Qt::blue, 0.5, QPointF(0, 0))},
                                 {0, colourDocument(Qt::red, 0.5, QPointF(0, 0))}});
    PixelBuffer out = pipeline.processPrimaryFrame(black, false);
    QVERIFY(out.data() != black.data());
    QCOMPARE(QColor(pixel(out, 25, 25)).blue(), 255);
    QCOMPARE(QColor(pixel(out, 25, 25)).red(), 0);
    QCOMPARE(pixel(out, 150, 75) & 0xFFFFFF, 0u);  // outside: the frame
    QCOMPARE(pixel(black, 25, 25) & 0xFFFFFF, 0u);  // the camera's buffer is never drawn on

    // Opacity 0.5 halves the document's alpha: white over black gives mid grey, colours kept.
    pipeline.setOverlayPayloads({{1, colourDocument(Qt::white, 0.5, QPointF(0.5, 0.5), 0.5)}});
    out = pipeline.processPrimaryFrame(black, false);
    const QColor grey(pixel(out, 125, 75));
    QVERIFY2(std::abs(grey.red() - 128) <= 2 && grey.red() == grey.green() && grey.green() == grey.blue(),
             qPrintable(grey.name()));
    QCOMPARE(pixel(out, 20, 20) & 0xFFFFFF, 0u);
  }

  void lensGeometryAndPlacement() {
    const auto lens = CameraCoreFilterPipeline::lensGeometry(2, 0.28, QPointF(0.5, 0.5), QSizeF(1280, 720));
    QVERIFY(lens);
    QVERIFY(std::abs(lens->diameter - 201.6) < 1e-9);
    QVERIFY(std::abs(lens->sourceSide - 100.8) < 1e-9);
    QVERIFY(std::abs(lens->rimWidth - 5.04) < 1e-9);
    QVERIFY(!CameraCoreFilterPipeline::lensGeometry(2, 0.28, QPointF(0.5, 0.5), QSizeF(2, 720)));
    // A lens asked for at the corner is drawn wholly inside the frame.
    const auto corner = CameraCoreFilterPipeline::lensGeometry(2, 0.28, QPointF(0, 0), QSizeF(1280, 720));
    QVERIFY(std::abs(corner->center.x() - 100.8) < 1e-9 && std::abs(corner->center.y() - 100.8) < 1e-9);

    // Drawn: a grey frame with a black dot in the middle; the lens magnifies the dot and its rim
    // is near white, nothing changes far from it.
    CameraCoreFilterPipeline pipeline;
    PixelBuffer frame = solidFrame(1280, 720, qRgb(128, 128, 128));
    for (int y = 355; y < 365; ++y)
      for (int x = 635; x < 645; ++x) reinterpret_cast<uint32_t*>(frame.data() + size_t(y) * frame.bytesPerRow())[x] = qRgb(0, 0, 0);
    pipeline.setVideoLoupe(true, 2, 0.28, QPointF(0.5, 0.5));
    const PixelBuffer out = pipeline.processPrimaryFrame(frame, false);
    QVERIFY(out.data() != frame.data());
    QCOMPARE(QColor(pixel(out, 640 + 6, 360)).red(), 0);       // the dot, twice as large
    QCOMPARE(QColor(pixel(frame, 640 + 6, 360)).red(), 128);
    QVERIFY(QColor(pixel(out, 640 + 98, 360)).red() > 230);    // the rim
    QCOMPARE(QColor(pixel(out, 640 + 110, 360)).red(), 128);   // beyond the lens
    QCOMPARE(QColor(pixel(out, 10, 10)).red(), 128);
  }

  // The buffer source has nothing to give once (every pooled buffer still held downstream): the
  // frame still comes out mirrored and with its documents, never as the camera's input itself.
  void aDryBufferSourceNeverPassesTheInputThrough_data() {
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("document");
    QTest::newRow("mirroring") << true << false;
    QTest::newRow("documents") << false << true;
    QTest::newRow("both") << true << true;
  }
  void aDryBufferSourceNeverPassesTheInputThrough() {
    QFETCH(bool, mirrored);
    QFETCH(bool, document);
    int asked = 0;
    CameraCoreFilterPipeline pipeline([&asked](int width, int height) {
      return ++asked == 1 ? PixelBuffer() : PixelBuffer::make(width, height, PixelBuffer::Format::bgra);
    });
    const PixelBuffer frame = numberedFrame(200, 100);
    if (document) pipeline.setOverlayPayload(colourDocument(Qt::red, 0.5, QPointF(0, 0)), 0);
    for (int round = 0; round < 2; ++round) {
      const PixelBuffer out = pipeline.processPrimaryFrame(frame, mirrored);
      QVERIFY(!out.isNull());
      QVERIFY(out.data() != frame.data());
      QCOMPARE(pixel(out, 150, 75), pixel(frame, mirrored ? 49 : 150, 75));
      if (document) QCOMPARE(pixel(out, 25, 25), qRgb(255, 0, 0));
    }
    QCOMPARE(asked, 2);
    if (!mirrored) return;
    // Camera 2 the same way.
    asked = 0;
    const PixelBuffer second = pipeline.processSecondaryFrame(frame, true);
    QVERIFY(!second.isNull() && second.data() != frame.data());
    QCOMPARE(pixel(second, 0, 3), pixel(frame, 199, 3));
  }

  void loupeValuesAreClamped() {
    CameraCoreFilterPipeline pipeline;
    QCOMPARE(pipeline.videoLoupeState(), CameraCoreFilterPipeline::VideoLoupeState{});
    pipeline.setVideoLoupe(true, 10, 0.1, QPointF(-0.2, 1.7));
    const auto state = pipeline.videoLoupeState();
    QCOMPARE(state.zoom, 4.0);
    QCOMPARE(state.sizePercent, 0.18);
    QCOMPARE(state.centerNormalized, QPointF(0, 1));
    pipeline.setVideoLoupeCenter(QPointF(0.25, 2));
    QCOMPARE(pipeline.videoLoupeCenter(), QPointF(0.25, 1));
  }
};

QUILLORA_TEST_MAIN(CameraCoreFilterPipelineTest)
#include "test_camera_core_filter_pipeline.moc"
