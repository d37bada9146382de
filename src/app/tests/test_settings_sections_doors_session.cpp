// The running application's door to the Settings Sections launcher: its hot key opens one
// window, centred at its default size, and a second press brings the same window forward.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QGuiApplication>
#include <QHash>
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
};

QUILLORA_TEST_MAIN(SettingsSectionsDoorsSessionTest)
#include "test_settings_sections_doors_session.moc"
