// The Appearance tab as a person uses it, with the desktop's own keys and pointer (xdotool): the
// arrows walk the themes one after another with the keyboard staying on the theme just chosen,
// the page stays where it was scrolled while the look changes, every theme's name is shown whole,
// and the page scrolls no further than its content. Also the folder chooser the settings window
// opens hands the keyboard back to the window and the button that opened it.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/desktop/widgets_file_chooser.h"
#include "platform/foundation/file_chooser.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "settings_window/cards/interface_theme_summary.h"
#include "settings_window/tabs/pages/views/tab_pages_cards.h"
#include "settings_window/window/settings_window_frame.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/theme/views/themed_focus_ring.h"

#include <QCursor>
#include <QFileDialog>
#include <QFontMetrics>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace AppearanceKeys {

void press(const QString& key) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
  FitProbe::settle(40);
}

void clickAt(const QPoint& global) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                   QString::number(global.y()), QStringLiteral("click"),
                                                   QStringLiteral("1")});
  FitProbe::settle(40);
}

QString focusName() {
  return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing");
}

QScrollArea* pageScroll(QWidget* window) {
  return window->findChild<QScrollArea*>(QStringLiteral("AppearanceTabViewScroll"));
}

InterfaceThemePickerRow* picker(QWidget* window) {
  for (auto* card : window->findChildren<SettingsPopoutInterfaceThemeCard*>())
    if (card->isVisible() && card->picker() && card->picker()->isVisible()) return card->picker();
  return nullptr;
}

QWidget* openAppearance() {
  MenuBarManager::shared().openSettingsWindow(SettingsTab::appearance);
  FitProbe::settle(300);
  QWidget* window = MenuBarManager::shared().settingsWindow();
  if (!window) return nullptr;
  window->activateWindow();
  return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

}  // namespace AppearanceKeys

class SettingsAppearanceSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    m_hooks.prepareRecordingOutputAccess();
    QCursor::setPos(3800, 1060);
  }
  void cleanupTestCase() {
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    FitProbe::settle(200);
    m_home.reset();
  }
  void init() { AppSettings::shared().setUiTheme(QuilloraUITheme::modern); }

  // From the first theme the Right arrow chooses every other theme in turn: the keyboard stays on
  // the theme just chosen, and the page keeps its scroll position while the new look comes in.
  void theArrowsWalkEveryThemeAndThePageStays() {
    AppSettings& settings = AppSettings::shared();
    QWidget* window = AppearanceKeys::openAppearance();
    QVERIFY(window);
    QScrollArea* scroll = AppearanceKeys::pageScroll(window);
    QVERIFY(scroll);
    InterfaceThemePickerRow* row = AppearanceKeys::picker(window);
    QVERIFY(row);
    const QStringList themes = InterfaceThemeSummary::pickerThemes();
    QCOMPARE(themes.size(), 7);
    settings.setUiTheme(themes.first());
    FitProbe::settle(400);
    row = AppearanceKeys::picker(window);
    QVERIFY(row);
    // Scrolled a little, the chosen theme still in view.
    scroll->verticalScrollBar()->setValue(24);
    FitProbe::settle(100);
    const int scrolled = scroll->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    row->button(themes.first())->setFocus(Qt::TabFocusReason);

    QStringList problems;
    for (qsizetype step = 1; step < themes.size(); ++step) {
      const int place = scroll->verticalScrollBar()->value();
      AppearanceKeys::press(QStringLiteral("Right"));
      const QString wanted = themes.at(step);
      QTRY_VERIFY2(settings.uiTheme() == wanted,
                   qPrintable(QStringLiteral("step %1 stays on %2 (focus on %3)")
                                  .arg(step)
                                  .arg(settings.uiTheme(), AppearanceKeys::focusName())));
      FitProbe::settle(500);  // the new look in, as before a person's next key
      if (AppearanceKeys::focusName() != QStringLiteral("interfaceThemeOption") + wanted)
        problems << QStringLiteral("after %1 the focus is on %2").arg(wanted, AppearanceKeys::focusName());
      else if (ThemedFocusRing::ringedWidget() != QApplication::focusWidget())
        problems << QStringLiteral("after %1 the focus ring is not on it").arg(wanted);
      // Essential's page is short enough not to scroll at all.
      const QScrollBar* bar = scroll->verticalScrollBar();
      if (bar->value() != std::min(place, bar->maximum()))
        problems << QStringLiteral("after %1 the page is scrolled to %2, not %3")
                        .arg(wanted)
                        .arg(bar->value())
                        .arg(std::min(place, bar->maximum()));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // A click on a theme keeps the page where it was scrolled too.
  void aClickOnAThemeKeepsThePlace() {
    AppSettings& settings = AppSettings::shared();
    QWidget* window = AppearanceKeys::openAppearance();
    QVERIFY(window);
    QScrollArea* scroll = AppearanceKeys::pageScroll(window);
    QVERIFY(scroll);
    // The theme row near the top edge (room left for the focus ring): most of the page scrolled by.
    InterfaceThemePickerRow* top = AppearanceKeys::picker(window);
    QVERIFY(top);
    scroll->verticalScrollBar()->setValue(top->mapTo(scroll->widget(), QPoint(0, 0)).y() - 24);
    FitProbe::settle(100);
    const int scrolled = scroll->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    for (const QString& theme : {QStringLiteral("classic"), QStringLiteral("terrace"), QStringLiteral("modern")}) {
      InterfaceThemePickerRow* row = AppearanceKeys::picker(window);
      QVERIFY(row);
      QWidget* button = row->button(theme);
      AppearanceKeys::clickAt(button->mapToGlobal(button->rect().center()));
      QTRY_COMPARE(settings.uiTheme(), theme);
      FitProbe::settle(500);
      QVERIFY2(scroll->verticalScrollBar()->value() == scrolled,
               qPrintable(QStringLiteral("after a click on %1 the page is scrolled to %2, not %3")
                              .arg(theme)
                              .arg(scroll->verticalScrollBar()->value())
                              .arg(scrolled)));
    }
  }

  // Every theme's name shows whole in its button, at the window's default and minimum sizes and
  // under every theme (each theme sets its own fonts).
  void everyThemeNameShowsWhole_data() { FitProbe::addThemeRows(); }
  void everyThemeNameShowsWhole() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    QWidget* window = AppearanceKeys::openAppearance();
    QVERIFY(window);
    QStringList problems;
    for (const QSize size : {SettingsWindowFrame::defaultSize, window->minimumSize()}) {
      window->resize(size);
      FitProbe::settle(400);
      InterfaceThemePickerRow* row = AppearanceKeys::picker(window);
      QVERIFY(row);
      if (const QString dir = qEnvironmentVariable("QUILLORA_FIT_GRABS"); !dir.isEmpty())
        row->grab().save(QStringLiteral("%1/themes-%2-%3.png").arg(dir, theme).arg(size.width()));
      for (const QString& name : InterfaceThemeSummary::pickerThemes()) {
        SelectableOptionButton* button = row->button(name);
        if (button->width() < button->sizeHint().width())
          problems << QStringLiteral("%1 x %2: %3 is %4 wide, its name needs %5")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(button->text())
                          .arg(button->width())
                          .arg(button->sizeHint().width());
      }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // Scrolled to its end, every tab's page shows its last card and its margin, nothing more.
  void thePageScrollsNoFurtherThanItsContent_data() { FitProbe::addThemeRows(); }
  void thePageScrollsNoFurtherThanItsContent() {
    QFETCH(QString, theme);
    AppSettings::shared().setUiTheme(caseNamedOrFirst<QuilloraUITheme>(theme));
    QWidget* window = AppearanceKeys::openAppearance();
    QVERIFY(window);
    window->resize(SettingsWindowFrame::defaultSize);
    FitProbe::settle(400);
    QStringList problems;
    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      FitProbe::settle(300);
      // The page's own scroll area: the widest one on show.
      QScrollArea* scroll = nullptr;
      for (QScrollArea* area : window->findChildren<QScrollArea*>())
        if (area->isVisible() && area->widget() && (!scroll || area->width() > scroll->width())) scroll = area;
      QVERIFY2(scroll, qPrintable(name));
      QScrollBar* bar = scroll->verticalScrollBar();
      // Read at the end once two readings in a row agree: a loaded machine lays a page out late.
      int blank = 0;
      int maximum = -1;
      for (int reading = 0; reading < 50; ++reading) {
        bar->setValue(bar->maximum());
        FitProbe::settle(100);
        int lastBottom = 0;
        for (QWidget* child : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
          if (child->isVisible()) lastBottom = std::max(lastBottom, child->mapTo(scroll->viewport(), child->rect().bottomLeft()).y());
        const int now = scroll->viewport()->height() - 1 - lastBottom;
        if (now == blank && bar->maximum() == maximum) break;
        blank = now;
        maximum = bar->maximum();
      }
      if (const QString dir = qEnvironmentVariable("QUILLORA_FIT_GRABS"); !dir.isEmpty())
        window->grab().save(QStringLiteral("%1/%2-end-%3.png").arg(dir, name, theme));
      if (bar->maximum() > 0 && blank > 24)
        problems << QStringLiteral("%1: %2 px of blank below the last card (the page scrolls %3 px)")
                        .arg(name)
                        .arg(blank)
                        .arg(bar->maximum());
      bar->setValue(0);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // Escape on the folder chooser: the settings window is active again, the keyboard on the button.
  void escapeOnTheFolderChooserGivesTheWindowBack() {
    WidgetsFileChooser chooser;
    FileChooser::install(&chooser);
    auto restore = qScopeGuard([] { FileChooser::install(nullptr); });
    MenuBarManager::shared().openSettingsWindow(SettingsTab::saveLocation);
    FitProbe::settle(300);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* button = window->findChild<SelectableOptionButton*>(QStringLiteral("chooseDefaultRecordingsFolder"));
    QVERIFY(button && button->isVisible());
    AppearanceKeys::clickAt(button->mapToGlobal(button->rect().center()));
    QPointer<QFileDialog> dialog;
    QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeWindow())));
    FitProbe::settle(300);
    AppearanceKeys::press(QStringLiteral("Escape"));
    QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
    FitProbe::settle(500);
    QVERIFY2(QApplication::activeWindow() == window,
             qPrintable(QStringLiteral("the active window is %1")
                            .arg(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle()
                                                              : QStringLiteral("none"))));
    QCOMPARE(QApplication::focusWidget(), button);
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(SettingsAppearanceSessionTest)
#include "test_settings_appearance_session.moc"
