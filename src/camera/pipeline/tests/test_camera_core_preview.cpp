#include "platform/testing/test_registry.h"
#include "camera/pipeline/camera_core_preview_drag.h"
#include "camera/pipeline/views/camera_core_filtered_preview_view.h"

#include <QtTest>
#include <thread>

namespace {

// A canvas with one document and the loupe, recording what the preview asks of it.
struct RecordingInteractionTarget final : CameraCoreOverlayInteractionTarget {
  QSizeF canvas{1280, 720};
  bool documentsShown = true;
  bool loupeOn = true;
  QRectF documentRect{500, 260, 280, 200};  // slot 1, image 560×400 at size 200/720
  QPointF loupeCentre{0.5, 0.5};            // lens radius 100 canvas pixels
  std::optional<int> selected;
  std::vector<std::pair<int, QPointF>> moves;
  std::vector<QPointF> loupeMoves;

  bool overlayEnabled() const override { return documentsShown; }
  QSizeF overlayCanvasSize() const override { return canvas; }
  std::optional<int> overlaySlot(QPointF p) const override {
    return documentRect.contains(p) ? std::optional<int>(1) : std::nullopt;
  }
  CameraCoreOverlayLayout overlayLayout(int) const override {
    return {documentRect.height() / canvas.height(),
            QPointF(documentRect.x() / canvas.width(), documentRect.y() / canvas.height())};
  }
  QSizeF overlayImageSize(int) const override { return {560, 400}; }
  void moveOverlay(int slot, QPointF origin) override { moves.emplace_back(slot, origin); }
  void selectOverlaySlot(std::optional<int> slot) override { selected = slot; }
  bool videoLoupeEnabled() const override { return loupeOn; }
  bool videoLoupeContains(QPointF p) const override {
    const QPointF c(loupeCentre.x() * canvas.width(), loupeCentre.y() * canvas.height());
    return QLineF(c, p).length() <= 100;
  }
  void setVideoLoupeCenter(QPointF centre) override { loupeMoves.push_back(centre); }
  QPointF videoLoupeCenter() const override { return loupeCentre; }
};

QImage solidImage(QColor colour) {
  QImage image(64, 36, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

}  // namespace

class CameraCorePreviewTest : public QObject {
  Q_OBJECT

 private slots:
  void canvasMapping_data() {
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<QSizeF>("canvas");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<std::optional<QPointF>>("expected");
    const QSizeF square(400, 400), hd(1280, 720);
    QTest::newRow("centre") << square << hd << QPointF(200, 200) << std::optional<QPointF>(QPointF(640, 360));
    QTest::newRow("left edge, cropped side") << square << hd << QPointF(0, 200) << std::optional<QPointF>(QPointF(280, 360));
    QTest::newRow("top left, y down") << QSizeF(640, 360) << hd << QPointF(0, 0) << std::optional<QPointF>(QPointF(0, 0));
    QTest::newRow("empty view") << QSizeF(0, 400) << hd << QPointF(0, 0) << std::optional<QPointF>();
    QTest::newRow("empty canvas") << square << QSizeF(0, 0) << QPointF(1, 1) << std::optional<QPointF>();
  }
  void canvasMapping() {
    QFETCH(QSizeF, view);
    QFETCH(QSizeF, canvas);
    QFETCH(QPointF, point);
    QFETCH(std::optional<QPointF>, expected);
    const auto mapped = cameraCoreCanvasPoint(point, view, canvas);
    QCOMPARE(mapped.has_value(), expected.has_value());
    if (expected) {
      QVERIFY(qAbs(mapped->x() - expected->x()) < 0.01);
      QVERIFY(qAbs(mapped->y() - expected->y()) < 0.01);
    }
  }

  void lensWinsOverADocumentUnderIt() {
    RecordingInteractionTarget target;
    CameraCorePreviewDragTracker drag;
    const QSizeF view(640, 360);  // canvas ÷ 2
    // The canvas centre lies in the document and in the lens: the lens is dragged.
    QVERIFY(drag.mouseDown(QPointF(320, 180), view, &target));
    QVERIFY(drag.isDraggingLoupe);
    QVERIFY(!drag.isDraggingOverlay);
    QVERIFY(!target.selected);
    QVERIFY(drag.mouseDragged(QPointF(330, 190), view, &target));
    QCOMPARE(target.loupeMoves.size(), size_t(1));
    QVERIFY(qAbs(target.loupeMoves[0].x() - 660.0 / 1280) < 1e-9);
    QVERIFY(qAbs(target.loupeMoves[0].y() - 380.0 / 720) < 1e-9);
    QVERIFY(target.moves.empty());
    QVERIFY(drag.mouseUp());
    QVERIFY(!drag.isDraggingLoupe);
    QVERIFY(!drag.mouseUp());  // nothing left to end: the event goes on

    // The loupe off: the same click takes the document, keeping the grab offset.
    target.loupeOn = false;
    QVERIFY(drag.mouseDown(QPointF(320, 180), view, &target));
    QVERIFY(drag.isDraggingOverlay);
    QCOMPARE(target.selected, std::optional<int>(1));
    QCOMPARE(drag.dragGrabOffset, QPointF(140, 100));
    // Dragged to the far right: the origin is sent unclamped; the target clamps.
    QVERIFY(drag.mouseDragged(QPointF(639, 180), view, &target));
    QCOMPARE(target.moves.back().first, 1);
    QVERIFY(target.moves.back().second.x() > (1280.0 - 280) / 1280);
    QVERIFY(drag.mouseUp());
    QCOMPARE(drag.draggingSlotIndex, 1);

    // An empty spot selects nothing and is not used; without a target nothing is.
    QVERIFY(!drag.mouseDown(QPointF(20, 20), view, &target));
    QCOMPARE(target.selected, std::optional<int>(1));
    QVERIFY(!drag.mouseDown(QPointF(320, 180), view, nullptr));
  }

  void newestFrameWinsAcrossThreads() {
    CameraCoreFilteredPreviewView view;
    view.resize(320, 180);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int paintedBefore = view.paintedFrameCount();
    std::thread producer([&view] {
      view.presentPreviewImage(solidImage(Qt::red));
      view.presentPreviewImage(solidImage(Qt::green));
    });
    producer.join();
    QCOMPARE(view.latestImage().pixelColor(0, 0), QColor(Qt::green));
    QTRY_VERIFY(view.paintedFrameCount() > paintedBefore);
    QCOMPARE(view.grab().toImage().pixelColor(160, 90), QColor(Qt::green));
  }

  void previewImageKeepsItsBufferOutOfThePool() {
    PixelBufferPool pool(8, 4, PixelBuffer::Format::bgra, 1);
    QImage image;
    {
      PixelBuffer buffer = pool.create();
      QVERIFY(!buffer.isNull());
      reinterpret_cast<uint32_t*>(buffer.data())[0] = 0xff102030;
      image = makePreviewImage(buffer);
    }
    QCOMPARE(image.size(), QSize(8, 4));
    QCOMPARE(image.pixel(0, 0), QRgb(0xff102030));
    QVERIFY(pool.create().isNull());  // still shown: not handed out again
    image = QImage();
    QVERIFY(!pool.create().isNull());
    QVERIFY(makePreviewImage(PixelBuffer::make(4, 4, PixelBuffer::Format::nv12)).isNull());
  }
};

QUILLORA_TEST_MAIN(CameraCorePreviewTest)
#include "test_camera_core_preview.moc"
