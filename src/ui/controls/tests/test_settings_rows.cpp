#include "platform/testing/test_registry.h"

#include "platform/testing/recording_alert_presenter.h"
#include "ui/controls/views/settings_row_divider.h"
#include "ui/controls/views/settings_sheet_opener_row.h"
#include "ui/controls/views/settings_text.h"
#include "ui/controls/views/settings_toggle_row.h"
#include "ui/controls/views/toggle_row.h"
#include "ui/theme/tests/fixtures/theme_test_rig.h"
#include "ui/theme/theme_system_colors.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QtTest>

namespace {

// A Bool held by the test with a count of the writes through its binding.
struct CountedBool {
  bool value = false;
  int writes = 0;
  BoolBinding binding() {
    return {[this] { return value; }, [this](bool v) {
              value = v;
              ++writes;
            }};
  }
};

}  // namespace

class SettingsRowsTest : public QObject {
  Q_OBJECT

 private slots:
  // The blurb stands beside the title line when the row holds both at their ideal widths (never
  // wider than 340), under it otherwise, and moves back as the row widens again.
  void toggleRowStacksBelowItsIdealWidth() {
    ThemeTestRig rig(QStringLiteral("modern"));
    CountedBool on;
    const QString blurb = QStringLiteral("Plays a short sound whenever a screenshot is saved, so you know it worked "
                                         "without looking at the screen.");
    auto* row = rig.add(new SettingsToggleRow(QStringLiteral("Capture sound"), blurb, on.binding()));
    rig.show(QSize(1000, 300));
    const int ideal = row->sideBySideIdealWidth();
    // The rig's window keeps 20 on either side of the row.
    const auto widthRow = [&](int width) { rig.window->resize(width + 40, 300); };
    widthRow(ideal);
    QTRY_COMPARE(row->width(), ideal);
    QTRY_VERIFY(row->isSideBySide());
    QVERIFY(row->blurbText()->width() <= SettingsToggleRow::kBlurbMaxWidth);
    QVERIFY(row->blurbText()->geometry().left() > row->toggle()->geometry().left());
    widthRow(ideal - 1);
    QTRY_VERIFY(!row->isSideBySide());
    QCoreApplication::processEvents();
    QVERIFY(row->blurbText()->geometry().top() >= row->toggle()->parentWidget()->geometry().bottom());
    widthRow(ideal + 200);
    QTRY_VERIFY(row->isSideBySide());
    QVERIFY(row->blurbText()->width() <= SettingsToggleRow::kBlurbMaxWidth);
  }

  // The switch carries the title and the blurb for assistive technologies and writes the binding
  // once per flip, nowhere else.
  void toggleRowWritesOncePerFlip() {
    ThemeTestRig rig(QStringLiteral("modern"));
    CountedBool on;
    auto* row = rig.add(new SettingsToggleRow(QStringLiteral("Sound"), QStringLiteral("Plays a sound."), on.binding()));
    rig.show();
    QCOMPARE(row->toggle()->accessibleName(), QStringLiteral("Sound"));
    QCOMPARE(row->toggle()->accessibleDescription(), QStringLiteral("Plays a sound."));
    row->toggle()->click();
    QCOMPARE(on.writes, 1);
    QVERIFY(on.value);
    on.value = false;  // changed elsewhere
    row->reload();
    QVERIFY(!row->toggle()->isChecked());
    QCOMPARE(on.writes, 1);
  }

  // A click anywhere on the opener's card runs the action once; a long subtitle wraps and the
  // chevron stays at the trailing edge.
  void openerRowRunsItsActionOnceForAnyClick() {
    ThemeTestRig rig(QStringLiteral("modern"));
    int runs = 0;
    const QString subtitle = QStringLiteral("Opens the launcher with every Settings tab and card you can jump to. Always "
                                            "available, from anywhere in the application, with or without a window.");
    auto* row = rig.add(new SettingsSheetOpenerRow(QStringLiteral("Open Settings Sections…"), subtitle,
                                                   QStringLiteral("list.bullet.rectangle"), Qt::magenta, [&] { ++runs; }));
    rig.show(QSize(360, 300));
    QCoreApplication::processEvents();
    const QRect r = row->rect();
    const QList<QPoint> points{r.center(), QPoint(4, 4), QPoint(r.right() - 4, r.bottom() - 4),
                               row->chevron()->geometry().center(), row->subtitleText()->geometry().center()};
    for (const QPoint& point : points) QTest::mouseClick(row, Qt::LeftButton, {}, point);
    QCOMPARE(runs, points.size());
    QVERIFY(row->subtitleText()->height() > QFontMetrics(row->subtitleText()->font()).height() * 1.5);
    QVERIFY(row->chevron()->geometry().right() >= r.right() - 12 - 1);
  }

  void dividerStartsTwelveIn() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* divider = rig.add(new SettingsRowDivider);
    rig.show(QSize(300, 100));
    const QImage image = divider->grab().toImage();
    const QColor window = ThemeEnvironment::context(divider).d.colors.windowBackground;
    QCOMPARE_COLOUR(image.pixelColor(11, 0), window, 1);
    QVERIFY(colourDistance(image.pixelColor(12, 0), window) > 2);
    QVERIFY(colourDistance(image.pixelColor(divider->width() - 1, 0), window) > 2);
  }

  // Off asks first and only "Disable" turns it off; on needs no question; disabled, nothing reacts.
  void quitProtectionConfirmsTurningOff() {
    ThemeTestRig rig(QStringLiteral("modern"));
    CountedBool protectedSetting{true, 0};
    RecordingAlertPresenter alerts(0);  // "Cancel"
    auto* row = rig.add(new QuitProtectionToggleRow(QStringLiteral("Quit protection"), QStringLiteral("Blocks quitting"),
                                                    QStringLiteral("lock.shield"), protectedSetting.binding(),
                                                    QStringLiteral("Quitting <now> loses the recording."), false));
    rig.show();
    row->toggle()->click();
    QCOMPARE(alerts.alerts.size(), 1);
    const AlertRequest& ask = alerts.alerts.first();
    QCOMPARE(ask.title, QStringLiteral("Disable Quit Protection?"));
    QCOMPARE(ask.message, QStringLiteral("Quitting <now> loses the recording."));
    QCOMPARE(ask.buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Disable")}));
    QCOMPARE(ask.resolvedCancelButton(), 0);
    QCOMPARE(ask.resolvedDefaultButton(), 0);
    QVERIFY(protectedSetting.value);
    QCOMPARE(protectedSetting.writes, 0);
    QVERIFY(row->toggle()->isChecked());
    QVERIFY(!row->isShowingWarning());

    alerts.setAnswer(1);  // "Disable"
    row->toggle()->click();
    QVERIFY(!protectedSetting.value);
    QVERIFY(!row->toggle()->isChecked());

    row->toggle()->click();  // on again: no question
    QCOMPARE(alerts.alerts.size(), 2);
    QVERIFY(protectedSetting.value);

    row->setDisabled(true);
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    QCOMPARE(alerts.alerts.size(), 2);
    QVERIFY(protectedSetting.value);
  }

  // The row symbol by the theme's settings-icon mode, always in a frame 20 wide.
  void rowSymbolFollowsIconMode_data() {
    QTest::addColumn<QString>("theme");
    QTest::addColumn<double>("pointSize");
    QTest::newRow("essential") << "essential" << 14.0;
    QTest::newRow("performance") << "performance" << 15.0;
    QTest::newRow("decorated: the surrounding font") << "modern" << -1.0;
  }
  void rowSymbolFollowsIconMode() {
    QFETCH(QString, theme);
    QFETCH(double, pointSize);
    ThemeTestRig rig(theme);
    CountedBool on;
    auto* toggle = rig.add(new ToggleRow(QStringLiteral("Sound"), QStringLiteral("Plays"), QStringLiteral("speaker"), on.binding()));
    auto* feature = rig.add(new FeatureRow(QStringLiteral("star"), QStringLiteral("Fast"), QStringLiteral("Quick")));
    rig.show();
    for (SettingsSymbol* symbol : {toggle->symbol(), feature->symbol()}) {
      QCOMPARE(symbol->look().pointSize, pointSize > 0 ? pointSize : double(QFontInfo(symbol->font()).pixelSize()));
      QCOMPARE(symbol->look().color, ThemeSystemColors::secondary(ThemeEnvironment::colorScheme(symbol)));
      QCOMPARE(symbol->width(), 20);
    }
    QCOMPARE(toggle->titleText()->mapTo(rig.window.get(), QPoint()).x(),
             feature->titleText()->mapTo(rig.window.get(), QPoint()).x());
  }

  // The picker row draws only its symbol and the caller's content; the title names the content.
  void pickerRowShowsOnlySymbolAndContent() {
    ThemeTestRig rig(QStringLiteral("modern"));
    auto* content = new QLabel(QStringLiteral("Picker"));
    auto* row = rig.add(new SettingsPickerRow(QStringLiteral("paintpalette"), QStringLiteral("Accent colour"), content));
    rig.show();
    QCOMPARE(row->contentColumn()->accessibleName(), QStringLiteral("Accent colour"));
    QVERIFY(content->isVisible());
    for (QLabel* label : row->findChildren<QLabel*>()) QVERIFY(label->text() != QStringLiteral("Accent colour"));
    QCOMPARE(row->symbol()->width(), 20);
  }
};

QUILLORA_TEST_MAIN(SettingsRowsTest)
#include "test_settings_rows.moc"
