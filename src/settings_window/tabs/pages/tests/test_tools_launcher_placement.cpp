#include "platform/testing/test_registry.h"
#include "settings_window/tabs/pages/quillora_tools_show_in_placement.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QTest>

using P = QuilloraToolsShowInPlacement;

// The "Show in" picker: its value comes from the three launcher settings, and a choice writes only
// the settings that change, menu bar first, enabled last, each posting once.
class ToolsLauncherPlacementTest : public QObject {
  Q_OBJECT

  struct Rig {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings{*defaults, center, scheduler};
    QStringList written;
    int posted = 0;
    Rig(bool enabled, bool menuBar, bool toolkit) {
      settings.setQuilloraToolsLauncherEnabled(enabled);
      settings.setShowQuilloraToolsLauncherInMenuBar(menuBar);
      settings.setShowQuilloraToolsLauncherInFloatingToolkit(toolkit);
      QObject::connect(&settings, &AppSettings::settingChanged,
                       [this](SettingId id) { written << AppSettings::keyOf(id); });
      center.addObserver(QStringLiteral("AppSettingsChanged"), [this](const Notification&) { ++posted; });
    }
  };

 private slots:
  void choicesWriteOnlyWhatChanges_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("menuBar");
    QTest::addColumn<bool>("toolkit");
    QTest::addColumn<QuilloraToolsShowInPlacement>("shown");
    QTest::addColumn<QuilloraToolsShowInPlacement>("choice");
    QTest::addColumn<QStringList>("writes");
    const QString m = QStringLiteral("ShowQuilloraToolsLauncherInMenuBar");
    const QString t = QStringLiteral("ShowQuilloraToolsLauncherInFloatingToolkit");
    const QString e = QStringLiteral("QuilloraToolsLauncherEnabled");
    QTest::newRow("hidden to both") << false << false << false << P::hidden << P::menuBarAndToolkit
                                    << QStringList{m, t, e};
    QTest::newRow("menu bar to toolkit") << true << true << false << P::menuBar << P::toolkit << QStringList{m, t};
    QTest::newRow("both to hidden keeps flags") << true << true << true << P::menuBarAndToolkit << P::hidden
                                                << QStringList{e};
    QTest::newRow("hidden, flags kept, to both") << false << true << true << P::hidden << P::menuBarAndToolkit
                                                 << QStringList{e};
    QTest::newRow("same placement") << true << false << true << P::toolkit << P::toolkit << QStringList{};
    QTest::newRow("hidden again") << false << true << false << P::hidden << P::hidden << QStringList{};
    // Enabled with no flag reads as hidden; choosing hidden then turns the launcher off.
    QTest::newRow("enabled without flags") << true << false << false << P::hidden << P::hidden << QStringList{e};
  }
  void choicesWriteOnlyWhatChanges() {
    QFETCH(bool, enabled);
    QFETCH(bool, menuBar);
    QFETCH(bool, toolkit);
    QFETCH(QuilloraToolsShowInPlacement, shown);
    QFETCH(QuilloraToolsShowInPlacement, choice);
    QFETCH(QStringList, writes);
    Rig rig(enabled, menuBar, toolkit);
    QCOMPARE(QuilloraToolsShowInPlacements::current(rig.settings), shown);
    QuilloraToolsShowInPlacements::apply(rig.settings, choice);
    QCOMPARE(rig.written, writes);
    QCOMPARE(rig.posted, writes.size());
    QCOMPARE(QuilloraToolsShowInPlacements::current(rig.settings), choice);
    for (const QString& key : writes) QVERIFY(rig.defaults->object(key).isValid());
  }
};

QUILLORA_TEST_MAIN(ToolsLauncherPlacementTest)
#include "test_tools_launcher_placement.moc"
