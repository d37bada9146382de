#include "platform/testing/test_registry.h"
#include "markup/annotation_renderer.h"
#include "markup/arrow_object.h"
#include "markup/pixelate_object.h"
#include "markup/redaction_effects.h"
#include "markup_test_support.h"

#include <QTest>

using namespace MarkupTestSupport;

namespace {

// An arrow across the middle of the 400 × 300 test image, thick enough to find.
AnnotationObjectPtr middleArrow(const AnnotationColor& color) {
  MarkupStrokeStyle style;
  style.color = color;
  style.lineWidth = 10;
  return std::make_shared<ArrowObject>(QPointF(20, 150), QPointF(380, 150), style);
}

AnnotationObjectPtr redaction(const QRectF& rect, RedactionMode mode) {
  return std::make_shared<PixelateObject>(rect, 10, mode);
}

// Pixels inside `area` that still equal the source.
int sourcePixelsIn(const QImage& rendered, const QImage& source, const QRect& area) {
  int same = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) same += rendered.pixel(x, y) == source.pixel(x, y);
  return same;
}

}  // namespace

class AnnotationRendererTest : public QObject {
  Q_OBJECT
  const QImage m_source = noiseImage(400, 300);

 private slots:
  void withoutObjectsTheSourceComesBack() {
    const std::optional<QImage> image = AnnotationRenderer::render(m_source, {}, std::nullopt);
    QVERIFY(image);
    QCOMPARE(image->size(), QSize(400, 300));
    QCOMPARE(image->format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(*image, m_source);
    // A source tagged for a high-density screen is still drawn one unit per pixel.
    QImage scaled = m_source;
    scaled.setDevicePixelRatio(2);
    QCOMPARE(AnnotationRenderer::render(scaled, {}, std::nullopt)->size(), QSize(400, 300));
    QVERIFY(!AnnotationRenderer::render(QImage(), {}, std::nullopt));
  }

  void cropIsWidenedToWholePixelsAndCutToTheImage_data() {
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("fractional") << QRectF(10.4, 0, 99.2, 50) << QRect(10, 0, 100, 50);
    QTest::newRow("past the edge") << QRectF(350, 250, 100, 100) << QRect(350, 250, 50, 50);
    QTest::newRow("wholly outside") << QRectF(500, 0, 50, 50) << QRect(0, 0, 400, 300);
    QTest::newRow("inside out") << QRectF(110, 50, -100, -50) << QRect(10, 0, 100, 50);
  }
  void cropIsWidenedToWholePixelsAndCutToTheImage() {
    QFETCH(QRectF, crop);
    QFETCH(QRect, expected);
    const std::optional<QImage> image = AnnotationRenderer::render(m_source, {}, crop);
    QVERIFY(image);
    QCOMPARE(image->size(), expected.size());
    QCOMPARE(*image, m_source.copy(expected));
  }

  void redactionHidesWhatIsBelowAndNotWhatIsAbove() {
    const QRect area(100, 100, 100, 100);
    const QImage pixelatedOnly = *AnnotationRenderer::render(m_source, {redaction(area, RedactionMode::pixelate)}, std::nullopt);
    QVERIFY(sourcePixelsIn(pixelatedOnly, m_source, area) < 200);
    // An arrow below the redaction is gone: the mosaic is made from the unedited source.
    const QImage over = *AnnotationRenderer::render(
        m_source, {middleArrow(AnnotationColor::green()), redaction(area, RedactionMode::pixelate)}, std::nullopt);
    QCOMPARE(over.copy(area), pixelatedOnly.copy(area));
    QCOMPARE(over.pixelColor(60, 150).rgb(), AnnotationColor::green().color().rgb());
    // An arrow added after it lies on top.
    const QImage under = *AnnotationRenderer::render(
        m_source, {redaction(area, RedactionMode::pixelate), middleArrow(AnnotationColor::green())}, std::nullopt);
    QCOMPARE(under.pixelColor(150, 150).rgb(), AnnotationColor::green().color().rgb());
  }

  void redactionHalfOutsideAndInsideOut_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("pixelate") << int(RedactionMode::pixelate);
    QTest::newRow("blur") << int(RedactionMode::blur);
    QTest::newRow("solid") << int(RedactionMode::solid);
  }
  void redactionHalfOutsideAndInsideOut() {
    QFETCH(int, mode);
    // Half outside the image: the inside half is redacted, the rest stays.
    const QImage half = *AnnotationRenderer::render(m_source, {redaction(QRectF(350, 0, 100, 50), RedactionMode(mode))}, std::nullopt);
    QCOMPARE(half.size(), m_source.size());
    QVERIFY(sourcePixelsIn(half, m_source, QRect(350, 0, 50, 50)) < 100);
    QCOMPARE(sourcePixelsIn(half, m_source, QRect(300, 0, 50, 50)), 2500);
    QCOMPARE(sourcePixelsIn(half, m_source, QRect(350, 50, 50, 50)), 2500);
    // A rectangle turned inside out by a resize still hides.
    const QImage inverted = *AnnotationRenderer::render(m_source, {redaction(QRectF(150, 0, -50, 50), RedactionMode(mode))}, std::nullopt);
    QVERIFY(sourcePixelsIn(inverted, m_source, QRect(100, 0, 50, 50)) < 100);
  }

  void failedEffectsLeaveNoSourcePixel() {
    RedactionEffects::setFailureForTesting(true);
    const QRect area(60, 40, 120, 90);
    const QImage image = *AnnotationRenderer::render(
        m_source, {redaction(area, RedactionMode::pixelate), redaction(area.translated(150, 100), RedactionMode::blur)},
        std::nullopt);
    RedactionEffects::setFailureForTesting(false);
    QCOMPARE(sourcePixelsIn(image, m_source, area), 0);
    QCOMPARE(sourcePixelsIn(image, m_source, area.translated(150, 100)), 0);
  }
};

QUILLORA_TEST_MAIN(AnnotationRendererTest)
#include "test_annotation_renderer.moc"
