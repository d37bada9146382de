// The picker sheet as the user drives it: the empty text, ticking a row, Add.
#include "platform/testing/test_registry.h"

#include "tools/conversion/tests/conversion_test_support.h"
#include "tools/conversion/views/batch_capture_history_picker_sheet.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"
#include "ui/theme/theme_paint.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

QPushButton* buttonTitled(QWidget& sheet, const QString& title) {
  for (QPushButton* button : sheet.findChildren<QPushButton*>())
    if (button->text() == title) return button;
  return nullptr;
}

}  // namespace

class TestBatchCaptureHistoryPickerSheet : public QObject {
  Q_OBJECT

 private slots:
  void tickingARowAndAddingHandsItOver() {
    ConversionFixture f;
    f.addShot(QStringLiteral("alpha.png"));
    f.addShot(QStringLiteral("beta.png"));
    QList<CaptureHistoryItem> added;
    int closes = 0;
    BatchCaptureHistoryPickerContext context;
    context.onAdd = [&added](const QList<CaptureHistoryItem>& items) { added = items; };
    BatchCaptureHistoryPickerModel::Collaborators collaborators;
    collaborators.logManager = f.log.get();
    collaborators.webStore = [&f] { return &f.web; };
    collaborators.webCaptureNetworkEnabled = [] { return true; };
    collaborators.closePicker = [&closes] { ++closes; };
    BatchCaptureHistoryPickerSheet sheet(context, collaborators);
    sheet.show();

    auto* list = sheet.findChild<QListWidget*>(QStringLiteral("batchPickerList"));
    QCOMPARE(list->count(), 2);
    QPushButton* add = buttonTitled(sheet, QStringLiteral("Add"));
    QVERIFY(!add->isEnabled());
    list->item(1)->setCheckState(Qt::Checked);
    QVERIFY(add->isEnabled());
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);  // kept across the redraw
    const QString picked = list->item(1)->data(Qt::UserRole + 1).toString();
    add->click();
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().id(), picked);
    QCOMPARE(closes, 1);

    // Everything already queued: the sheet says so.
    BatchCaptureHistoryPickerContext full;
    for (const LogManager::LogEvent& event : f.log->events()) full.alreadyQueuedIDs.insert(CaptureHistoryItem(event).id());
    BatchCaptureHistoryPickerSheet empty(full, collaborators);
    bool saysSo = false;
    for (QLabel* label : empty.findChildren<QLabel*>())
      saysSo |= label->text() == QStringLiteral("No convertible images available (or all are already queued).");
    QVERIFY(saysSo);
    QVERIFY(!buttonTitled(empty, QStringLiteral("Add"))->isEnabled());
    QVERIFY(!buttonTitled(empty, QStringLiteral("Select All"))->isEnabled());
  }

  // The rows' text (kind, file name, date) reads on the list in every theme: 4.5:1 at least, 7:1
  // under High Contrast.
  void theRowsReadInEveryTheme_data() {
    QTest::addColumn<QString>("theme");
    for (const char* theme : {"modern", "classic", "folio", "terrace", "performance", "essential", "highContrast"})
      QTest::newRow(theme) << QString::fromLatin1(theme);
  }
  void theRowsReadInEveryTheme() {
    QFETCH(QString, theme);
    ConversionFixture f;
    f.addShot(QStringLiteral("alpha.png"));
    ThemeTestRig rig(theme);
    BatchCaptureHistoryPickerContext context;
    BatchCaptureHistoryPickerModel::Collaborators collaborators;
    collaborators.logManager = f.log.get();
    collaborators.webStore = [&f] { return &f.web; };
    collaborators.webCaptureNetworkEnabled = [] { return true; };
    collaborators.closePicker = [] {};
    auto* sheet = rig.add(new BatchCaptureHistoryPickerSheet(context, collaborators));
    rig.show({600, 500});
    auto* list = sheet->findChild<QListWidget*>(QStringLiteral("batchPickerList"));
    QVERIFY(list && list->count() == 1);
    const QColor base = list->palette().color(QPalette::Base);
    const QBrush brush = list->item(0)->foreground();
    const QColor text = brush.style() == Qt::NoBrush ? list->palette().color(QPalette::Text) : brush.color();
    const double needed = theme == QLatin1String("highContrast") ? 7 : 4.5;
    const double contrast = ThemePaint::contrastRatio(text, base);
    QVERIFY2(contrast >= needed, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(text.name(), base.name()).arg(contrast, 0, 'f', 2)));
  }
};

QUILLORA_TEST_MAIN(TestBatchCaptureHistoryPickerSheet)
#include "test_batch_capture_history_picker_sheet.moc"
