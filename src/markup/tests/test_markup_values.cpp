#include "platform/testing/test_registry.h"
#include "markup/annotation_color.h"
#include "markup/annotation_tool.h"
#include "markup/markup_stroke_style.h"
#include "markup/object_id.h"
#include "markup/redaction_mode.h"
#include "markup/stroke_pattern.h"
#include "markup_test_support.h"

#include <QPen>
#include <QTest>

using namespace MarkupTestSupport;

class MarkupValuesTest : public QObject {
  Q_OBJECT

 private slots:
  void coloursNormaliseOrAreRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rawValue");  // empty: no colour
    QTest::newRow("upper-case name") << "RED" << "red";
    QTest::newRow("name and newline") << "red\n" << "red";
    QTest::newRow("leading spaces") << "  red" << "red";
    QTest::newRow("spaced Blue") << " Blue " << "blue";
    QTest::newRow("bare hex") << "abcdef" << "#ABCDEF";
    QTest::newRow("hex with sign") << "#abcdef" << "#ABCDEF";
    QTest::newRow("spaced hex") << " #ff8800 " << "#FF8800";
    QTest::newRow("five digits") << "#abcde" << "";
    QTest::newRow("seven digits") << "#abcdefg" << "";
    QTest::newRow("short form") << "#FFF" << "";
    QTest::newRow("unknown name") << "navy" << "";
    QTest::newRow("plus sign") << "+ABCDE" << "";
    QTest::newRow("plus after hash") << "#+ABCDE" << "";
    QTest::newRow("minus sign") << "-ABCDE" << "";
    QTest::newRow("inner space") << "#AB CDE" << "";
    QTest::newRow("empty") << "" << "";
  }
  void coloursNormaliseOrAreRefused() {
    QFETCH(QString, text);
    QFETCH(QString, rawValue);
    const std::optional<AnnotationColor> color = AnnotationColor::fromString(text);
    QCOMPARE(color.has_value(), !rawValue.isEmpty());
    if (color) QCOMPARE(color->rawValue(), rawValue);
  }

  void namedAndHexColoursResolveAndDisplay() {
    const AnnotationColor red = *AnnotationColor::fromString(QStringLiteral("RED"));
    QCOMPARE(red, AnnotationColor::red());
    QCOMPARE(red.displayName(), QStringLiteral("Red"));
    QCOMPARE(red.hexString(), QStringLiteral("#FF3B30"));
    QCOMPARE(AnnotationColor::purple().hexString(), QStringLiteral("#B052DE"));

    const AnnotationColor hex = *AnnotationColor::fromString(QStringLiteral("abcdef"));
    QCOMPARE(hex.hexString(), QStringLiteral("#ABCDEF"));
    QCOMPARE(hex.displayName(), QStringLiteral("#ABCDEF"));
    QCOMPARE(hex.color(), QColor(171, 205, 239));
    QCOMPARE(AnnotationColor::black().color(), QColor(0, 0, 0));

    QStringList names;
    for (const AnnotationColor& color : AnnotationColor::allCases()) names << color.rawValue();
    QCOMPARE(names, QStringList({"red", "orange", "yellow", "green", "blue", "purple", "white", "black"}));
  }

  void colourFromQColorDropsAlpha() {
    QCOMPARE(AnnotationColor::fromColor(QColor(255, 128, 0, 128)).rawValue(), QStringLiteral("#FF8000"));
    QCOMPARE(AnnotationColor::fromColor(QColor()), AnnotationColor::black());
  }

  void enumerationsRoundTripByRawValue() {
    for (AnnotationTool tool : AnnotationTools::allCases())
      QVERIFY(AnnotationTools::fromRawValue(AnnotationTools::rawValue(tool)) == tool);
    QCOMPARE(AnnotationTools::allCases().size(), 10);
    QVERIFY(!AnnotationTools::fromRawValue(QStringLiteral("Select")));
    QVERIFY(AnnotationTools::fromRawValue(QStringLiteral("highlighter")) == AnnotationTool::highlighter);

    QVERIFY(RedactionModes::fromRawValue(1) == RedactionMode::blur);
    QVERIFY(!RedactionModes::fromRawValue(3));
    QVERIFY(!RedactionModes::fromRawValue(-1));
    QCOMPARE(RedactionModes::title(RedactionMode::solid), QStringLiteral("Solid"));

    QVERIFY(StrokePatterns::fromRawValue(QStringLiteral("dotted")) == StrokePattern::dotted);
    QVERIFY(!StrokePatterns::fromRawValue(QStringLiteral("Dashed")));
  }

  void defaultStyleAndFreshIdentities() {
    const MarkupStrokeStyle style;
    QCOMPARE(style.color, AnnotationColor::red());
    QCOMPARE(style.lineWidth, 3.0);
    QCOMPARE(style.opacity, 1.0);
    QVERIFY(!style.filled);
    QCOMPARE(style.pattern, StrokePattern::solid);
    QVERIFY(ObjectID() != ObjectID());
  }

  void dashLengthsFollowTheLineWidth_data() {
    QTest::addColumn<int>("pattern");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QList<qreal>>("lengths");
    QTest::newRow("solid") << int(StrokePattern::solid) << 4.0 << QList<qreal>{};
    QTest::newRow("dashed 4") << int(StrokePattern::dashed) << 4.0 << QList<qreal>{12, 8};
    QTest::newRow("dotted 2") << int(StrokePattern::dotted) << 2.0 << QList<qreal>{0, 6};
    QTest::newRow("dotted 5") << int(StrokePattern::dotted) << 5.0 << QList<qreal>{0, 10};
  }
  void dashLengthsFollowTheLineWidth() {
    QFETCH(int, pattern);
    QFETCH(qreal, width);
    QFETCH(QList<qreal>, lengths);
    QCOMPARE(StrokePatterns::dashLengths(StrokePattern(pattern), width), lengths);
    // The pen takes them in pen widths.
    QPen pen(Qt::red, width);
    applyStrokePattern(pen, StrokePattern(pattern), width);
    if (lengths.isEmpty()) {
      QCOMPARE(pen.style(), Qt::SolidLine);
    } else {
      QCOMPARE(pen.dashPattern().size(), 2);
      QVERIFY(qAbs(pen.dashPattern().at(0) * width - lengths.at(0)) < 0.01);
      QVERIFY(qAbs(pen.dashPattern().at(1) * width - lengths.at(1)) < 0.01);
    }
  }

  void dottedLinePaintsRoundDotsWithGaps() {
    // Width 4: a dot every 8 units, each a disc of radius 2 from the round cap.
    const QImage image = paint([](QPainter& painter) {
      QPen pen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap);
      applyStrokePattern(pen, StrokePattern::dotted, 4);
      painter.setPen(pen);
      painter.drawLine(QPointF(10, 20), QPointF(90, 20));
    });
    for (int x = 10; x < 90; x += 8) QVERIFY2(alphaAt(image, x, 20) > 200, qPrintable(QString::number(x)));
    for (int x = 14; x < 90; x += 8) QVERIFY2(alphaAt(image, x, 20) < 40, qPrintable(QString::number(x)));
  }
};

QUILLORA_TEST_MAIN(MarkupValuesTest)
#include "test_markup_values.moc"
