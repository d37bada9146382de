#include "platform/testing/test_registry.h"
#include "recording/overlays/pixel_aligned_capture_rect.h"

#include <QTest>

class PixelAlignedCaptureRectTest : public QObject {
  Q_OBJECT
 private slots:
  void aligns_data() {
    QTest::addColumn<QSizeF>("display");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("whole pixels at 1x") << QSizeF(1920, 1080) << 1.0 << QRectF(100, 50, 112, 112) << QRect(100, 50, 112, 112);
    QTest::newRow("fractions round outwards") << QSizeF(1920, 1080) << 1.0 << QRectF(10.5, 20.2, 44.8, 44.8)
                                              << QRect(10, 20, 46, 46);
    QTest::newRow("odd made even outwards") << QSizeF(1920, 1080) << 1.0 << QRectF(0, 0, 45, 45) << QRect(0, 0, 46, 46);
    QTest::newRow("odd at the edge made even inwards") << QSizeF(100, 100) << 1.0 << QRectF(55, 55, 45, 45)
                                                       << QRect(55, 55, 44, 44);
    QTest::newRow("past the right edge moved back") << QSizeF(100, 100) << 1.0 << QRectF(99.5, 10, 1, 1)
                                                    << QRect(98, 10, 2, 2);
    QTest::newRow("no screen scale means 2") << QSizeF(100, 100) << 0.0 << QRectF(10, 10, 6, 6) << QRect(20, 20, 12, 12);
    QTest::newRow("scale above 4 means 2") << QSizeF(100, 100) << 5.0 << QRectF(10, 10, 6, 6) << QRect(20, 20, 12, 12);
    QTest::newRow("clipped to the display") << QSizeF(100, 100) << 1.0 << QRectF(-10, -10, 30, 30) << QRect(0, 0, 20, 20);
    // The documented cases at scale 2 on a 1440 × 900 display.
    QTest::newRow("golden: odd sizes grow out") << QSizeF(1440, 900) << 2.0 << QRectF(10.3, 20.7, 100.1, 50.2)
                                                << QRect(20, 41, 202, 102);
    QTest::newRow("golden: cut at the right edge") << QSizeF(1440, 900) << 2.0 << QRectF(1400.2, 10, 60, 10)
                                                   << QRect(2800, 20, 80, 20);
    QTest::newRow("golden: odd width at the border moves in") << QSizeF(1440, 900) << 2.0 << QRectF(1400.5, 10, 60, 10)
                                                              << QRect(2801, 20, 78, 20);
    QTest::newRow("wider than 16384 pixels is limited") << QSizeF(10000, 100) << 2.0 << QRectF(0, 0, 9000, 10)
                                                         << QRect(0, 0, 16384, 20);
  }
  void aligns() {
    QFETCH(QSizeF, display);
    QFETCH(double, scale);
    QFETCH(QRectF, rect);
    QFETCH(QRect, pixels);
    const auto aligned = pixelAlignedCaptureRect(display, scale > 0 ? std::optional(scale) : std::nullopt, rect);
    QCOMPARE(aligned.pixelRect, pixels);
    QCOMPARE(aligned.pixelWidth % 2, 0);
    QCOMPARE(aligned.pixelHeight % 2, 0);
    QCOMPARE(aligned.pointRect, QRectF(QPointF(pixels.topLeft()) / aligned.scale, QSizeF(pixels.size()) / aligned.scale));
  }
};

QUILLORA_TEST_MAIN(PixelAlignedCaptureRectTest)
#include "test_pixel_aligned_capture_rect.moc"
