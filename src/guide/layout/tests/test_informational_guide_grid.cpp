#include "platform/testing/test_registry.h"

#include "guide/layout/views/informational_guide_grid.h"

#include <QWidget>
#include <QtTest>

// How many columns the informational guides' grid takes, and where it puts its cells.
class InformationalGuideGridTest : public QObject {
  Q_OBJECT

 private slots:
  void columns_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("three fit") << 3 << 1008 << 3;
    QTest::newRow("three do not fit") << 3 << 1007 << 2;
    QTest::newRow("six take three") << 6 << 1200 << 3;
    QTest::newRow("two fit") << 2 << 664 << 2;
    QTest::newRow("one fits") << 1 << 320 << 1;
    QTest::newRow("none counts as one") << 0 << 320 << 1;
    QTest::newRow("one too wide: two") << 1 << 300 << 2;
  }
  void columns() {
    QFETCH(int, items);
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(InformationalGuideGrid::columnCount(items, 320, 24, width), columns);
  }

  // Cells fill their column; a row is as tall as its tallest cell; the height follows the width.
  void placesCells() {
    QWidget host;
    auto* grid = new InformationalGuideGrid(4, 320, 24, &host);
    QList<QWidget*> cells;
    for (int h : {100, 150, 80, 60}) {
      auto* cell = new QWidget(&host);
      cell->setFixedHeight(h);
      grid->addWidget(cell);
      cells << cell;
    }
    QCOMPARE(grid->heightForWidth(1008), 150 + 24 + 60);
    QCOMPARE(grid->heightForWidth(700), 150 + 24 + 80);
    grid->setGeometry(QRect(0, 0, 1008, grid->heightForWidth(1008)));
    QCOMPARE(grid->columnCount(), 3);
    QCOMPARE(cells[0]->geometry(), QRect(0, 0, 320, 100));
    QCOMPARE(cells[2]->geometry(), QRect(688, 0, 320, 80));
    QCOMPARE(cells[3]->geometry().topLeft(), QPoint(0, 174));
  }
};

QUILLORA_TEST_MAIN(InformationalGuideGridTest)
#include "test_informational_guide_grid.moc"
