#include "platform/testing/test_registry.h"

#include "guide_windows/layout/views/informational_guide_grid.h"

#include <algorithm>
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
    QTest::newRow("one too wide: still one") << 1 << 300 << 1;
    QTest::newRow("two do not fit: one") << 3 << 663 << 1;
    QTest::newRow("negative counts as one") << -4 << 320 << 1;
    QTest::newRow("seven take three") << 7 << 1008 << 3;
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

  // Columns of 220 with 12 between: five cards take three columns from 684, two below.
  void narrowColumns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("684") << 684 << 3 << 2;
    QTest::newRow("683") << 683 << 2 << 3;
    QTest::newRow("300: one column") << 300 << 1 << 5;
  }
  void narrowColumns() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QWidget host;
    auto* grid = new InformationalGuideGrid(5, 220, 12, &host);
    QList<QWidget*> cells;
    for (int i = 0; i < 5; ++i) {
      auto* cell = new QWidget(&host);
      cell->setFixedHeight(50);
      grid->addWidget(cell);
      cells << cell;
    }
    grid->setGeometry(QRect(0, 0, width, grid->heightForWidth(width)));
    QCOMPARE(grid->columnCount(), columns);
    QCOMPARE(grid->heightForWidth(width), rows * 50 + (rows - 1) * 12);
    if (columns > 1) QCOMPARE(cells[1]->x(), std::max(220, (width - 12 * (columns - 1)) / columns) + 12);
    QCOMPARE(cells[columns]->geometry().topLeft(), QPoint(0, 62));
  }

  // A cell is never squeezed below its own minimum width: the columns widen to it, and fewer of
  // them fit.
  void cellsKeepTheirMinimumWidth() {
    QWidget host;
    auto* grid = new InformationalGuideGrid(2, 220, 12, &host);
    for (int minimum : {240, 478}) {
      auto* cell = new QWidget(&host);
      cell->setMinimumWidth(minimum);
      cell->setFixedHeight(40);
      grid->addWidget(cell);
    }
    QCOMPARE(grid->effectiveColumnMinimum(), 478);
    grid->setGeometry(QRect(0, 0, 900, grid->heightForWidth(900)));
    QCOMPARE(grid->columnCount(), 1);
    QCOMPARE(grid->itemAt(1)->geometry().width(), 900);
    grid->setGeometry(QRect(0, 0, 968, grid->heightForWidth(968)));
    QCOMPARE(grid->columnCount(), 2);
  }

  // A row is as tall as its tallest card and every card of it is offered that height.
  void rowsStretchToTheTallest() {
    QWidget host;
    auto* grid = new InformationalGuideGrid(3, 220, 12, &host);
    QList<QWidget*> cells;
    for (int h : {80, 120, 95}) {
      auto* cell = new QWidget(&host);
      cell->setMinimumHeight(h);
      cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
      grid->addWidget(cell);
      cells << cell;
    }
    QCOMPARE(grid->heightForWidth(684), 120);
    grid->setGeometry(QRect(0, 0, 684, 120));
    for (QWidget* cell : cells) QCOMPARE(cell->height(), 120);
  }

  void emptyGridIsZero() {
    QWidget host;
    auto* grid = new InformationalGuideGrid(0, 220, 12, &host);
    QCOMPARE(grid->sizeHint(), QSize(0, 0));
    QCOMPARE(grid->heightForWidth(684), 0);
    grid->setGeometry(QRect(0, 0, 684, 0));
  }
};

QUILLORA_TEST_MAIN(InformationalGuideGridTest)
#include "test_informational_guide_grid.moc"
