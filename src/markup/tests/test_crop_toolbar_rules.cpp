#include "platform/testing/test_registry.h"

#include "markup/crop_image_transforms.h"
#include "markup/crop_size_draft.h"
#include "markup/custom_crop_ratio.h"
#include "markup/tests/markup_test_support.h"
#include "platform/foundation/user_defaults.h"

#include <QTest>

using CropSizeDraft::Field;
Q_DECLARE_METATYPE(Field)

class CropToolbarRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void typedSizesFollowTheRatioAndStayInTheImage_data() {
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<std::optional<double>>("ratio");
    QTest::addColumn<QRectF>("expected");
    const QRectF crop(100, 100, 400, 200);
    QTest::newRow("square width 300") << Field::width << "300" << "200" << crop << std::optional<double>(1.0)
                                      << QRectF(100, 100, 300, 300);
    QTest::newRow("16:9 width 1000") << Field::width << "1000" << "1" << QRectF(0, 0, 10, 10)
                                     << std::optional<double>(16.0 / 9.0) << QRectF(0, 0, 1000, 563);
    QTest::newRow("height drives width") << Field::height << "1" << "90" << crop << std::optional<double>(16.0 / 9.0)
                                         << QRectF(100, 100, 160, 90);
    QTest::newRow("free width 5") << Field::width << "5" << "200" << crop << std::optional<double>() << QRectF(100, 100, 10, 200);
    QTest::newRow("negative") << Field::width << "-5" << "200" << crop << std::optional<double>() << QRectF(100, 100, 10, 200);
    QTest::newRow("letters") << Field::width << "abc" << "200" << crop << std::optional<double>() << crop;
    QTest::newRow("spaces") << Field::width << " 300" << "200" << crop << std::optional<double>() << crop;
    QTest::newRow("huge") << Field::width << "99999999999999999999" << "200" << crop << std::optional<double>() << crop;
    QTest::newRow("64-bit max with ratio") << Field::width << "9223372036854775807" << "1" << crop
                                           << std::optional<double>(1e-300) << QRectF(100, 100, 900, 1100);
    QTest::newRow("left at 900") << Field::width << "500" << "200" << QRectF(900, 0, 50, 50) << std::optional<double>()
                                 << QRectF(900, 0, 100, 200);
  }
  void typedSizesFollowTheRatioAndStayInTheImage() {
    QFETCH(Field, field);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QRectF, crop);
    QFETCH(std::optional<double>, ratio);
    QFETCH(QRectF, expected);
    QCOMPARE(CropSizeDraft::commit(field, width, height, crop, {1000, 1200}, ratio), expected);
  }

  void wholeNumbersParseStrictly() {
    QCOMPARE(CropSizeDraft::parseWholeNumber("+12"), qint64(12));
    QCOMPARE(CropSizeDraft::parseWholeNumber("-9223372036854775808"), std::numeric_limits<qint64>::min());
    QVERIFY(!CropSizeDraft::parseWholeNumber("9223372036854775808"));
    QVERIFY(!CropSizeDraft::parseWholeNumber("-"));
    QVERIFY(!CropSizeDraft::parseWholeNumber("1.5"));
    QVERIFY(!CropSizeDraft::parseWholeNumber(QString::fromUtf8("١٢")));  // other digit systems are not digits here
    QCOMPARE(CropSizeDraft::draftText(562.9), QString("562"));
    QCOMPARE(CropSizeDraft::roundedSaturated(-2.5), qint64(-3));
    QCOMPARE(CropSizeDraft::roundedSaturated(1e300), std::numeric_limits<qint64>::max());
  }

  void customRatiosStoreAsCompactJson() {
    auto defaults = UserDefaults::makeScratch();
    QVERIFY(CustomCropRatioList::load(*defaults).items.isEmpty());
    CustomCropRatioList list{{{16, 9}}};
    list.save(*defaults);
    QCOMPARE(defaults->stringOr(CustomCropRatioList::kKey, {}), QString(R"([{"width":16,"height":9}])"));
    QCOMPARE(CustomCropRatioList::load(*defaults).items, (QList<CustomCropRatio>{{16, 9}}));
    QCOMPARE(CustomCropRatio({16, 9}).displayText(), QString("16 : 9"));
    QCOMPARE(CustomCropRatio({16, 9}).identity(), QString("16:9"));
    QVERIFY(CustomCropRatio({16, 9}) != CustomCropRatio({32, 18}));

    for (const char* bad : {"{}", "garbage", R"([{"width":16.5,"height":9}])", R"([{"width":16}])", R"([3])"}) {
      defaults->set(CustomCropRatioList::kKey, QString(bad));
      QVERIFY2(CustomCropRatioList::load(*defaults).items.isEmpty(), bad);
    }
    QCOMPARE(CustomCropRatioList::fromStoredText(R"([{"height":3,"width":4,"x":1}])")->items,
             (QList<CustomCropRatio>{{4, 3}}));
    QCOMPARE(CustomCropRatioList{}.storedText(), QString("[]"));
  }

  void turnsAndFlipsComeBackToTheStart() {
    const QImage source = MarkupTestSupport::noiseImage(120, 80);
    const QImage turned = *CropImageTransforms::rotatedImageQuarterTurn(source);
    QCOMPARE(turned.size(), QSize(80, 120));
    // (x, y) lands at (y, W − 1 − x) in pixel terms: the top-right pixel becomes the top-left.
    QCOMPARE(turned.pixel(0, 0), source.pixel(119, 0));
    QCOMPARE(turned.pixel(10, 120 - 1 - 30), source.pixel(30, 10));
    QImage four = source;
    for (int i = 0; i < 4; ++i) four = *CropImageTransforms::rotatedImageQuarterTurn(four);
    QCOMPARE(four, source);
    const QImage flipped = *CropImageTransforms::horizontallyFlippedImage(source);
    QCOMPARE(flipped.pixel(0, 5), source.pixel(119, 5));
    QCOMPARE(*CropImageTransforms::horizontallyFlippedImage(flipped), source);
    QVERIFY(!CropImageTransforms::rotatedImageQuarterTurn(QImage()));
    QVERIFY(!CropImageTransforms::horizontallyFlippedImage(QImage()));
  }
};

QUILLORA_TEST_MAIN(CropToolbarRulesTest)
#include "test_crop_toolbar_rules.moc"
