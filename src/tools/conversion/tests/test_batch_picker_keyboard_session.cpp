// The capture history picker's grid used from the keyboard alone: the arrows move a current tile
// that shows, Space ticks and unticks it, Return adds what is ticked as the sheet's default does.
#include "platform/testing/test_registry.h"

#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "tools/conversion/views/batch_capture_history_picker_sheet.h"
#include "ui/theme/tests/fixtures/current_row_probe.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"
#include "ui/theme/views/themed_focus_ring.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace PickerKeys {

void key(const QString& keys) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
  QTest::qWait(120);
}

QPushButton* buttonTitled(QWidget& sheet, const QString& title) {
  for (QPushButton* button : sheet.findChildren<QPushButton*>())
    if (button->text() == title) return button;
  return nullptr;
}

}  // namespace PickerKeys

class BatchPickerKeyboardSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // The grid from the keyboard: the arrows move a current tile that shows, Space ticks and
  // unticks it, Return adds what is ticked.
  void theGridWorksFromTheKeyboard() {
    ConversionFixture f;
    for (const char* name : {"alpha.png", "beta.png", "gamma.png"}) f.addShot(QString::fromLatin1(name));
    QList<CaptureHistoryItem> added;
    BatchCaptureHistoryPickerContext context;
    context.onAdd = [&added](const QList<CaptureHistoryItem>& items) { added = items; };
    BatchCaptureHistoryPickerModel::Collaborators collaborators;
    collaborators.logManager = f.log.get();
    collaborators.webStore = [&f] { return &f.web; };
    collaborators.webCaptureNetworkEnabled = [] { return true; };
    collaborators.closePicker = [] {};
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* sheet = rig.add(new BatchCaptureHistoryPickerSheet(context, collaborators));
    rig.window->setAttribute(Qt::WA_DontShowOnScreen, false);  // the keyboard goes only to a window on screen
    rig.show({640, 520});
    PickerKeys::buttonTitled(*sheet, QStringLiteral("Grid"))->click();
    auto* grid = sheet->findChild<QListWidget*>(QStringLiteral("batchPickerGrid"));
    QVERIFY(grid && grid->isVisible());
    QCOMPARE(grid->count(), 3);
    QPushButton* add = PickerKeys::buttonTitled(*sheet, QStringLiteral("Add"));

    sheet->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet->window()));
    sheet->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    PickerKeys::key(QStringLiteral("Tab"));
    QCOMPARE(QApplication::focusWidget(), grid);
    grid->setCurrentRow(0);
    // What the screen shows after each arrow, not a fresh repaint of the view: an outline the
    // view does not repaint stays behind on the tile it left, or is cut where it leaves the tile.
    const QColor ring = ThemedFocusRing::ringColour(ThemeEnvironment::context(grid));
    for (const auto& [arrow, row] : {std::pair{"Right", 1}, std::pair{"Right", 2}, std::pair{"Left", 1}}) {
      PickerKeys::key(QString::fromLatin1(arrow));
      QCOMPARE(grid->currentRow(), row);
      QWidget* viewport = grid->viewport();
      const QPoint at = viewport->mapToGlobal(QPoint(0, 0));
      const QImage shown = viewport->screen()
                               ->grabWindow(0, at.x(), at.y(), viewport->width(), viewport->height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      const QImage repainted = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
      if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
        shown.save(dir + QStringLiteral("/picker-grid-%1.png").arg(row));
      int stale = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) stale += shown.pixel(x, y) != repainted.pixel(x, y);
      QVERIFY2(stale == 0, qPrintable(QStringLiteral("after %1, %2 pixels on screen differ from the view").arg(arrow).arg(stale)));
      // The outline whole round the current tile, on its four sides.
      const QRect tile = grid->visualItemRect(grid->currentItem());
      const auto ringAt = [&](QPoint from, QPoint step) {
        for (int i = 0; i <= 12; ++i) {
          const QPoint p = from + step * i;
          if (!shown.rect().contains(p)) continue;
          const QColor c = shown.pixelColor(p);
          if (qAbs(c.red() - ring.red()) + qAbs(c.green() - ring.green()) + qAbs(c.blue() - ring.blue()) < 60) return true;
        }
        return false;
      };
      const QPoint mid = tile.center();
      QVERIFY2(ringAt({mid.x(), tile.top() - 6}, {0, 1}), "the outline's top is missing");
      QVERIFY2(ringAt({mid.x(), tile.bottom() - 6}, {0, 1}), "the outline's bottom is missing");
      QVERIFY2(ringAt({tile.left() - 6, mid.y()}, {1, 0}), "the outline's left side is missing");
      QVERIFY2(ringAt({tile.right() - 6, mid.y()}, {1, 0}), "the outline's right side is missing");
    }
    grid->setFocus(Qt::TabFocusReason);
    QTest::qWait(60);

    PickerKeys::key(QStringLiteral("space"));
    QCOMPARE(grid->item(1)->checkState(), Qt::Checked);
    QVERIFY(add->isEnabled());
    PickerKeys::key(QStringLiteral("space"));
    QCOMPARE(grid->item(1)->checkState(), Qt::Unchecked);
    QVERIFY(!add->isEnabled());
    PickerKeys::key(QStringLiteral("Return"));  // nothing ticked: nothing to add
    QVERIFY(added.isEmpty());
    PickerKeys::key(QStringLiteral("space"));
    const QString picked = grid->item(1)->data(Qt::UserRole + 1).toString();
    PickerKeys::key(QStringLiteral("Return"));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().id(), picked);
  }

  // The current row's outline lies round what the row shows, never over it: no pixel of a row's
  // picture, tick box or name changes when it becomes the current one, in the list and the grid.
  void theOutlineLeavesTheRowWhole_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("layout");
    for (const char* theme : {"modern", "highContrast"})
      for (const char* layout : {"List", "Grid"})
        QTest::addRow("%s, %s", theme, layout) << QString::fromLatin1(theme) << QString::fromLatin1(layout);
  }
  void theOutlineLeavesTheRowWhole() {
    QFETCH(QString, theme);
    QFETCH(QString, layout);
    ConversionFixture f;
    for (const char* name : {"alpha.png", "beta.png", "gamma.png"}) f.addShot(QString::fromLatin1(name));
    BatchCaptureHistoryPickerContext context;
    context.onAdd = [](const QList<CaptureHistoryItem>&) {};
    BatchCaptureHistoryPickerModel::Collaborators collaborators;
    collaborators.logManager = f.log.get();
    collaborators.webStore = [&f] { return &f.web; };
    collaborators.webCaptureNetworkEnabled = [] { return true; };
    collaborators.closePicker = [] {};
    ThemeTestRig rig(theme);
    auto* sheet = rig.add(new BatchCaptureHistoryPickerSheet(context, collaborators));
    rig.window->setAttribute(Qt::WA_DontShowOnScreen, false);
    rig.show({640, 520});
    QCursor::setPos(sheet->mapToGlobal(QPoint(-40, -40)));  // no row under the pointer
    PickerKeys::buttonTitled(*sheet, layout)->click();
    sheet->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet->window()));
    auto* view = sheet->findChild<QListWidget*>(layout == QLatin1String("List") ? QStringLiteral("batchPickerList")
                                                                                  : QStringLiteral("batchPickerGrid"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->count(), 3);
    view->clearSelection();
    const CurrentRowProbe::Covered c = CurrentRowProbe::coveredWhenCurrent(view, 0, [] { QTest::qWait(80); });
    QVERIFY2(c.marked > 0, "the current row does not show");
    QVERIFY2(c.changed == 0, qPrintable(CurrentRowProbe::describe(c)));
  }

  // Escape is Cancel wherever the keyboard is in the sheet: it closes the picker and adds nothing,
  // ticked rows included.
  void escapeCancels_data() {
    QTest::addColumn<QString>("from");
    QTest::newRow("the list") << QStringLiteral("batchPickerList");
    QTest::newRow("the search field") << QStringLiteral("search");
  }
  void escapeCancels() {
    QFETCH(QString, from);
    ConversionFixture f;
    for (const char* name : {"alpha.png", "beta.png"}) f.addShot(QString::fromLatin1(name));
    QList<CaptureHistoryItem> added;
    int closed = 0;
    BatchCaptureHistoryPickerContext context;
    context.onAdd = [&added](const QList<CaptureHistoryItem>& items) { added = items; };
    BatchCaptureHistoryPickerModel::Collaborators collaborators;
    collaborators.logManager = f.log.get();
    collaborators.webStore = [&f] { return &f.web; };
    collaborators.webCaptureNetworkEnabled = [] { return true; };
    collaborators.closePicker = [&closed] { ++closed; };
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* sheet = rig.add(new BatchCaptureHistoryPickerSheet(context, collaborators));
    rig.window->setAttribute(Qt::WA_DontShowOnScreen, false);
    rig.show({640, 520});
    sheet->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sheet->window()));
    auto* list = sheet->findChild<QListWidget*>(QStringLiteral("batchPickerList"));
    QVERIFY(list && list->isVisible());
    list->setFocus(Qt::TabFocusReason);
    PickerKeys::key(QStringLiteral("space"));
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    if (from == QLatin1String("search")) sheet->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    PickerKeys::key(QStringLiteral("Escape"));
    QCOMPARE(closed, 1);
    QVERIFY(added.isEmpty());
  }
};

QUILLORA_TEST_MAIN(BatchPickerKeyboardSessionTest)
#include "test_batch_picker_keyboard_session.moc"
