// The Settings window opened in Folio, the theme it was started with (not switched to while it
// was open): every card's title shows whole on every tab ("Application", "Updates", "Display
// Setup" ...), at the scales 1, 1.5 and 2.
#include "platform/testing/test_registry.h"

#include "app/menu_bar/menu_bar_manager.h"
#include "app/startup_wiring.h"
#include "app/tests/settings_window_fit_probe.h"
#include "platform/testing/scaled_test_child.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "ui/theme/views/modern_group_box_header_row.h"

#include <QtTest>
#include <memory>

class SettingsCardTitlesSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_hooks = makeStartupHooks();
    m_hooks.installServices();
    AppSettings::shared().setUiTheme(QuilloraUITheme::folio);
    installInterfaceTheme();
    m_hooks.prepareRecordingOutputAccess();
  }
  void cleanupTestCase() {
    if (QWidget* window = MenuBarManager::shared().settingsWindow()) window->close();
    FitProbe::settle(200);
    m_home.reset();
  }

  void everyCardTitleShowsWhole_data() {
    QTest::addColumn<QString>("scale");
    for (const char* scale : {"1", "1.5", "2"}) QTest::newRow(scale) << QString::fromLatin1(scale);
  }
  void everyCardTitleShowsWhole() {
    QFETCH(QString, scale);
    QUILLORA_RUN_AT_SCALE("test_settings_card_titles_session", scale);
    QStringList problems;
    QStringList seen;
    for (const auto& [tab, name] : FitProbe::windowTabs()) {
      MenuBarManager::shared().openSettingsWindow(tab);
      QWidget* window = MenuBarManager::shared().settingsWindow();
      QVERIFY(window);
      QVERIFY(QTest::qWaitForWindowExposed(window));
      FitProbe::settle(300);
      for (GroupBoxTitle* title : window->findChildren<GroupBoxTitle*>()) {
        if (!title->isVisibleTo(window) || title->text().isEmpty()) continue;
        seen << title->text();
        if (title->width() + 1 < title->sizeHint().width())
          problems << QStringLiteral("%1 tab: \u201c%2\u201d needs %3 px, has %4")
                          .arg(name, title->text())
                          .arg(title->sizeHint().width())
                          .arg(title->width());
      }
    }
    for (const QString& title : {QStringLiteral("Application"), QStringLiteral("Updates"), QStringLiteral("Display Setup")})
      if (!seen.contains(title)) problems << QStringLiteral("no card titled \u201c%1\u201d was shown").arg(title);
    for (const QString& problem : std::as_const(problems)) qInfo().noquote() << scale << problem;
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  StartupHooks m_hooks;
};

QUILLORA_TEST_MAIN(SettingsCardTitlesSessionTest)
#include "test_settings_card_titles_session.moc"
