// Frame sizes, the drawing of a view's image into a frame, and the shared grab budget.

#include "platform/testing/test_registry.h"

#include "web/recording/capture/web_frame_budget.h"
#include "web/recording/capture/web_view_frame_rasterizer.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

class TestWebViewFrameRasterizer : public QObject {
  Q_OBJECT
 private slots:
  void captureSizeIsEvenAndAtLeastTwo_data() {
    QTest::addColumn<QSizeF>("bounds");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("odd width loses a pixel") << QSizeF(321.5, 200) << 2.0 << QSize(642, 400);
    QTest::newRow("tiny view") << QSizeF(0.4, 0.4) << 2.0 << QSize(2, 2);
    QTest::newRow("scale one") << QSizeF(1280, 720) << 1.0 << QSize(1280, 720);
    QTest::newRow("half rounds away from zero") << QSizeF(100.25, 50.75) << 2.0 << QSize(200, 102);
    QTest::newRow("not finite") << QSizeF(std::numeric_limits<double>::quiet_NaN(), 10) << 2.0 << QSize(0, 0);
  }
  void captureSizeIsEvenAndAtLeastTwo() {
    QFETCH(QSizeF, bounds);
    QFETCH(double, scale);
    QFETCH(QSize, pixels);
    QCOMPARE(WebViewFrameRasterizer::capturePixelSize(bounds, scale), pixels);
  }

  void scaleFallsBackToScreenThenTwo() {
    QCOMPARE(WebViewFrameRasterizer::captureScale(1.5, 1.0), 1.5);
    QCOMPARE(WebViewFrameRasterizer::captureScale(std::nullopt, 1.0), 1.0);
    QCOMPARE(WebViewFrameRasterizer::captureScale(std::nullopt, std::nullopt), 2.0);
  }

  void imageFillsTheWholeFrame() {
    QImage source(1280, 720, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(200, 30, 60));
    source.setDevicePixelRatio(2.0);  // what a grab of a scaled view gives
    PixelBufferPool pool(642, 400, PixelBuffer::Format::bgra, 2);
    const PixelBuffer frame = WebViewFrameRasterizer::renderCapturedImage(source, false, 642, 400, &pool);
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.width(), 642);
    QCOMPARE(frame.height(), 400);
    int transparent = 0;
    for (int y = 0; y < 400; ++y) {
      const uint8_t* row = frame.data() + y * frame.bytesPerRow();
      for (int x = 0; x < 642; ++x)
        if (row[x * 4 + 3] != 255) ++transparent;
    }
    QCOMPARE(transparent, 0);
    // BGRA in memory: red lands in the third byte.
    QVERIFY(std::abs(int(frame.data()[2]) - 200) <= 2);
    QVERIFY(std::abs(int(frame.data()[0]) - 60) <= 2);
  }

  void pooledFramesAreZeroedBeforeDrawing() {
    PixelBufferPool pool(4, 4, PixelBuffer::Format::bgra, 1);
    {
      PixelBuffer used = WebViewFrameRasterizer::makeZeroedFrame(4, 4, &pool);
      std::memset(used.data(), 0xff, size_t(used.bytesPerRow()) * 4);
    }
    QImage small(1, 1, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    const PixelBuffer frame = WebViewFrameRasterizer::renderCapturedImage(small, false, 4, 4, &pool);
    QVERIFY(!frame.isNull());
    QCOMPARE(int(frame.data()[3]), 0);  // left over from the last use: gone
  }

  void failuresGiveNoFrame() {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QVERIFY(WebViewFrameRasterizer::renderCapturedImage(image, true, 10, 10).isNull());
    QVERIFY(WebViewFrameRasterizer::renderCapturedImage(QImage(), false, 10, 10).isNull());
    QVERIFY(WebViewFrameRasterizer::renderCapturedImage(image, false, 0, 10).isNull());
  }

  void budgetCapsTheSecondAndSlowGrabs() {
    WebFrameBudget budget;
    QVERIFY(budget.mayGrab(0));
    QVERIFY(budget.record(0, 10, 33.3));    // within half a frame interval
    QVERIFY(!budget.record(20, 20, 33.3));  // slower than half a frame: failed
    for (int i = 0; i < 27; ++i) budget.record(40 + i, 10, 33.3);
    QCOMPARE(budget.spentInLastSecond(100), 300.0);
    QVERIFY(!budget.mayGrab(100));    // 30 % of the second spent
    QVERIFY(budget.mayGrab(1050));    // the first grabs left the window
    QVERIFY(budget.mayGrab(2000));
    QCOMPARE(budget.spentInLastSecond(2000), 0.0);
  }
};

QUILLORA_TEST_MAIN(TestWebViewFrameRasterizer)
#include "test_web_view_frame_rasterizer.moc"
