// The wrapping flow layout: the placement rule as a table, then the QLayout and the pill row
// over real widgets.
#include "platform/testing/test_registry.h"
#include "guide_windows/layout/flow_layout_positions.h"
#include "guide_windows/layout/views/flow_layout.h"
#include "guide_windows/layout/views/flow_wrap_guide_pills.h"

#include <QTest>
#include <QWidget>

namespace {

// A widget whose size hint is fixed, as a pill or breadcrumb step would be.
class FixedHintWidget : public QWidget {
 public:
  FixedHintWidget(QSize hint, QWidget* parent = nullptr) : QWidget(parent), m_hint(hint) {}
  QSize sizeHint() const override { return m_hint; }

 private:
  QSize m_hint;
};

}  // namespace

class FlowLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void placesAndWraps_data() {
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<int>("width");  // -1: unbounded
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<QSize>("size");
    QTest::newRow("no children") << QList<QSize>{} << 100 << QList<QPoint>{} << QSize(0, 0);
    QTest::newRow("unbounded: one line, widths and spacings summed")
        << QList<QSize>{{50, 10}, {70, 20}, {30, 10}} << -1 << QList<QPoint>{{0, 0}, {58, 0}, {136, 0}} << QSize(166, 20);
    QTest::newRow("a child wider than the width stands alone, the next wraps")
        << QList<QSize>{{150, 10}, {20, 10}} << 100 << QList<QPoint>{{0, 0}, {0, 18}} << QSize(150, 28);
    QTest::newRow("x + w = W stays on the line")
        << QList<QSize>{{46, 10}, {46, 10}} << 100 << QList<QPoint>{{0, 0}, {54, 0}} << QSize(100, 10);
    QTest::newRow("one point more wraps")
        << QList<QSize>{{46, 10}, {47, 10}} << 100 << QList<QPoint>{{0, 0}, {0, 18}} << QSize(47, 28);
    QTest::newRow("mixed heights: top-aligned, next line below the tallest")
        << QList<QSize>{{40, 10}, {40, 30}, {40, 12}} << 100 << QList<QPoint>{{0, 0}, {48, 0}, {0, 38}}
        << QSize(88, 50);
  }
  void placesAndWraps() {
    QFETCH(QList<QSize>, sizes);
    QFETCH(int, width);
    QFETCH(QList<QPoint>, positions);
    QFETCH(QSize, size);
    const FlowLayoutPositions placed = flowLayoutPositions(sizes, width < 0 ? std::nullopt : std::optional<int>(width), 8);
    QCOMPARE(placed.positions, positions);
    QCOMPARE(placed.size, size);
  }

  void layoutPlacesWidgetsAtTheirHints() {
    QWidget host;
    auto* layout = new FlowLayout(4, &host);
    QList<FixedHintWidget*> children;
    for (QSize hint : {QSize(60, 20), QSize(60, 26), QSize(60, 20)}) {
      children << new FixedHintWidget(hint, &host);
      layout->addWidget(children.last());
    }
    auto* hidden = new FixedHintWidget(QSize(500, 500), &host);
    layout->addWidget(hidden);
    hidden->hide();  // takes no place

    QCOMPARE(layout->sizeHint(), QSize(188, 26));
    QCOMPARE(layout->heightForWidth(130), 26 + 4 + 20);
    QCOMPARE(layout->minimumSize().width(), 60);
    layout->setGeometry(QRect(10, 5, 130, 100));
    QCOMPARE(children[0]->geometry(), QRect(10, 5, 60, 20));
    QCOMPARE(children[1]->geometry(), QRect(74, 5, 60, 26));
    QCOMPARE(children[2]->geometry(), QRect(10, 35, 60, 20));
    QCOMPARE(layout->count(), 4);
    delete layout->takeAt(3);
    QCOMPARE(layout->count(), 3);
  }

  void pillsWrapInsideTheirRow() {
    FlowWrapGuidePills pills(8);
    for (int i = 0; i < 4; ++i) pills.addPill(new FixedHintWidget(QSize(90, 24)));
    QVERIFY(pills.sizePolicy().hasHeightForWidth());
    QCOMPARE(pills.heightForWidth(200), 24 + 8 + 24);
    pills.resize(200, 56);
    pills.flowLayout()->activate();
    const QList<QWidget*> shown = pills.findChildren<QWidget*>();
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[1]->pos(), QPoint(98, 0));
    QCOMPARE(shown[2]->pos(), QPoint(0, 32));
  }
};

QUILLORA_TEST_MAIN(FlowLayoutTest)
#include "test_flow_layout.moc"
