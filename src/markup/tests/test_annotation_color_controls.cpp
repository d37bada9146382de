#include "platform/testing/test_registry.h"

#include "markup/views/annotation_color_controls.h"
#include "markup/views/annotation_color_panel_controller.h"
#include "ui/theme/theme_paint.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>

class AnnotationColorControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void swatchesSelectTheirColourAndOnlyTheEqualOneIsSelected() {
    AnnotationColorControls controls(AnnotationColor::red(), 19, 3, QColor(Qt::blue));
    QSignalSpy spy(&controls, &AnnotationColorControls::currentColorChanged);
    QAbstractButton* white = controls.swatchButton(AnnotationColor::white());
    QVERIFY(white);
    QCOMPARE(white->toolTip(), QString("White"));
    QCOMPARE(white->size(), QSize(23, 23));
    QCOMPARE(controls.customColorButton()->size(), QSize(27, 27));
    QCOMPARE(controls.hexButton()->size(), QSize(56, 27));
    white->click();
    QCOMPARE(controls.currentColor(), AnnotationColor::white());
    QCOMPARE(spy.size(), 1);
    // Picking the selected swatch again is no change.
    white->click();
    QCOMPARE(spy.size(), 1);

    // Only the selected swatch carries the accent ring; a colour off the palette selects none.
    const auto ringPixels = [&](QAbstractButton* b) {
      const QImage shot = b->grab().toImage();
      return shot.pixelColor(shot.width() / 2, 2).blue() > 150 && shot.pixelColor(shot.width() / 2, 2).red() < 100;
    };
    QVERIFY(ringPixels(white));
    QVERIFY(!ringPixels(controls.swatchButton(AnnotationColor::black())));
    controls.setCurrentColor(*AnnotationColor::fromString("#123456"));
    QVERIFY(!ringPixels(white));
    QCOMPARE(controls.hexButton()->toolTip(), QString("Copy HEX Color"));
  }

  // A swatch of the bar's own colour (black under high contrast, white on a light bar) is still
  // told apart from the bar: its edge makes 3:1 with it.
  void aSwatchOfTheBarsColourKeepsAVisibleEdge_data() {
    QTest::addColumn<QString>("color");
    QTest::addColumn<QColor>("bar");
    QTest::newRow("black on high contrast") << "black" << QColor(Qt::black);
    QTest::newRow("white on a light bar") << "white" << QColor(246, 246, 246);
    QTest::newRow("black on a dark bar") << "black" << QColor(30, 30, 30);
  }
  void aSwatchOfTheBarsColourKeepsAVisibleEdge() {
    QFETCH(QString, color);
    QFETCH(QColor, bar);
    AnnotationColorControls controls(AnnotationColor::red(), 19, 3, QColor(Qt::blue));
    QPalette palette = controls.palette();
    palette.setColor(QPalette::Window, bar);
    controls.setPalette(palette);
    QAbstractButton* swatch = controls.swatchButton(*AnnotationColor::fromString(color));
    QVERIFY(swatch);
    QImage shot(swatch->size(), QImage::Format_ARGB32);
    shot.fill(bar);
    swatch->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    double best = 1;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        best = std::max(best, ThemePaint::contrastRatio(shot.pixelColor(x, y), bar));
    QVERIFY2(best >= 3, qPrintable(QString::number(best)));
  }

  void paletteSymbolContrastsWithTheFill_data() {
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("dark");
    QTest::newRow("yellow") << "yellow" << true;
    QTest::newRow("white") << "white" << true;
    QTest::newRow("blue") << "blue" << false;
    QTest::newRow("purple") << "purple" << false;
    QTest::newRow("black") << "black" << false;
  }
  void paletteSymbolContrastsWithTheFill() {
    QFETCH(QString, color);
    QFETCH(bool, dark);
    QCOMPARE(AnnotationColorControls::wantsDarkSymbol(AnnotationColor::fromString(color)->color()), dark);
  }

  void panelPicksStoreOpaqueHexAndReachOnlyTheLastRow() {
    AnnotationColorControls first(AnnotationColor::red());
    AnnotationColorControls second(AnnotationColor::blue());
    first.customColorButton()->click();
    QColorDialog* panel = AnnotationColorPanelController::sharedPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->isModal());
    QVERIFY(!panel->testOption(QColorDialog::ShowAlphaChannel));
    QCOMPARE(panel->currentColor().rgb(), AnnotationColor::red().color().rgb());
    panel->setCurrentColor(QColor(0x12, 0xab, 0xef, 40));
    QCOMPARE(first.currentColor().rawValue(), QString("#12ABEF"));

    second.customColorButton()->click();
    panel->hide();
    // Still connected after the panel is closed, but only to the row that opened it last.
    panel->setCurrentColor(QColor(0x01, 0x02, 0x03));
    QCOMPARE(second.currentColor().rawValue(), QString("#010203"));
    QCOMPARE(first.currentColor().rawValue(), QString("#12ABEF"));
  }
};

QUILLORA_TEST_MAIN(AnnotationColorControlsTest)
#include "test_annotation_color_controls.moc"
