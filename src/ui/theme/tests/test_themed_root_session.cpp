#include "platform/testing/test_registry.h"

#include "platform/testing/test_environment.h"
#include "fixtures/theme_test_rig.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_toggle.h"

#include <QMenu>
#include <QScreen>
#include <QtTest>

namespace {

class PaintCounter final : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// What the X server shows at the window's centre.
QColor screenColourAtCentre(QWidget* window) {
  const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

}  // namespace

class ThemedRootSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void highContrastIsDarkOnALightDesktopAndSwitchesAtOnce() {
    QCOMPARE(ThemeSystemColors::systemScheme(), ColorScheme::light);
    ThemeTestRig rig(QStringLiteral("highContrast"));
    rig.window->setAttribute(Qt::WA_DontShowOnScreen, false);
    auto* toggle = rig.add(new ThemedToggle(QStringLiteral("Sound")));
    toggle->setChecked(true);
    rig.window->layout()->addItem(new QSpacerItem(10, 200, QSizePolicy::Minimum, QSizePolicy::Expanding));
    rig.show(QSize(360, 300));
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QTRY_COMPARE(screenColourAtCentre(rig.window.get()), QColor("#0B0D0F"));

    PaintCounter paints;
    rig.window->installEventFilter(&paints);
    rig.setTheme(QStringLiteral("modern"));
    const QColor modern = ThemeEnvironment::context(rig.window.get()).d.colors.windowBackground;
    QVERIFY(modern != QColor("#0B0D0F"));
    // No animation: the toggle stands where it was, and the first frame shows the new theme.
    QCOMPARE(toggle->thumbPosition(), 1.0);
    QTRY_VERIFY(paints.count >= 1);
    QCOMPARE(screenColourAtCentre(rig.window.get()), modern);
  }

  void colourVisionChangesRepaintOptionButtons() {
    ThemeTestRig rig(QStringLiteral("highContrast"));
    rig.window->setAttribute(Qt::WA_DontShowOnScreen, false);
    auto* option = rig.add(new SelectableOptionButton(QStringLiteral("MP4")));
    option->setSelected(true);
    rig.show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    QTest::qWait(50);
    PaintCounter paints;
    option->installEventFilter(&paints);
    rig.settings->setBlueYellowColorPreference(QStringLiteral("orange"));
    QTRY_VERIFY(paints.count >= 1);
  }

  void everyWindowGetsARootButMenusDoNot() {
    ThemeTestRig rig(QStringLiteral("folio"));
    ThemedRoot::installOnEveryWindow(*rig.settings);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(ThemedRoot::of(&window));
    QCOMPARE(ThemedRoot::of(&window)->theme(), QuilloraUITheme::folio);
    QCOMPARE(window.palette().color(QPalette::Window), folioPaperColor(ColorScheme::light));
    QMenu menu;
    menu.addAction(QStringLiteral("Capture"));
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QVERIFY(!ThemedRoot::of(&menu));
    menu.close();
  }
};

QUILLORA_TEST_MAIN(ThemedRootSessionTest)
#include "test_themed_root_session.moc"
