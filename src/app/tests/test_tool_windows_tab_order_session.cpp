// Media Studio and the Quillora Tools window from the keyboard alone: Tab from the title bar's pin
// goes round the window in the order a reader meets its controls, a group of options one stop at
// its chosen option, and the second round the same as the first (nothing gained or lost after the
// first press has put the chain in order).
#include "platform/testing/test_registry.h"

#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "tools/launcher/views/quillora_tools_launcher_window.h"
#include "tools/mediastudio/media_studio_session.h"
#include "tools/mediastudio/views/media_studio_window.h"
#include "ui/theme/views/option_group_keys.h"
#include "ui/theme/views/reading_order_focus_chain.h"
#include "ui/theme/views/themed_buttons.h"
#include "ui/windows/views/quillora_window_pin_control.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QtTest>
#include <memory>

namespace {

QString describe(const QWidget* w) {
  if (!w) return QStringLiteral("nothing");
  QString text = QString::fromLatin1(w->metaObject()->className());
  if (!w->accessibleName().isEmpty()) text += QStringLiteral(" \"%1\"").arg(w->accessibleName());
  else if (!w->objectName().isEmpty()) text += QStringLiteral(" (%1)").arg(w->objectName());
  return text;
}

QStringList described(const QList<QWidget*>& widgets) {
  QStringList names;
  for (const QWidget* w : widgets) names << describe(w);
  return names;
}

// The stops Tab meets going round `window` from its pin, two rounds (or until it leaves the window).
QList<QWidget*> tabTwoRoundsFrom(QWidget* pin) {
  QWidget* window = pin->window();
  pin->setFocus(Qt::TabFocusReason);
  FitProbe::settle(40);
  QList<QWidget*> reached{pin};
  int rounds = 0;
  for (int press = 0; press < 200 && rounds < 2; ++press) {
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    FitProbe::settle(30);
    QWidget* w = QApplication::focusWidget();
    if (!w || w->window() != window) break;
    reached << w;
    if (w == pin) ++rounds;
  }
  return reached;
}

// What a reader expects Tab to meet, from the pin round to it: every control in reading order,
// the options of a group but the chosen one left out.
QList<QWidget*> expectedRound(QWidget* window, QWidget* pin) {
  QList<QWidget*> order;
  for (QWidget* w : ReadingOrderFocusChain::readingOrder(window)) {
    if (!w->isVisibleTo(window) || !w->isEnabled()) continue;
    auto* option = qobject_cast<SelectableOptionButton*>(w);
    if (option && !OptionGroupKeys::groupOf(option).isEmpty() && !option->isSelected()) continue;
    order << w;
  }
  const qsizetype at = order.indexOf(pin);
  if (at < 0) return {};
  QList<QWidget*> round = order.mid(at) + order.mid(0, at);
  round << pin;
  return round;
}

}  // namespace

class ToolWindowsTabOrderSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    installInterfaceTheme();
    QCursor::setPos(3800, 1060);
  }
  void cleanupTestCase() {
    if (QWidget* studio = mediaStudioWindow()) studio->close();
    QuilloraToolsLauncherWindowController::closeLauncherIfVisible();
    FitProbe::settle(200);
    m_home.reset();
  }

  void tabGoesRoundInReadingOrderTwice_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("media studio") << QStringLiteral("media studio");
    QTest::newRow("tools") << QStringLiteral("tools");
  }
  void tabGoesRoundInReadingOrderTwice() {
    QFETCH(QString, window);
    QWidget* shown = nullptr;
    if (window == QLatin1String("media studio")) {
      openMediaStudioWindow(MediaStudioMode::batch);
      shown = mediaStudioWindow();
    } else {
      QuilloraToolsLauncherWindowController::showLauncher(true);
      shown = QuilloraToolsLauncherWindowController::shared() ? QuilloraToolsLauncherWindowController::shared()->window()
                                                              : nullptr;
    }
    QVERIFY(shown);
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    FitProbe::settle(200);
    const QList<QuilloraWindowPinControl*> pins = shown->findChildren<QuilloraWindowPinControl*>();
    QCOMPARE(pins.size(), 1);
    QWidget* pin = pins.first();

    const QList<QWidget*> reached = tabTwoRoundsFrom(pin);
    const qsizetype back = reached.indexOf(pin, 1);
    QVERIFY2(back > 1, qPrintable(QStringLiteral("Tab never came back to the pin: ") + described(reached).join(QStringLiteral(" → "))));
    const QList<QWidget*> first = reached.mid(0, back + 1), second = reached.mid(back);
    const QList<QWidget*> expected = expectedRound(shown, pin);
    const QString seen = QStringLiteral("\nfirst round:  %1\nsecond round: %2\nexpected:     %3")
                             .arg(described(first).join(QStringLiteral(" → ")), described(second).join(QStringLiteral(" → ")),
                                  described(expected).join(QStringLiteral(" → ")));
    for (const QWidget* w : reached)
      QVERIFY2(!qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractItemView*>(w),
               qPrintable(QStringLiteral("a scroll area takes a Tab stop") + seen));
    QVERIFY2(first == expected, qPrintable(QStringLiteral("the first round is out of order") + seen));
    QVERIFY2(second == expected, qPrintable(QStringLiteral("the second round differs") + seen));

    if (window == QLatin1String("media studio")) {
      // The mode switcher comes right after the pin, at its chosen mode.
      auto* mode = qobject_cast<SelectableOptionButton*>(first.value(1));
      QVERIFY2(mode && mode->isSelected() && !OptionGroupKeys::groupOf(mode).isEmpty(), qPrintable(seen));
      shown->close();
    } else {
      QuilloraToolsLauncherWindowController::closeLauncherIfVisible();
    }
    FitProbe::settle(100);
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(ToolWindowsTabOrderSessionTest)
#include "test_tool_windows_tab_order_session.moc"
