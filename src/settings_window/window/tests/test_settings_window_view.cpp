#include "platform/testing/test_registry.h"
#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/unpublished_settings.h"
#include "settings_window/window/settings_window_view.h"
#include "settings_window/window/views/settings_window_in_window_tab_strip.h"
#include "settings_window/window/views/settings_window_title_bar_tab_bars.h"
#include "fixtures/settings_window_test_rig.h"
#include "ui/theme/qv_semantic_color_palette.h"
#include "ui/theme/theme_context.h"
#include "ui/theme/views/themed_root.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QtTest>

namespace {

QString shownPageName(SettingsWindowView& view) {
  auto* pages = view.tabContainer()->findChild<QStackedWidget*>(QStringLiteral("settingsTabPages"));
  return pages && pages->currentWidget() ? pages->currentWidget()->objectName() : QString();
}

void selectByNotice(SettingsWindowTestRig& rig, const QVariantMap& userInfo) {
  rig.center.post(QStringLiteral("QuilloraSelectSettingsTab"), QVariant(), userInfo);
}

}  // namespace

class SettingsWindowViewTest : public QObject {
  Q_OBJECT

 private slots:
  void openingOnATabStoresAndAnnouncesNothing() {
    SettingsWindowTestRig rig;
    SettingsWindowView view(SettingsTab::about, *rig.settings, rig.center);
    QCOMPARE(view.selectedTab(), SettingsTab::support);
    QCOMPARE(view.presentedTab(), SettingsTab::support);
    QCOMPARE(shownPageName(view), QStringLiteral("support"));
    QCOMPARE(view.nativeTabBar()->count(), 7);
    QCOMPARE(view.nativeTabBar()->currentIndex(), 6);
    rig.scheduler.advance(1000);
    QCOMPARE(rig.tabChangedPosts, 0);
    QVERIFY(!rig.defaults->hasStoredValue("LastSettingsTabRawValue"));
  }

  // The tab symbols are drawn in the text colour of the theme the window has now: after a live
  // switch to high contrast they do not stay in the colour of the theme the window opened with.
  void tabSymbolsFollowALiveThemeSwitch() {
    SettingsWindowTestRig rig;
    rig.settings->setUiTheme(QuilloraUITheme::modern);
    QWidget window;
    auto* view = new SettingsWindowView(SettingsTab::recording, *rig.settings, rig.center, &window);
    ThemedRoot::install(&window, *rig.settings);
    window.resize(900, 700);
    const auto symbolColour = [&] {
      const QImage image = view->nativeTabBar()->tabIcon(0).pixmap(QSize(32, 32)).toImage();
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (image.pixelColor(x, y).alpha() == 255) return image.pixelColor(x, y);
      return QColor();
    };
    for (const QuilloraUITheme theme : {QuilloraUITheme::highContrast, QuilloraUITheme::modern}) {
      rig.settings->setUiTheme(theme);
      QCoreApplication::processEvents();
      const QColor expected = ThemeEnvironment::context(view).d.colors.primaryText;
      QCOMPARE(symbolColour().rgb(), expected.rgb());
    }
  }

  void selectNotice_data() {
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<int>("expected");  // -1: nothing changes
    QTest::newRow("about") << QVariantMap{{"settingsTabRawValue", "about"}} << int(SettingsTab::support);
    QTest::newRow("hotkeys") << QVariantMap{{"settingsTabRawValue", "hotkeys"}} << int(SettingsTab::hotkeys);
    QTest::newRow("capitalised") << QVariantMap{{"settingsTabRawValue", "Recording"}} << -1;
    QTest::newRow("snake case") << QVariantMap{{"settingsTabRawValue", "save_location"}} << -1;
    QTest::newRow("a number") << QVariantMap{{"settingsTabRawValue", 3}} << -1;
    QTest::newRow("no user info") << QVariantMap{} << -1;
  }
  void selectNotice() {
    QFETCH(QVariantMap, userInfo);
    QFETCH(int, expected);
    SettingsWindowTestRig rig;
    SettingsWindowView view(SettingsTab::recording, *rig.settings, rig.center);
    selectByNotice(rig, userInfo);
    rig.scheduler.advance(500);
    if (expected < 0) {
      QCOMPARE(view.selectedTab(), SettingsTab::recording);
      QVERIFY(!rig.defaults->hasStoredValue("LastSettingsTabRawValue"));
      QCOMPARE(rig.tabChangedPosts, 0);
      return;
    }
    const auto tab = SettingsTab(expected);
    QCOMPARE(view.selectedTab(), tab);
    QCOMPARE(view.presentedTab(), tab);
    QCOMPARE(shownPageName(view), settingsTabRawValue(tab));
    QCOMPARE(view.nativeTabBar()->currentIndex(), expected);
    QCOMPARE(rig.storedLastTab(), settingsTabRawValue(tab));
    QCOMPARE(rig.tabChangedPosts, 1);
  }

  // A burst of clicks is announced once, 0.1 s after the last; each click is remembered at once.
  void aBurstOfTabChangesIsAnnouncedOnce() {
    SettingsWindowTestRig rig;
    SettingsWindowView view(SettingsTab::screenshots, *rig.settings, rig.center);
    QTabBar* bar = view.nativeTabBar();
    for (int index : {1, 2, 3, 4}) {
      bar->setCurrentIndex(index);  // as a click does
      QCOMPARE(rig.storedLastTab(), settingsTabRawValue(SettingsTab(index)));
      rig.scheduler.advance(80);
      QCOMPARE(rig.tabChangedPosts, 0);
    }
    rig.scheduler.advance(19);
    QCOMPARE(rig.tabChangedPosts, 0);
    rig.scheduler.advance(1);
    QCOMPARE(rig.tabChangedPosts, 1);
    rig.scheduler.advance(1000);
    QCOMPARE(rig.tabChangedPosts, 1);
    QCOMPARE(view.presentedTab(), SettingsTab::appearance);
  }

  // Every tab-bar style rebuilds the container and keeps the tab; nothing is stored or announced.
  void theTabSurvivesEveryTabBarStyle() {
    SettingsWindowTestRig rig;
    SettingsWindowView view(SettingsTab::hotkeys, *rig.settings, rig.center);
    using Style = QuilloraSettingsWindowTabBarStyle;
    for (Style style : {Style::underline, Style::glassy, Style::balanced, Style::light, Style::standard, Style::balanced}) {
      const QString name = caseName(style);
      QPointer<QWidget> before = view.tabContainer();
      rig.settings->setSettingsWindowTabBarStyle(style);
      QVERIFY2(!before, qPrintable(name));
      QCOMPARE(view.selectedTab(), SettingsTab::hotkeys);
      rig.scheduler.runPending();
      QCOMPARE(view.selectedTab(), SettingsTab::hotkeys);
      QCOMPARE(view.presentedTab(), SettingsTab::hotkeys);
      QCOMPARE(shownPageName(view), QStringLiteral("hotkeys"));
      QCOMPARE(bool(view.nativeTabBar()), style == Style::standard || style == Style::glassy);
      if (view.nativeTabBar()) QCOMPARE(view.nativeTabBar()->currentIndex(), 3);
      QCOMPARE(bool(view.inWindowTabStrip()), style == Style::underline);
      if (view.inWindowTabStrip()) QVERIFY(view.inWindowTabStrip()->button(SettingsTab::hotkeys)->isChecked());
      QCOMPARE(bool(view.toolbar()->item()), style == Style::balanced || style == Style::light);
    }
    auto* popUp = view.toolbar()->findChild<SettingsWindowBalancedTabPopUpButton*>();
    QVERIFY(popUp);
    QCOMPARE(popUp->currentText(), QStringLiteral("Shortcuts"));
    rig.scheduler.advance(1000);
    QCOMPARE(rig.tabChangedPosts, 0);
    QVERIFY(!rig.defaults->hasStoredValue("LastSettingsTabRawValue"));
    // Once restored, clicks are remembered again.
    view.selectTab(SettingsTab::recording);
    QCOMPARE(rig.storedLastTab(), QStringLiteral("recording"));
  }

  void balancedPicker() {
    SettingsWindowTestRig rig;
    rig.settings->setSettingsWindowTabBarStyle(QuilloraSettingsWindowTabBarStyle::balanced);
    SettingsWindowView view(SettingsTab::hotkeys, *rig.settings, rig.center);
    auto* picker = view.toolbar()->findChild<SettingsWindowBalancedTabPicker*>();
    QVERIFY(picker);
    SettingsWindowBalancedTabPopUpButton* popUp = picker->popUpButton();
    QCOMPARE(popUp->count(), 7);
    QCOMPARE(popUp->currentText(), QStringLiteral("Shortcuts"));
    QCOMPARE(picker->minimumWidth(), 120);
    QCOMPARE(picker->maximumWidth(), 200);
    QCOMPARE(popUp->accessibleName(), QStringLiteral("Settings section"));
    QCOMPARE(popUp->accessibleDescription(), QStringLiteral("Keyboard Shortcuts"));
    rig.scheduler.runPending();
    QVERIFY(!popUp->isSyncingSelection());

    // The page follows first, the selection one turn later.
    QList<SettingsTab> selectedWhenShown;
    connect(&view, &SettingsWindowView::presentedTabChanged, this, [&](SettingsTab) { selectedWhenShown << view.selectedTab(); });
    popUp->setCurrentIndex(4);
    popUp->selectionChanged(4);
    QCOMPARE(view.selectedTab(), SettingsTab::hotkeys);
    QCOMPARE(view.presentedTab(), SettingsTab::hotkeys);
    rig.scheduler.runPending();
    QCOMPARE(selectedWhenShown, QList<SettingsTab>{SettingsTab::hotkeys});
    QCOMPARE(view.selectedTab(), SettingsTab::appearance);
    QCOMPARE(view.presentedTab(), SettingsTab::appearance);
    QCOMPARE(rig.storedLastTab(), QStringLiteral("appearance"));

    // The item already shown: nothing.
    rig.defaults->remove("LastSettingsTabRawValue");
    popUp->selectionChanged(4);
    rig.scheduler.advance(500);
    QVERIFY(!rig.defaults->hasStoredValue("LastSettingsTabRawValue"));

    // A notice moves the pop-up; About leaves it where it was.
    selectByNotice(rig, {{"settingsTabRawValue", "recording"}});
    QCOMPARE(popUp->currentText(), QStringLiteral("Recording"));
    QCOMPARE(popUp->accessibleDescription(), QStringLiteral("Recording"));
  }

  // The pop-up on its own: outside changes move it without reporting a pick.
  void popUpFollowsOutsideChangesSilently() {
    TestScheduler scheduler;
    SettingsTab selection = SettingsTab::hotkeys;
    int picks = 0;
    SettingsTabBinding binding{[&] { return selection; }, [&](SettingsTab tab) { selection = tab; }};
    SettingsWindowBalancedTabPopUpButton popUp(binding, [&](SettingsTab) { ++picks; }, scheduler);
    selection = SettingsTab::recording;
    popUp.synchroniseSelection();
    QCOMPARE(popUp.currentIndex(), 1);
    emit popUp.activated(1);
    popUp.selectionChanged(5);  // ignored while it syncs
    scheduler.runPending();
    QCOMPARE(picks, 0);
    QCOMPARE(selection, SettingsTab::recording);
    selection = SettingsTab::about;
    popUp.synchroniseSelection();
    QCOMPARE(popUp.currentIndex(), 1);
    QVERIFY(!popUp.isSyncingSelection());
    popUp.selectionChanged(-1);
    popUp.selectionChanged(7);
    scheduler.runPending();
    QCOMPARE(picks, 0);
  }

  void shellInsetsAndBackdrop() {
    SettingsWindowTestRig rig;
    rig.defaults->set("SettingsWindowGlassyTabBarOpacity", 0.1);
    rig.reload();
    SettingsWindowView view(SettingsTab::screenshots, *rig.settings, rig.center);
    view.resize(899, 751);
    QCOMPARE(view.shellContentInsets(), QMargins(24, 4, 24, 24));
    rig.settings->setSettingsWindowTabBarStyle(QuilloraSettingsWindowTabBarStyle::balanced);
    QCOMPARE(view.shellContentInsets(), QMargins(24, 24, 24, 24));
    QCOMPARE(view.layout()->contentsMargins(), QMargins(24, 24, 24, 24));
    rig.settings->setSettingsWindowStyle(QuilloraSettingsWindowStyle::light);
    QCOMPARE(view.layout()->contentsMargins(), QMargins(6, 6, 6, 6));

    // Glassy: the material at the least opacity, outside the rounded shell.
    rig.settings->setSettingsWindowStyle(QuilloraSettingsWindowStyle::standard);
    rig.settings->setSettingsWindowTabBarStyle(QuilloraSettingsWindowTabBarStyle::glassy);
    QCOMPARE(view.glassyBackdropOpacity(), 0.25);
    const QImage image = renderedOver(view, Qt::transparent);
    QVERIFY2(qAbs(image.pixelColor(0, 0).alpha() - 64) <= 2, qPrintable(QString::number(image.pixelColor(0, 0).alpha())));
    QCOMPARE(image.pixelColor(450, 700).alpha(), 255);
  }

  void highContrastDarkensTheWindowAndDrawsItsShell() {
    SettingsWindowTestRig rig;
    SettingsWindowView view(SettingsTab::screenshots, *rig.settings, rig.center);
    view.resize(899, 751);
    QCOMPARE(view.colorScheme(), ColorScheme::light);
    // Classic tints the shell's controls orange; other themes leave the theme's accent.
    rig.settings->setUiTheme(QuilloraUITheme::classic);
    QCOMPARE(view.tabContainer()->palette().color(QPalette::Highlight), colorblindAdjustedColor(QColor(255, 149, 0)));
    rig.settings->setUiTheme(QuilloraUITheme::highContrast);
    QVERIFY(view.tabContainer()->palette().color(QPalette::Highlight) != colorblindAdjustedColor(QColor(255, 149, 0)));
    QCOMPARE(view.colorScheme(), ColorScheme::dark);
    const QImage image = renderedOver(view, Qt::white);
    QCOMPARE(image.pixelColor(450, 700).rgb(), QVSemanticColorPalette::highContrast().surface1.rgb());
    // The border in the strong colour along the left edge, half way down.
    QCOMPARE(image.pixelColor(0, 375).rgb(), QVSemanticColorPalette::highContrast().borderStrong.rgb());
  }
};

QUILLORA_TEST_MAIN(SettingsWindowViewTest)
#include "test_settings_window_view.moc"
