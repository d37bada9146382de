#include "platform/testing/test_registry.h"
#include "ui/kit/views/tools_action_bar.h"
#include "ui/kit/views/tools_completion_banner.h"
#include "ui/kit/views/tools_empty_state.h"
#include "ui/kit/views/tools_kit_style.h"
#include "ui/kit/views/tools_mode_switcher.h"
#include "ui/kit/views/tools_progress_block.h"
#include "ui/kit/views/tools_queue_panel.h"

#include "ui/theme/views/themed_buttons.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QProgressBar>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <limits>

namespace {

// A shown, active window holding one widget, so window shortcuts reach it.
struct ActiveWindowRig {
  explicit ActiveWindowRig(QWidget* content) {
    auto* row = new QHBoxLayout(&window);
    row->addWidget(content);
    window.resize(600, 300);
    window.show();
    QApplication::setActiveWindow(&window);
  }
  QWidget window;
};

QList<ToolsQueueItem> queueOf(int count) {
  QList<ToolsQueueItem> items;
  for (int i = 0; i < count; ++i)
    items.append({QUuid::createUuid(), QStringLiteral("shot-%1.png").arg(i), QStringLiteral("PNG image")});
  return items;
}

}  // namespace

class ToolsRunControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void percentages_data() {
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("bar");
    QTest::newRow("an eighth") << 0.125 << "13%" << 125;
    QTest::newRow("almost all") << 0.994 << "99%" << 994;
    QTest::newRow("just over") << 1.004 << "100%" << 1000;
    QTest::newRow("far over") << 1.7 << "100%" << 1000;
    QTest::newRow("negative") << -0.2 << "0%" << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0%" << 0;
  }
  void percentages() {
    QFETCH(double, progress);
    QFETCH(QString, shown);
    QFETCH(int, bar);
    ToolsProgressBlock block({progress, QStringLiteral("Converting"), {}, {}, Qt::blue});
    QCOMPARE(block.percentageText(), shown);
    QCOMPARE(block.bar()->value(), bar);
  }

  void progressReadsAsOneElement() {
    ToolsProgressBlock block({0.125, QStringLiteral("Converting"), QStringLiteral("a.png"),
                              QStringLiteral("Processed 1 of 8"), Qt::blue});
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&block);
    QVERIFY(element);
    QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Converting"));
    QCOMPARE(element->text(QAccessible::Value), QStringLiteral("13 percent, Processed 1 of 8, a.png"));
    // An empty item name shows no line but still counts in the value.
    block.setFields({0.5, QStringLiteral("Converting"), QString(), {}, Qt::blue});
    QVERIFY(!block.showsItemLine() && !block.showsBatchLine());
    QCOMPARE(element->text(QAccessible::Value), QStringLiteral("50 percent, "));
  }

  void escapeCancelsOnlyWhileCancelIsEnabled() {
    int cancels = 0;
    ToolsProgressBlock::Fields fields{0.3, QStringLiteral("Extracting…"), {}, {}, Qt::blue};
    fields.onCancel = [&cancels] { ++cancels; };
    auto* block = new ToolsProgressBlock(fields);
    ActiveWindowRig rig(block);
    QTest::keyClick(&rig.window, Qt::Key_Escape);
    QCOMPARE(cancels, 1);
    fields.isCancelDisabled = true;  // the engine is finishing: too late to cancel
    block->setFields(fields);
    QVERIFY(!block->cancelButton()->isEnabled());
    QTest::keyClick(&rig.window, Qt::Key_Escape);
    QCOMPARE(cancels, 1);
  }

  void bannerKinds() {
    ToolsCompletionBanner banner(ToolsCompletionKind::warning, QStringLiteral("Conversion finished with errors"),
                                 QStringLiteral("a.png: file not found"), QStringLiteral("Show Log"), {});
    QCOMPARE(QAccessible::queryAccessibleInterface(&banner)->text(QAccessible::Name),
             QStringLiteral("Conversion finished with errors, a.png: file not found"));
    QVERIFY(!banner.actionButton());  // a title without an action shows no button
    QCOMPARE(qRound(ToolsCompletionBanner::kindTint(ToolsCompletionKind::warning, true).alphaF() * 100), 18);
    QCOMPARE(qRound(ToolsCompletionBanner::kindTint(ToolsCompletionKind::warning, false).alphaF() * 100), 12);
    int runs = 0;
    ToolsCompletionBanner withAction(ToolsCompletionKind::success, QStringLiteral("Done"), QString(),
                                     QStringLiteral("Show in File Manager"), [&runs] { ++runs; });
    QCOMPARE(withAction.accessibleName(), QStringLiteral("Done"));
    QVERIFY(withAction.actionButton());
    withAction.actionButton()->click();
    QCOMPARE(runs, 1);
  }

  void actionBarButtonsAndKeys() {
    int runs = 0, reveals = 0, cancels = 0;
    ToolsActionBar::Fields fields;
    fields.chooseTitle = QStringLiteral("Choose Files…");
    fields.runTitle = QStringLiteral("Convert");
    fields.revealTitle = QStringLiteral("Show in File Manager");
    fields.cancelTitle = QStringLiteral("Cancel");
    fields.accent = Qt::darkCyan;
    fields.showsReveal = true;  // but no action: no button
    fields.showsCancel = true;
    fields.onRun = [&runs] { ++runs; };
    fields.onCancel = [&cancels] { ++cancels; };
    auto* bar = new ToolsActionBar(fields);
    ActiveWindowRig rig(bar);
    QVERIFY(!bar->revealButton());
    QVERIFY(bar->cancelButton());
    QVERIFY(bar->runButton()->isSelected() && !bar->chooseButton()->isSelected());
    QTest::keyClick(&rig.window, Qt::Key_Return);
    QTest::keyClick(&rig.window, Qt::Key_Escape);
    QCOMPARE(runs, 1);
    QCOMPARE(cancels, 1);
    fields.isRunDisabled = true;
    fields.isCancelDisabled = true;
    fields.onReveal = [&reveals] { ++reveals; };
    bar->setFields(fields);
    QTest::keyClick(&rig.window, Qt::Key_Return);
    QTest::keyClick(&rig.window, Qt::Key_Escape);
    QCOMPARE(runs, 1);
    QCOMPARE(cancels, 1);
    QVERIFY(bar->revealButton() && bar->revealButton()->isEnabled());
    bar->revealButton()->click();
    QCOMPARE(reveals, 1);
  }

  void modeSwitcherSegments() {
    QList<int> writes;
    ToolsModeSwitcher standard({{0, QStringLiteral("Batch"), Qt::darkCyan}, {1, QStringLiteral("Archive"), Qt::blue}}, 7,
                               QStringLiteral("Media Studio mode"));
    QVERIFY(!standard.segment(0)->isSelected() && !standard.segment(1)->isSelected());  // 7 is no mode
    connect(&standard, &ToolsModeSwitcher::selectionChosen, this, [&writes](int key) { writes.append(key); });
    standard.segment(1)->click();
    standard.segment(1)->click();  // the same value is written again
    QCOMPARE(writes, (QList<int>{1, 1}));
    QVERIFY(standard.segment(1)->isSelected() && !standard.segment(0)->isSelected());

    ToolsModeSwitcher header({{0, QStringLiteral("Create Archive"), Qt::blue}, {1, QStringLiteral("Extract Archive"), Qt::blue}},
                             0, QStringLiteral("Archiver mode"), ToolsModeSwitcherPlacement::archiverHeader);
    QCOMPARE(header.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(standard.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(header.accessibleName(), QStringLiteral("Archiver mode"));
  }

  void queueRulesAndScrolling() {
    QList<ToolsQueueItem> removed;
    ToolsQueuePanel panel(QStringLiteral("No images queued"), QStringLiteral("Add captures to convert."),
                          [&removed](const ToolsQueueItem& item) { removed.append(item); });
    panel.resize(360, 400);
    panel.show();
    QVERIFY(!panel.emptyState()->isHidden() && panel.list()->isHidden());
    QVERIFY(panel.emptyState()->minimumHeight() >= 120);

    // A rule is a line across a row's top edge that the middle of the row does not have.
    const auto rulesAt = [&panel](int rows) {
      panel.layout()->activate();
      QCoreApplication::processEvents();
      const QImage image = panel.list()->viewport()->grab().toImage();
      if (image.height() < rows * ToolsQueuePanel::kRowHeight) return -2;
      const int x = image.width() - 60;
      int rules = 0;
      for (int row = 0; row < rows; ++row) {
        const int top = row * ToolsQueuePanel::kRowHeight;
        if (image.pixelColor(x, top) != image.pixelColor(x, top + 3)) ++rules;
        // Never in the leading 12 points.
        if (image.pixelColor(6, top) != image.pixelColor(6, top + 3)) return -1;
      }
      return rules;
    };
    panel.setItems(queueOf(1));
    QCOMPARE(rulesAt(1), 0);
    const QList<ToolsQueueItem> three = queueOf(3);
    panel.setItems(three);
    QCOMPARE(rulesAt(3), 2);
    QCOMPARE(panel.accessibleDescription(), QStringLiteral("3 items"));

    panel.setItems(queueOf(12));
    panel.layout()->activate();
    QCoreApplication::processEvents();
    QVERIFY(panel.list()->height() <= ToolsQueuePanel::kMaximumListHeight);
    QVERIFY(panel.list()->verticalScrollBar()->maximum() > 0);

    panel.setItems(three);
    const QRect second = panel.list()->visualRect(panel.list()->model()->index(1, 0));
    // Where the pointer is: the row's remove control.
    const QPoint at(second.right() - 18, second.center().y());
    QWidget* under = panel.list()->viewport()->childAt(at);
    QVERIFY(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(panel.list()->viewport(), at));
    QTRY_COMPARE(removed, QList<ToolsQueueItem>{three.at(1)});
    QCOMPARE(panel.items(), three);  // the panel never changes its items
  }
};

QUILLORA_TEST_MAIN(ToolsRunControlsTest)
#include "test_tools_run_controls.moc"
