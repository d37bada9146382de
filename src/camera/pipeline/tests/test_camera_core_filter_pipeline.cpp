#include "platform/testing/test_registry.h"
#include "camera/pipeline/camera_core_filter_pipeline.h"

#include <QtTest>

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
