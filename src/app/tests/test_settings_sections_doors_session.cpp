// The running application's doors to the Settings Sections launcher and the Settings Windows
// manager: the launcher's hot key opens one window, centred at its default size, and a second
// press brings the same window forward; the manager's hot key (given a binding) opens it.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QtTest>

namespace {

QStringList launcherWindows() { return SessionTools::visibleWindowsTitled(QStringLiteral("Settings Sections")); }

}  // namespace

class SettingsSectionsDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void theHotKeyOpensOneCentredLauncher() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+super+p")});
    QVERIFY2(app.waitForLine(QStringLiteral("🪟 HOTKEY: Open Settings Sections hub")), qPrintable(app.log()));
    QTRY_COMPARE_WITH_TIMEOUT(launcherWindows().size(), 1, 10000);
    QTest::qWait(500);  // placed by the window manager
    const QHash<QString, int> frame = SessionTools::windowGeometry(launcherWindows().first());
    QCOMPARE(frame.value("WIDTH"), 420);
    QCOMPARE(frame.value("HEIGHT"), 360);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(frame.value("X") + 210 - screen.center().x()) <= 1);
    QVERIFY(qAbs(frame.value("Y") + 180 - screen.center().y()) <= 1);

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+super+p")});
    for (int waited = 0; waited < 10000 && app.count(QStringLiteral("🪟 HOTKEY: Open Settings Sections hub")) < 2; waited += 200)
      app.pump(200);
    QCOMPARE(app.count(QStringLiteral("🪟 HOTKEY: Open Settings Sections hub")), 2);
    app.pump(500);
    QCOMPARE(launcherWindows().size(), 1);
    QVERIFY(!app.contains(QStringLiteral("showSettingsPopoutLauncher not wired")));
  }

  void theManagerHotKeyOpensSettingsWindows() {
    TestEnvironment::IsolatedHome home;
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      const QJsonObject binding{{QStringLiteral("key"), QStringLiteral("j")},
                                {QStringLiteral("modifiers"), QJsonArray{QStringLiteral("command"), QStringLiteral("option"),
                                                                          QStringLiteral("control")}},
                                {QStringLiteral("action"), QStringLiteral("show_settings_windows_manager")},
                                {QStringLiteral("displayName"), QStringLiteral("Open Settings Windows")}};
      seed.set(QStringLiteral("CustomHotkeys"),
               QJsonDocument(QJsonObject{{QStringLiteral("show_settings_windows_manager"), binding}}).toJson());
      seed.set(QStringLiteral("ShowSettingsWindowsManagerOnSettingsSections"), true);
      QVERIFY(seed.synchronize());
    }
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+super+j")});
    QVERIFY2(app.waitForLine(QStringLiteral("🪟 HOTKEY: Open Settings Windows")), qPrintable(app.log()));
    QTRY_COMPARE_WITH_TIMEOUT(SessionTools::visibleWindowsTitled(QStringLiteral("Settings Windows")).size(), 1, 10000);
    app.pump(500);
    const QHash<QString, int> frame =
        SessionTools::windowGeometry(SessionTools::visibleWindowsTitled(QStringLiteral("Settings Windows")).first());
    QCOMPARE(frame.value("WIDTH"), 460);
    QCOMPARE(frame.value("HEIGHT"), 400);
    QVERIFY(!app.contains(QStringLiteral("presentSettingsWindowsManager not wired")));
  }
};

QUILLORA_TEST_MAIN(SettingsSectionsDoorsSessionTest)
#include "test_settings_sections_doors_session.moc"
