#include "platform/testing/test_registry.h"

#include "markup/views/annotation_tool_shortcut_monitor.h"
#include "markup/views/annotation_toolbar.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/themed_slider.h"

#include <QAbstractButton>

#include <QLineEdit>
#include <QTest>

class TestAnnotationToolbar : public QObject {
  Q_OBJECT

 private slots:
  void sizeSliderFitsTheTool_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<double>("step");
    QTest::newRow("text") << int(AnnotationTool::text) << 0 << false << 12.0 << 120.0 << 1.0;
    QTest::newRow("editing text with arrow") << int(AnnotationTool::arrow) << 0 << true << 12.0 << 120.0 << 1.0;
    QTest::newRow("blur") << int(AnnotationTool::pixelate) << int(RedactionMode::blur) << false << 4.0 << 48.0 << 2.0;
    QTest::newRow("counter") << int(AnnotationTool::counter) << 0 << false << 12.0 << 40.0 << 1.0;
    QTest::newRow("highlighter") << int(AnnotationTool::highlighter) << 0 << false << 10.0 << 100.0 << 2.0;
    QTest::newRow("rectangle") << int(AnnotationTool::rectangle) << 0 << false << 1.0 << 40.0 << 1.0;
  }
  void sizeSliderFitsTheTool() {
    QFETCH(int, tool);
    QFETCH(int, mode);
    QFETCH(bool, editing);
    AnnotationToolbarState state;
    state.currentTool = AnnotationTool(tool);
    state.redactionMode = RedactionMode(mode);
    state.isEditingText = editing;
    const auto range = AnnotationToolbar::sizeRange(state);
    QVERIFY(range);
    QTEST(range->lower, "lower");
    QTEST(range->upper, "upper");
    QTEST(range->step, "step");
  }

  // The chosen segment's label reads on its tinted fill, 4.5:1 at least, whatever the accent and
  // the bar: a mid blue accent on the high-contrast theme's black bar, a light one on a light bar.
  void theChosenSegmentsLabelReads_data() {
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QColor>("bar");
    QTest::addColumn<QColor>("text");
    QTest::newRow("blue on black") << QColor(0, 90, 200) << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("light blue on a light bar") << QColor(90, 170, 255) << QColor(246, 246, 246) << QColor(20, 20, 20);
  }
  void theChosenSegmentsLabelReads() {
    QFETCH(QColor, accent);
    QFETCH(QColor, bar);
    QFETCH(QColor, text);
    AnnotationToolbar toolbar(accent);
    QPalette palette = toolbar.palette();
    palette.setColor(QPalette::Window, bar);
    palette.setColor(QPalette::WindowText, text);
    toolbar.setPalette(palette);
    AnnotationToolbarState state;
    state.currentTool = AnnotationTool::pixelate;
    state.redactionMode = RedactionMode::blur;
    toolbar.setState(state);
    QAbstractButton* chosen = nullptr;
    for (auto* button : toolbar.optionsGroup()->findChildren<QAbstractButton*>())
      if (button->text() == QStringLiteral("Blur")) chosen = button;
    QVERIFY(chosen && chosen->isChecked());
    QImage shot(chosen->size(), QImage::Format_ARGB32);
    shot.fill(bar);
    chosen->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor fill = shot.pixelColor(4, shot.height() / 2);
    double best = 1;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 6; x < shot.width() - 6; ++x)
        best = std::max(best, ThemePaint::contrastRatio(shot.pixelColor(x, y), fill));
    QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1 on %2").arg(best).arg(fill.name())));
  }

  void optionsFollowTheTool() {
    AnnotationToolbar toolbar(Qt::blue);
    AnnotationToolbarState state;
    state.currentTool = AnnotationTool::pixelate;
    state.redactionMode = RedactionMode::solid;
    toolbar.setState(state);
    QVERIFY(!toolbar.sizeSlider());  // solid has no block size
    QVERIFY(toolbar.optionsGroup()->findChild<QWidget*>(QStringLiteral("redactionModePicker")));
    QVERIFY(toolbar.optionsGroup()->findChild<QWidget*>(QStringLiteral("fillSwitch")));
    state.redactionMode = RedactionMode::blur;
    state.lineWidth = 7.9;
    toolbar.setState(state);
    QVERIFY(toolbar.sizeSlider());
    QCOMPARE(toolbar.sizeSlider()->toolTip(), QStringLiteral("Block Size: 7"));

    state.currentTool = AnnotationTool::arrow;
    toolbar.setState(state);
    QVERIFY(toolbar.optionsGroup()->findChild<QWidget*>(QStringLiteral("strokePatternPicker")));
    QVERIFY(!toolbar.optionsGroup()->findChild<QWidget*>(QStringLiteral("fillSwitch")));
    QVERIFY(toolbar.textOptionsRow()->isHidden());
    state.currentTool = AnnotationTool::text;
    toolbar.setState(state);
    QVERIFY(!toolbar.textOptionsRow()->isHidden());
    QCOMPARE(toolbar.toolButton(AnnotationTool::arrow)->toolTip(), QStringLiteral("Arrow (A)"));
  }

  void actionsFollowTheHost() {
    AnnotationToolbar toolbar(Qt::blue);
    AnnotationToolbarState state;
    state.canSaveInPlace = false;
    state.hasSaveCopy = false;
    toolbar.setState(state);
    QVERIFY(toolbar.actionButton(QStringLiteral("xmark")));
    QCOMPARE(toolbar.actionButton(QStringLiteral("doc.on.doc"))->toolTip(),
             QStringLiteral("Copy Image and Close (Ctrl+C · Enter · Ctrl+Shift+C)"));
    QVERIFY(!toolbar.actionButton(QStringLiteral("square.and.arrow.down")));
    QVERIFY(!toolbar.actionButton(QStringLiteral("square.and.arrow.down.on.square")));
    state.canSaveInPlace = true;
    state.hasSaveCopy = true;
    toolbar.setState(state);
    int saved = 0;
    toolbar.onSave = [&] { ++saved; };
    QVERIFY(toolbar.actionButton(QStringLiteral("square.and.arrow.down.on.square")));
    toolbar.actionButton(QStringLiteral("square.and.arrow.down"))->click();
    QCOMPARE(saved, 1);
  }

  void editsGoBackThroughTheOwner() {
    AnnotationToolbar toolbar(Qt::blue);
    AnnotationToolbarState seen;
    int changes = 0;
    toolbar.onStateChanged = [&](const AnnotationToolbarState& s) {
      seen = s;
      ++changes;
    };
    toolbar.toolButton(AnnotationTool::counter)->click();
    QCOMPARE(seen.currentTool, AnnotationTool::counter);
    toolbar.toolButton(AnnotationTool::counter)->click();  // the chosen tool stays chosen
    QCOMPARE(changes, 1);
    QVERIFY(toolbar.toolButton(AnnotationTool::counter)->isChecked());
  }

  void lettersPickToolsOnlyInTheEditorsWindowAndOutsideFields() {
    QWidget editor;
    QWidget canvas(&editor);
    QLineEdit field(&editor);
    QWidget otherWindow;
    AnnotationTool tool = AnnotationTool::arrow;
    AnnotationToolShortcutMonitor monitor(&editor, [&] { return tool; }, [&](AnnotationTool t) { tool = t; });

    QTest::keyClick(&canvas, Qt::Key_O, Qt::ShiftModifier);
    QCOMPARE(tool, AnnotationTool::ellipse);
    QTest::keyClick(&canvas, Qt::Key_B);
    QCOMPARE(tool, AnnotationTool::pixelate);
    QTest::keyClick(&canvas, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(tool, AnnotationTool::pixelate);
    QTest::keyClick(&otherWindow, Qt::Key_T);
    QCOMPARE(tool, AnnotationTool::pixelate);
    QTest::keyClick(&field, Qt::Key_A);
    QCOMPARE(tool, AnnotationTool::pixelate);
    QCOMPARE(field.text(), QStringLiteral("a"));
    monitor.setEnabled(false);
    QTest::keyClick(&canvas, Qt::Key_C);
    QCOMPARE(tool, AnnotationTool::pixelate);
  }
};

QUILLORA_TEST_MAIN(TestAnnotationToolbar)
#include "test_annotation_toolbar.moc"
