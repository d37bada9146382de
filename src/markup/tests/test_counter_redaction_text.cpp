#include "platform/testing/test_registry.h"
#include "markup/counter_object.h"
#include "markup/markup_text_layout.h"
#include "markup/pixelate_object.h"
#include "markup/redaction_effects.h"
#include "markup/text_object.h"
#include "markup/text_resize_geometry.h"
#include "markup_test_support.h"
#include "platform/testing/log_capture.h"

#include <QFontDatabase>
#include <QTest>

#include <cmath>

using namespace MarkupTestSupport;

namespace {

MarkupStrokeStyle widthStyle(qreal width) {
  MarkupStrokeStyle style;
  style.lineWidth = width;
  return style;
}

TextObject plainText(const QString& text, std::optional<QSizeF> box = std::nullopt, qreal size = 20) {
  return TextObject(text, QPointF(10, 10), box, size, QStringLiteral("DejaVu Sans"), std::nullopt, std::nullopt,
                    std::nullopt, MarkupStrokeStyle{});
}

// Spread of the pixel values: blurring noise must bring it down.
double lumaVariance(const QImage& image) {
  double sum = 0, squares = 0;
  const int n = image.width() * image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const double v = qGray(image.pixel(x, y));
      sum += v;
      squares += v * v;
    }
  return squares / n - (sum / n) * (sum / n);
}

}  // namespace

class CounterRedactionTextTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")), "fonts-dejavu-core missing"); }

  void counterPointerShowsOnlyClearOfTheDisc() {
    CounterObject counter(QPointF(100, 100), QPointF(125, 100), 1, 20, widthStyle(3));
    QVERIFY(!counter.hasVisibleTip());
    QCOMPARE(counter.bounds(), QRectF(80, 80, 40, 40));
    counter.tip = QPointF(126, 100);
    QVERIFY(counter.hasVisibleTip());
    QCOMPARE(counter.pointerWidth(), 3.0);
    QCOMPARE(counter.pointerHeadLength(), 10.0);
    QCOMPARE(counter.bounds(), QRectF(QPointF(80, 80), QPointF(136, 120)));
    counter.style().lineWidth = 10;
    QVERIFY(qAbs(counter.pointerWidth() - 5.6) < 1e-9);
    QVERIFY(qAbs(counter.pointerHeadLength() - 16.8) < 1e-9);

    counter.tip = QPointF(180, 100);
    QVERIFY(counter.hitTest(QPointF(150, 102), 0));   // on the pointer (half width 2.8)
    QVERIFY(!counter.hitTest(QPointF(150, 104), 0));
    QVERIFY(counter.hitTest(QPointF(100, 121), 1));   // the disc, grown by the tolerance

    counter.number = 9;
    QVERIFY(qAbs(counter.labelFontSize() - 22) < 1e-9);
    counter.number = 10;
    QVERIFY(qAbs(counter.labelFontSize() - 17) < 1e-9);
  }

  void counterDrawsDiscPointerAndWhiteLabel() {
    CounterObject counter(QPointF(60, 60), QPointF(160, 60), 7, 30, widthStyle(6));
    const QImage image = paint([&](QPainter& p) { counter.draw(p); });
    const QColor red = AnnotationColor::red().color();
    QCOMPARE(image.pixelColor(60, 35).rgb(), red.rgb());   // disc, above the label
    QCOMPARE(image.pixelColor(130, 60).rgb(), red.rgb());  // pointer
    // Some white label pixels near the centre.
    int white = 0;
    for (int y = 45; y < 75; ++y)
      for (int x = 45; x < 75; ++x) white += image.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(white > 20);
  }

  void redactionSizes() {
    QCOMPARE(RedactionEffects::mosaicBlockSize(3), 4);
    QCOMPARE(RedactionEffects::mosaicBlockSize(12.5), 13);
    QCOMPARE(PixelateObject(QRectF(), 2, RedactionMode::blur).blurRadius(), 4.0);
    QCOMPARE(PixelateObject(QRectF(), 20, RedactionMode::blur).blurRadius(), 18.0);
    // A larger box blurs harder: half its shorter side, drawn either way.
    QCOMPARE(PixelateObject(QRectF(0, 0, 400, 80), 12, RedactionMode::blur).blurRadius(), 40.0);
    QCOMPARE(PixelateObject(QRectF(400, 80, -400, -80), 12, RedactionMode::blur).blurRadius(), 40.0);
    QCOMPARE(PixelateObject(QRectF(0, 0, 400, 30), 20, RedactionMode::blur).blurRadius(), 18.0);
    const PixelateObject redaction(QRectF(0, 0, 10, 10), 9, RedactionMode::blur);
    QCOMPARE(redaction.style(), MarkupStrokeStyle{});
    const auto copy = std::dynamic_pointer_cast<PixelateObject>(redaction.duplicate());
    QCOMPARE(copy->blockSize, 9.0);
    QCOMPARE(copy->mode, RedactionMode::blur);
  }

  void mosaicMakesHardBlocks() {
    const QImage source = noiseImage(96, 64);
    const QImage cells = RedactionEffects::mosaic(source, 12);
    QCOMPARE(cells.size(), source.size());
    // 96/12 = 8 → 4 visible cells across, each 24 pixels of one colour.
    QCOMPARE(cells.pixel(0, 0), cells.pixel(23, 31));
    QVERIFY(cells.pixel(23, 0) != cells.pixel(24, 0));
    // A cut-out smaller than two blocks still comes out whole.
    QCOMPARE(RedactionEffects::mosaic(noiseImage(5, 3), 12).size(), QSize(5, 3));
  }

  void blurSmoothsAndRepeatsTheEdges() {
    const QImage noise = noiseImage(80, 60);
    const QImage blurred = RedactionEffects::gaussianBlur(noise, 6);
    QCOMPARE(blurred.size(), noise.size());
    QVERIFY(lumaVariance(blurred) < lumaVariance(noise) / 10);
    // Edges repeated outward: a flat image stays flat, no dark or clear border creeps in.
    QImage flat(50, 40, QImage::Format_ARGB32_Premultiplied);
    flat.fill(QColor(200, 100, 50));
    const QImage flatBlurred = RedactionEffects::gaussianBlur(flat, 20);
    QCOMPARE(flatBlurred.pixel(0, 0), flat.pixel(0, 0));
    QCOMPARE(flatBlurred.pixel(49, 39), flat.pixel(0, 0));
  }

  void redactionCoversOnlyTheImage() {
    const QImage source = noiseImage(100, 80);
    QImage canvas = source;
    {
      QPainter painter(&canvas);
      PixelateObject(QRectF(60, 20, 80, 40), 8, RedactionMode::pixelate).render(painter, source);
      PixelateObject(QRectF(200, 0, 30, 30), 8, RedactionMode::pixelate).render(painter, source);
    }
    QCOMPARE(canvas.pixel(30, 30), source.pixel(30, 30));  // left of it
    QCOMPARE(canvas.pixel(59, 30), source.pixel(59, 30));
    int changed = 0;
    for (int x = 60; x < 100; ++x) changed += canvas.pixel(x, 40) != source.pixel(x, 40);
    QVERIFY(changed > 35);

    // A solid redaction fills in its colour whatever the source.
    PixelateObject solid(QRectF(10, 10, 20, 20), 8, RedactionMode::solid);
    solid.style().color = AnnotationColor::blue();
    QImage covered = source;
    {
      QPainter painter(&covered);
      solid.render(painter, source);
    }
    QCOMPARE(covered.pixelColor(20, 20).rgb(), AnnotationColor::blue().color().rgb());
  }

  void failedEffectStillHidesTheSource() {
    LogCapture log;
    RedactionEffects::setFailureForTesting(true);
    const QImage source = noiseImage(100, 80);
    QImage canvas = source;
    PixelateObject blur(QRectF(-20, 10, 60, 30), 8, RedactionMode::blur);
    blur.style().color = AnnotationColor::black();
    {
      QPainter painter(&canvas);
      painter.setRenderHint(QPainter::Antialiasing);
      blur.render(painter, source);
      PixelateObject(QRectF(50, 10, 30, 30), 8, RedactionMode::pixelate).render(painter, source);
    }
    RedactionEffects::setFailureForTesting(false);
    for (int y = 10; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) QCOMPARE(canvas.pixel(x, y), qRgb(0, 0, 0));
      for (int x = 50; x < 80; ++x) QCOMPARE(canvas.pixelColor(x, y).rgb(), AnnotationColor::red().color().rgb());
    }
    QCOMPARE(canvas.pixel(45, 20), source.pixel(45, 20));
    QVERIFY(log.count(QStringLiteral("could not be made")) <= 1);
  }

  void placeholderWithoutSource() {
    const QImage image = paint([](QPainter& p) { PixelateObject(QRectF(20, 20, 60, 60), 12, RedactionMode::pixelate).draw(p); });
    QVERIFY(qAlpha(image.pixel(50, 50)) > 50 && qAlpha(image.pixel(50, 50)) < 120);
    QCOMPARE(qAlpha(image.pixel(90, 90)), 0);
  }

  void textPaddingFollowsItsDecorations() {
    TextObject text = plainText(QStringLiteral("Hello"));
    QCOMPARE(text.decorationPadding(), 0.0);
    QCOMPARE(text.bounds(), QRectF(text.origin, text.textSize()));
    text.fillColor = AnnotationColor::yellow();
    QCOMPARE(text.decorationPadding(), 4.0);
    text.fillColor.reset();
    text.outlineColor = AnnotationColor::blue();
    QCOMPARE(text.decorationPadding(), 4.0);
    text.glyphStrokeColor = AnnotationColor::black();
    text.fontSize = 200;
    QCOMPARE(text.decorationPadding(), 6.0);
    QCOMPARE(text.bounds(), QRectF(text.origin, text.textSize()).adjusted(-6, -6, 6, 6));
    QVERIFY(text.hitTest(text.bounds().topLeft() - QPointF(2, 2), 3));
    QVERIFY(!text.hitTest(text.bounds().topLeft() - QPointF(4, 4), 3));
  }

  void textMeasuresInImageUnits() {
    const QSizeF one = plainText(QStringLiteral("Hello")).textSize();
    const QSizeF doubled = plainText(QStringLiteral("Hello"), std::nullopt, 40).textSize();
    // A size-20 font has an em of 20 units: the line is about 1.2 em, whatever the screen's dpi.
    QVERIFY2(one.height() > 20 && one.height() < 28, qPrintable(QString::number(one.height())));
    QVERIFY(qAbs(doubled.width() / one.width() - 2) < 0.1);
    const QSizeF twoLines = plainText(QStringLiteral("Hello\nworld")).textSize();
    QVERIFY(qAbs(twoLines.height() - 2 * one.height()) < 1);
    QCOMPARE(plainText(QStringLiteral("Hello"), QSizeF(120, 80)).textSize(), QSizeF(120, 80));
    // Drawn the size it measures, on an image of any resolution.
    TextObject hello = plainText(QStringLiteral("Hello"), std::nullopt, 40);
    const QImage image = paint([&](QPainter& p) { hello.draw(p); });
    int minX = 1000, maxX = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) {
          QVERIFY(hello.bounds().adjusted(-1, -1, 1, 1).contains(QPointF(x, y)));
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
        }
    QVERIFY2(maxX - minX > 0.85 * hello.textSize().width(), qPrintable(QString::number(maxX - minX)));
    // Unknown family: the system font stands in and the text still measures.
    TextObject unknown = plainText(QStringLiteral("Hello"));
    unknown.fontName = QStringLiteral(".NoSuchFontAnywhere");
    QVERIFY(unknown.textSize().width() > 20);
  }

  void boxedTextWrapsInsideTheInsetBox() {
    TextObject text = plainText(QStringLiteral("wrap these words inside a narrow box please"), QSizeF(90, 185));
    text.style().color = AnnotationColor::black();
    const QImage image = paint([&](QPainter& p) { text.draw(p); });
    const QRectF inset = QRectF(text.origin, *text.boxSize).adjusted(4, 4, -4, -4);
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) (inset.adjusted(-1, -1, 1, 1).contains(QPointF(x, y)) ? inside : outside)++;
    QVERIFY(inside > 100);
    QCOMPARE(outside, 0);
  }

  void glyphOutlineLiesUnderTheFill() {
    TextObject text = plainText(QStringLiteral("H"), std::nullopt, 120);
    text.style().color = AnnotationColor::white();
    text.glyphStrokeColor = AnnotationColor::black();
    text.fillColor = AnnotationColor::blue();
    const QImage image = paint([&](QPainter& p) { text.draw(p); });
    const auto isBlack = [](QRgb p) { return qAlpha(p) > 200 && qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; };
    const auto isWhite = [](QRgb p) { return qAlpha(p) == 255 && qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; };
    QVERIFY(countPixels(image, isBlack) > 50);
    QVERIFY(countPixels(image, isWhite) > 200);
    // The box fill is the fill colour at half alpha.
    const QPointF corner = text.decoratedRect().topLeft() + QPointF(3, 3);
    QVERIFY(qAbs(qAlpha(image.pixel(corner.toPoint())) - 128) <= 2);
  }

  // The outline's stroke is kept as an image per scale and sub-pixel place; drawn again, and at a
  // zoom, it is what filling the stroked path draws (a skewed painter always fills the path).
  void aKeptGlyphOutlineDrawsWhatThePathDraws_data() {
    QTest::addColumn<qreal>("zoom");
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("37 %") << 0.37;
  }
  void aKeptGlyphOutlineDrawsWhatThePathDraws() {
    QFETCH(qreal, zoom);
    TextObject text = plainText(QStringLiteral("Kept\nouTline"), std::nullopt, 64);
    text.origin = QPointF(10.3, 12.6);
    text.glyphStrokeColor = AnnotationColor::black();
    const auto drawn = [&](const QTransform& transform) {
      return paint([&](QPainter& p) {
        p.setTransform(transform);
        text.draw(p);
      }, 400, 260);
    };
    const QImage reference = drawn(QTransform(zoom, 1e-6, 0, zoom, 0, 0));  // not a plain scale: the path
    for (int pass = 0; pass < 2; ++pass) {  // made, then found again
      const QImage kept = drawn(QTransform::fromScale(zoom, zoom));
      int worst = 0;
      for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x)
          worst = std::max(worst, std::abs(qAlpha(kept.pixel(x, y)) - qAlpha(reference.pixel(x, y))));
      QVERIFY2(worst <= 40, qPrintable(QString::number(worst)));
    }
  }

  void cornerResizeRules() {
    const QRectF box(0, 0, 100, 50);
    QCOMPARE(TextResizeGeometry::resizedRect(TextResizeHandle::topLeft, box, 10, 5), QRectF(10, 5, 90, 45));
    QCOMPARE(TextResizeGeometry::resizedRect(TextResizeHandle::topRight, box, 10, 5), QRectF(0, 5, 110, 45));
    QCOMPARE(TextResizeGeometry::resizedRect(TextResizeHandle::bottomLeft, box, 10, 5), QRectF(10, 0, 90, 55));
    QCOMPARE(TextResizeGeometry::resizedRect(TextResizeHandle::bottomRight, box, 10, 5), QRectF(0, 0, 110, 55));

    QCOMPARE(TextResizeGeometry::clampedRect(TextResizeHandle::topLeft, box, 80, 0, 60, 20), QRectF(40, 0, 60, 50));
    QCOMPARE(TextResizeGeometry::clampedRect(TextResizeHandle::bottomRight, box, -80, -45, 60, 20), QRectF(0, 0, 60, 20));
    QCOMPARE(TextResizeGeometry::clampedRect(TextResizeHandle::topRight, box, 0, 45, 60, 20), QRectF(0, 30, 100, 20));

    QCOMPARE(TextResizeGeometry::scaledFontSize(TextResizeHandle::bottomRight, box, 20, 100, 0, 8), 40.0);
    QCOMPARE(TextResizeGeometry::scaledFontSize(TextResizeHandle::bottomRight, box, 20, -95, -45, 8), 8.0);
    QCOMPARE(TextResizeGeometry::scaledFontSize(TextResizeHandle::bottomRight, QRectF(0, 0, 0, 50), 20, 10, 0, 8), 20.0);

    QCOMPARE(TextResizeGeometry::anchoredOrigin(TextResizeHandle::topLeft, box, 60, 30), QPointF(40, 20));
    QCOMPARE(TextResizeGeometry::anchoredOrigin(TextResizeHandle::topRight, box, 60, 30), QPointF(0, 20));
    QCOMPARE(TextResizeGeometry::anchoredOrigin(TextResizeHandle::bottomLeft, box, 60, 30), QPointF(40, 0));
    QCOMPARE(TextResizeGeometry::anchoredOrigin(TextResizeHandle::bottomRight, box, 60, 30), QPointF(0, 0));
  }
};

QUILLORA_TEST_MAIN(CounterRedactionTextTest)
#include "test_counter_redaction_text.moc"
