// The settings window's groups of options (a row of option buttons, one chosen) from the
// keyboard, with the desktop's own keys (xdotool): on every tab Tab stops at the chosen option of
// a group only, and the arrow keys move to the next or previous option and choose it.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/foundation/file_chooser.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/themed_buttons.h"

#include <QCursor>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

namespace OptionKeys {

void press(const QString& key) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
  FitProbe::settle(40);
}

// The option rows of `window` as a reader sees them: shown option buttons under one parent on
// one line, exactly one of them chosen, that choose (not a row of actions, one drawn prominent).
QList<QList<SelectableOptionButton*>> optionRows(QWidget* window) {
  QList<QList<SelectableOptionButton*>> rows;
  const QSet<QString> actions{QStringLiteral("chooseRecordingsFolder"), QStringLiteral("useDefaultRecordingsFolder"),
                              QStringLiteral("recentCapturesBatchConvert"), QStringLiteral("recentCapturesClearAll")};
  for (SelectableOptionButton* option : window->findChildren<SelectableOptionButton*>()) {
    if (!option->isVisible() || actions.contains(option->objectName())) continue;
    bool placed = false;
    for (auto& row : rows) {
      const SelectableOptionButton* first = row.first();
      const QRect a = first->geometry(), b = option->geometry();
      if (first->parentWidget() == option->parentWidget() && a.top() < b.bottom() && b.top() < a.bottom()) {
        row << option;
        placed = true;
        break;
      }
    }
    if (!placed) rows << QList<SelectableOptionButton*>{option};
  }
  QList<QList<SelectableOptionButton*>> groups;
  for (const auto& row : std::as_const(rows))
    if (row.size() > 1 && std::count_if(row.cbegin(), row.cend(), [](auto* o) { return o->isSelected(); }) == 1)
      groups << row;
  return groups;
}

// The controls Tab reaches from the top of the window's page, in order.
QList<QWidget*> tabWalk() {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QList<QWidget*> reached;
  for (int i = 0; i < 150; ++i) {
    press(QStringLiteral("Tab"));
    QWidget* w = QApplication::focusWidget();
    if (!w || reached.contains(w)) break;
    reached << w;
  }
  return reached;
}

// Which options of `window` are chosen, as one line.
QString chosen(QWidget* window) {
  QStringList out;
  for (const SelectableOptionButton* o : window->findChildren<SelectableOptionButton*>())
    if (o->isSelected()) out << (o->objectName().isEmpty() ? o->text() : o->objectName());
  return out.join(QStringLiteral(", "));
}

// Counts the panels asked for and cancels each.
class CountingChooser final : public FileChooser {
 public:
  void choose(const FileChooserRequest& request, Completion completion) override {
    titles << request.title;
    completion({});
  }
  QStringList titles;
};

QString names(const QList<SelectableOptionButton*>& options) {
  QStringList out;
  for (const SelectableOptionButton* o : options) out << (o->text().isEmpty() ? o->accessibleName() : o->text());
  return out.join(QStringLiteral(", "));
}

}  // namespace OptionKeys

class SettingsOptionGroupsSessionTest : public QObject {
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

  void aGroupOfOptionsIsOneTabStopWithArrowsInside() {
    MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QStringList problems;
    int groupsMet = 0;
    bool arrowsTried = false;

    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      FitProbe::settle(250);
      const QList<QWidget*> reached = OptionKeys::tabWalk();
      for (const QList<SelectableOptionButton*>& group : OptionKeys::optionRows(window)) {
        QList<SelectableOptionButton*> stops;
        for (SelectableOptionButton* option : group)
          if (reached.contains(option)) stops << option;
        if (stops.isEmpty()) continue;  // on a part of the page the walk did not reach
        ++groupsMet;
        if (stops.size() != 1 || !stops.first()->isSelected())
          problems << QStringLiteral("%1 tab: Tab stops at %2 of the options %3").arg(name, OptionKeys::names(stops), OptionKeys::names(group));
        if (arrowsTried || stops.size() != 1 || group.last() == stops.first() || !group.at(group.indexOf(stops.first()) + 1)->isEnabled())
          continue;
        // Right chooses the next option and takes the keyboard there; Left goes back.
        arrowsTried = true;
        SelectableOptionButton* chosen = stops.first();
        SelectableOptionButton* next = group.at(group.indexOf(chosen) + 1);
        chosen->setFocus(Qt::TabFocusReason);
        OptionKeys::press(QStringLiteral("Right"));
        QTRY_VERIFY2(next->isSelected() && QApplication::focusWidget() == next,
                     qPrintable(name + QStringLiteral(": Right does not choose ") + OptionKeys::names({next})));
        OptionKeys::press(QStringLiteral("Left"));
        QTRY_VERIFY2(chosen->isSelected() && QApplication::focusWidget() == chosen,
                     qPrintable(name + QStringLiteral(": Left does not go back to ") + OptionKeys::names({chosen})));
      }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY2(groupsMet >= 3, qPrintable(QStringLiteral("only %1 groups of options met").arg(groupsMet)));
    QVERIFY(arrowsTried);
  }

  // A button that acts (opens a chooser, turns one setting on or off) stands in no group, whatever
  // its neighbours: Tab stops at it and an arrow key on it presses nothing.
  void anActionIsItsOwnTabStopAndNoArrowPressesIt() {
    OptionKeys::CountingChooser chooser;
    FileChooser::install(&chooser);
    auto restore = qScopeGuard([] { FileChooser::install(nullptr); });
    const QStringList actions{QStringLiteral("chooseRecordingsFolder"), QStringLiteral("useDefaultRecordingsFolder"),
                              QStringLiteral("chooseDefaultRecordingsFolder"), QStringLiteral("revealSavedFileOption"),
                              QStringLiteral("saveInAppBrowserCapturesInFolderOption"),
                              QStringLiteral("recentCapturesBatchConvert")};
    MenuBarManager::shared().openSettingsWindow(SettingsTab::screenshots);
    QWidget* window = MenuBarManager::shared().settingsWindow();
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QStringList problems, met;
    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      FitProbe::settle(250);
      const QList<QWidget*> reached = OptionKeys::tabWalk();
      for (const QString& action : actions) {
        auto* button = window->findChild<SelectableOptionButton*>(action);
        if (!button || !button->isVisible() || met.contains(action)) continue;
        met << action;
        if (!reached.contains(button)) problems << QStringLiteral("%1 tab: Tab never stops at %2").arg(name, button->text());
        const QString before = OptionKeys::chosen(window);
        const int windows = QApplication::topLevelWidgets().count();
        for (const QString& key : {QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Left")}) {
          button->setFocus(Qt::TabFocusReason);
          OptionKeys::press(key);
          const QString after = OptionKeys::chosen(window);
          if (after != before || !chooser.titles.isEmpty() || QApplication::topLevelWidgets().count() != windows) {
            problems << QStringLiteral("%1 tab: %2 on %3 acts (chosen now: %4; chooser: %5)")
                            .arg(name, key, button->text(), after, chooser.titles.join(QLatin1Char('/')));
            chooser.titles.clear();
            break;
          }
        }
      }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY2(met.contains(QStringLiteral("chooseDefaultRecordingsFolder")), qPrintable(met.join(QStringLiteral(", "))));
  }

  // Return presses the focused button, as Space does, even where the card has a Return of its own
  // (choosing the recordings folder).
  void returnPressesTheFocusedButton() {
    OptionKeys::CountingChooser chooser;
    FileChooser::install(&chooser);
    auto restore = qScopeGuard([] { FileChooser::install(nullptr); });
    SelectableOptionButton* button = nullptr;
    QWidget* window = nullptr;
    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      FitProbe::settle(250);
      window = MenuBarManager::shared().settingsWindow();
      button = window->findChild<SelectableOptionButton*>(QStringLiteral("chooseDefaultRecordingsFolder"));
      if (button && button->isVisible()) break;
    }
    QVERIFY(button && button->isVisible());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (const QString& key : {QStringLiteral("space"), QStringLiteral("Return"), QStringLiteral("KP_Enter")}) {
      button->setFocus(Qt::TabFocusReason);
      OptionKeys::press(key);
      QTRY_COMPARE(chooser.titles, QStringList{QStringLiteral("Choose Default Folder")});
      chooser.titles.clear();
    }
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(SettingsOptionGroupsSessionTest)
#include "test_settings_option_groups_session.moc"
