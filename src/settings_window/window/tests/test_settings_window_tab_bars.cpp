#include "platform/testing/test_registry.h"
#include "settings_window/window/views/settings_window_in_window_tab_strip.h"
#include "settings_window/window/views/settings_window_title_bar_tab_bars.h"
#include "fixtures/settings_window_test_rig.h"
#include "ui/theme/theme_system_colors.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QTest>
#include <QtTest>

namespace {

// A themed window holding one tab bar bound to `selection`.
struct TabBarStage {
  SettingsWindowTestRig rig;
  SettingsTab selection = SettingsTab::screenshots;
  QWidget host;
  SettingsTabBinding binding{[this] { return selection; }, [this](SettingsTab tab) { selection = tab; }};

  explicit TabBarStage(QuilloraUITheme theme) {
    rig.settings->setUiTheme(theme);
    ThemedRoot::install(&host, *rig.settings);
    auto* row = new QHBoxLayout(&host);
    row->setContentsMargins(0, 0, 0, 0);
  }
  ThemeContext context() const { return ThemeEnvironment::context(&host); }
  template <class Bar>
  Bar* place(Bar* bar, QSize size) {
    host.layout()->addWidget(bar);
    host.resize(size);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) qWarning("the stage was not exposed");
    return bar;
  }
};

// Inside a tab button, clear of its title and its rounded corners.
QPoint fillProbe(const QRect& button) { return button.topLeft() + QPoint(8, 4); }

}  // namespace

class SettingsWindowTabBarsTest : public QObject {
  Q_OBJECT

 private slots:
  void stripSelectsThroughItsBinding() {
    TabBarStage stage(QuilloraUITheme::modern);
    auto* strip = stage.place(new SettingsWindowInWindowTabStrip(stage.binding), QSize(700, 51));
    QCOMPARE(strip->buttons().size(), 7);
    QTest::mouseClick(strip->button(SettingsTab::hotkeys), Qt::LeftButton);
    QCOMPARE(stage.selection, SettingsTab::hotkeys);
    QCOMPARE(strip->button(SettingsTab::saveLocation)->text(), QStringLiteral("Save"));
    QCOMPARE(strip->button(SettingsTab::saveLocation)->accessibleName(), QStringLiteral("Save Location"));
    QCOMPARE(strip->button(SettingsTab::hotkeys)->accessibleName(), QStringLiteral("Keyboard Shortcuts"));
    int checked = 0;
    for (QAbstractButton* button : strip->buttons()) checked += button->isChecked();
    QCOMPARE(checked, 1);
    QVERIFY(strip->button(SettingsTab::hotkeys)->isChecked());
    // Equal widths across the track, 12 in from each side.
    QCOMPARE(strip->button(SettingsTab::screenshots)->x(), 15);
    QVERIFY(qAbs(strip->button(SettingsTab::support)->geometry().right() - (700 - 15)) <= 2);
    QVERIFY(qAbs(strip->button(SettingsTab::recording)->width() - strip->button(SettingsTab::support)->width()) <= 1);
  }

  void stripRendersTheSelectedTabPerTheme() {
    for (QuilloraUITheme theme : {QuilloraUITheme::modern, QuilloraUITheme::terrace, QuilloraUITheme::highContrast}) {
      const QString name = QuilloraUIThemes::rawValue(theme);
      TabBarStage stage(theme);
      stage.selection = SettingsTab::hotkeys;
      auto* strip = stage.place(new SettingsWindowInWindowTabStrip(stage.binding), QSize(700, 51));
      const ThemeContext ctx = stage.context();
      const auto colors = SettingsWindowInWindowTabStripColors::of(ctx);
      const QImage image = renderedOver(stage.host, Qt::white);
      const QRect selected = strip->button(SettingsTab::hotkeys)->geometry();
      const QRect other = strip->button(SettingsTab::recording)->geometry();
      const QColor track = colourOver(colors.trackFill, Qt::white);
      const QRect text = selected.adjusted(10, 8, -10, -8);
      QVERIFY2(colourDistance(image.pixelColor(fillProbe(other)), track) <= 6, qPrintable(name));
      if (theme == QuilloraUITheme::highContrast) {
        QCOMPARE(colourDistance(image.pixelColor(fillProbe(selected)), track) <= 6, true);
        QVERIFY2(colourDistance(image.pixelColor(selected.center().x(), selected.bottom()), ctx.k.accent) <= 6, qPrintable(name));
        QVERIFY(areaHolds(image, text, ctx.k.textPrimary, 40));
        QVERIFY(colourDistance(image.pixelColor(350, 50), colourOver(ctx.k.borderSubtle, Qt::white)) <= 6);
      } else if (theme == QuilloraUITheme::terrace) {
        QVERIFY2(colourDistance(image.pixelColor(fillProbe(selected)), ctx.k.accent) <= 12, qPrintable(name));
        QVERIFY(areaHolds(image, text, Qt::white, 30));
        QVERIFY(!colors.selectedPillBorder);
      } else {
        const QColor underPill = colourOver(QColor(0, 0, 0, 15), track);
        QVERIFY2(colourDistance(image.pixelColor(fillProbe(selected)), colourOver(ctx.k.selectedFill, underPill)) <= 8,
                 qPrintable(name));
        QVERIFY2(colourDistance(image.pixelColor(selected.left(), selected.center().y()), ctx.k.accent) <= 30, qPrintable(name));
        QVERIFY(areaHolds(image, text, ctx.k.accent, 60));
      }
      // About marks none.
      stage.selection = SettingsTab::about;
      strip->selectionDidChange();
      const QImage none = renderedOver(stage.host, Qt::white);
      for (QAbstractButton* button : strip->buttons()) {
        QVERIFY(!button->isChecked());
        QVERIFY2(colourDistance(none.pixelColor(fillProbe(button->geometry())), track) <= 6, qPrintable(name));
      }
    }
  }

  void lightIconBar() {
    {
      TabBarStage stage(QuilloraUITheme::modern);
      stage.selection = SettingsTab::hotkeys;
      auto* bar = stage.place(new SettingsWindowLightTabIconBar(stage.binding), QSize(260, 30));
      QCOMPARE(bar->buttons().size(), 7);
      QCOMPARE(bar->layout()->contentsMargins(), QMargins());
      const ThemeContext ctx = stage.context();
      const QImage image = renderedOver(stage.host, Qt::white);
      const QRect selected = bar->button(SettingsTab::hotkeys)->geometry().translated(bar->pos());
      QVERIFY(colourDistance(image.pixelColor(selected.center().x(), selected.top() + 1), colourOver(ctx.k.selectedFill, Qt::white)) <= 8);
      QVERIFY(areaHolds(image, selected, ctx.k.accent, 40));
      const QRect other = bar->button(SettingsTab::recording)->geometry().translated(bar->pos());
      QVERIFY(!areaHolds(image, other, ctx.k.accent, 40));
      QTest::mouseClick(bar->button(SettingsTab::notifications), Qt::LeftButton);
      QCOMPARE(stage.selection, SettingsTab::notifications);
      QVERIFY(bar->button(SettingsTab::notifications)->isChecked());
      QCOMPARE(bar->button(SettingsTab::notifications)->accessibleName(), QStringLiteral("App Behavior"));
    }
    {
      TabBarStage stage(QuilloraUITheme::highContrast);
      stage.selection = SettingsTab::hotkeys;
      auto* bar = stage.place(new SettingsWindowLightTabIconBar(stage.binding), QSize(260, 34));
      bar->layout()->activate();
      QCOMPARE(bar->layout()->contentsMargins(), QMargins(4, 2, 4, 2));
      const ThemeContext ctx = stage.context();
      const QImage image = renderedOver(stage.host, Qt::white);
      QVERIFY(colourDistance(image.pixelColor(bar->x() + 2, bar->y() + bar->height() / 2), ctx.k.surface1) <= 6);
      const QRect selected = bar->button(SettingsTab::hotkeys)->geometry().translated(bar->pos());
      QVERIFY(colourDistance(image.pixelColor(selected.center().x(), selected.bottom()), ctx.k.accent) <= 6);
      QVERIFY(colourDistance(image.pixelColor(selected.left(), selected.bottom()), ctx.k.accent) > 30);
      QVERIFY(areaHolds(image, selected.adjusted(0, 0, 0, -3), ctx.k.iconHover, 40));
    }
  }

  void displayModesPerTabBarStyle_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("mode");
    QTest::newRow("standard") << int(QuilloraSettingsWindowTabBarStyle::standard) << int(Qt::ToolButtonTextBesideIcon);
    QTest::newRow("glassy") << int(QuilloraSettingsWindowTabBarStyle::glassy) << int(Qt::ToolButtonTextBesideIcon);
    QTest::newRow("balanced") << int(QuilloraSettingsWindowTabBarStyle::balanced) << int(Qt::ToolButtonTextOnly);
    QTest::newRow("light") << int(QuilloraSettingsWindowTabBarStyle::light) << int(Qt::ToolButtonIconOnly);
    QTest::newRow("underline") << int(QuilloraSettingsWindowTabBarStyle::underline) << int(Qt::ToolButtonIconOnly);
  }
  void displayModesPerTabBarStyle() {
    QFETCH(int, style);
    QFETCH(int, mode);
    TestScheduler scheduler;
    QWidget window;
    auto* toolbar = new SettingsWindowTitleBarToolbar(&window);
    SettingsTab selection = SettingsTab::screenshots;
    SettingsTabBinding binding{[&] { return selection; }, [&](SettingsTab tab) { selection = tab; }};
    const auto tabBarStyle = QuilloraSettingsWindowTabBarStyle(style);
    SettingsWindowTitleBarToolbarModifier::apply(*toolbar, tabBarStyle, binding, {}, scheduler);
    QCOMPARE(bool(toolbar->item()), tabBarStyle == QuilloraSettingsWindowTabBarStyle::balanced ||
                                        tabBarStyle == QuilloraSettingsWindowTabBarStyle::light);
    // A call made while one runs for the same window does nothing.
    int nested = 0;
    connect(toolbar, &SettingsWindowTitleBarToolbar::toolButtonStyleChanged, this, [&] {
      ++nested;
      applySettingsWindowToolbarDisplayMode(&window, tabBarStyle == QuilloraSettingsWindowTabBarStyle::balanced
                                                         ? QuilloraSettingsWindowTabBarStyle::light
                                                         : QuilloraSettingsWindowTabBarStyle::balanced);
    });
    applySettingsWindowToolbarDisplayMode(&window, tabBarStyle);
    QCOMPARE(int(toolbar->toolButtonStyle()), mode);
    QVERIFY(!toolbar->allowsUserCustomization());
    QVERIFY(nested <= 1);
    for (QToolButton* button : toolbar->findChildren<QToolButton*>()) QCOMPARE(int(button->toolButtonStyle()), mode);
    // A window without a (visible) toolbar gets nothing, and the call still returns.
    toolbar->hide();
    applySettingsWindowToolbarDisplayMode(&window, QuilloraSettingsWindowTabBarStyle::balanced);
    QCOMPARE(int(toolbar->toolButtonStyle()), mode);
    QWidget bare;
    applySettingsWindowToolbarDisplayMode(&bare, tabBarStyle);
  }
};

QUILLORA_TEST_MAIN(SettingsWindowTabBarsTest)
#include "test_settings_window_tab_bars.moc"
