// Keyboard focus in a themed window: Tab follows the order a reader meets the controls in, not
// the order they were made, and the focused control shows a ring that reads at 3:1 on the
// window's and the card's surfaces in every theme and scheme.
#include "platform/testing/test_registry.h"

#include "fixtures/theme_test_rig.h"
#include "platform/testing/test_environment.h"
#include "ui/theme/quillora_ui_theme.h"
#include "ui/theme/theme_paint.h"
#include "ui/theme/views/reading_order_focus_chain.h"
#include "ui/theme/views/themed_focus_ring.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QtTest>

class KeyboardFocusSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    ThemedFocusRing::install();
    ReadingOrderFocusChain::install();
  }

  // A card whose body was made before its header, and a row whose trailing button was made
  // first and placed by hand: Tab still reads header, body row by row, then the trailing button.
  void tabFollowsTheReadingOrder() {
    ThemeTestRig rig(QStringLiteral("modern"));
    rig.window->setAttribute(Qt::WA_DontShowOnScreen, false);
    auto* trailing = new QPushButton(QStringLiteral("trailing"));
    auto* gridHolder = new QWidget;
    auto* grid = new QGridLayout(gridHolder);
    QPushButton* cells[4];
    for (int i : {3, 2, 1, 0}) cells[i] = new QPushButton(QStringLiteral("cell %1").arg(i));
    for (int i = 0; i < 4; ++i) grid->addWidget(cells[i], i / 2, i % 2);
    auto* header = new QPushButton(QStringLiteral("header"));
    rig.add(header);
    rig.add(gridHolder);
    auto* row = rig.add(new QWidget);
    row->setMinimumHeight(40);
    trailing->setParent(row);
    trailing->setGeometry(200, 5, 80, 30);
    rig.show({400, 300});
    rig.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));

    const QList<QWidget*> expected{header, cells[0], cells[1], cells[2], cells[3], trailing};
    QCOMPARE(ReadingOrderFocusChain::readingOrder(rig.window.get()), expected);
    header->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < expected.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QTRY_COMPARE(QApplication::focusWidget(), expected.at(i));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTRY_COMPARE(QApplication::focusWidget(), cells[3]);
    // The ring follows the keyboard's focus.
    QTRY_COMPARE(ThemedFocusRing::ringedWidget(), cells[3]);
  }

  void theRingReadsOnEverySurface_data() {
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("dark");
    for (QuilloraUITheme theme : QuilloraUIThemes::allCases())
      for (bool dark : {false, true})
        QTest::newRow(qPrintable(QuilloraUIThemes::rawValue(theme) + (dark ? QStringLiteral(" dark") : QString())))
            << int(theme) << dark;
  }
  void theRingReadsOnEverySurface() {
    QFETCH(int, theme);
    QFETCH(bool, dark);
    const ThemeContext ctx = ThemeContext::make(QuilloraUITheme(theme), dark ? ColorScheme::dark : ColorScheme::light);
    const QColor window = ThemePaint::composited(ctx.d.colors.windowBackground, dark ? Qt::black : Qt::white);
    const QColor card = ThemePaint::composited(ctx.d.colors.cardBackground, window);
    const QColor ring = ThemedFocusRing::ringColour(ctx);
    for (const QColor& surface : {window, card})
      QVERIFY2(ThemePaint::contrastRatio(ring, surface) >= 3.0,
               qPrintable(ring.name() + QStringLiteral(" on ") + surface.name()));
    QVERIFY(ThemePaint::contrastRatio(ring, ThemedFocusRing::innerLineColour(ctx)) >= 3.0);
  }
};

QUILLORA_TEST_MAIN(KeyboardFocusSessionTest)
#include "test_keyboard_focus_session.moc"
