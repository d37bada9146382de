// The capture history picker's grid used from the keyboard alone: the arrows move a current tile
// that shows, Space ticks and unticks it, Return adds what is ticked as the sheet's default does.
#include "platform/testing/test_registry.h"

#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "tools/conversion/views/batch_capture_history_picker_sheet.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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
    PickerKeys::key(QStringLiteral("Right"));
    QCOMPARE(grid->currentRow(), 1);
    const QRect tile = grid->visualItemRect(grid->currentItem());
    const QImage current = grid->viewport()->grab().toImage();
    sheet->findChild<QLineEdit*>()->setFocus(Qt::TabFocusReason);
    QTest::qWait(60);
    const QImage away = grid->viewport()->grab().toImage();
    if (const QString dir = qEnvironmentVariable("QUILLORA_FOCUS_GRABS"); !dir.isEmpty())
      current.save(dir + QStringLiteral("/picker-grid-current.png"));
    int changed = 0;
    for (int y = tile.top(); y <= tile.bottom(); ++y)
      for (int x = tile.left() - 5; x <= tile.left(); ++x) changed += current.pixel(x, y) != away.pixel(x, y);
    QVERIFY2(changed >= tile.height() / 2, "the current tile does not show");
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

};

QUILLORA_TEST_MAIN(BatchPickerKeyboardSessionTest)
#include "test_batch_picker_keyboard_session.moc"
