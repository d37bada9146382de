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

QStringList sectionsWindows() {
  const QString ids = SessionTools::output(QStringLiteral("xdotool"),
                                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), QStringLiteral("^Settings Sections$")});
  return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QHash<QString, int> sectionsGeometry(const QString& id) {
  QHash<QString, int> values;
  const QString shell = SessionTools::output(
      QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
  for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
  return values;
}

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
    QTRY_COMPARE_WITH_TIMEOUT(sectionsWindows().size(), 1, 10000);
    QTest::qWait(500);  // placed by the window manager
    const QHash<QString, int> frame = sectionsGeometry(sectionsWindows().first());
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
    QCOMPARE(sectionsWindows().size(), 1);
    QVERIFY(!app.contains(QStringLiteral("showSettingsPopoutLauncher not wired")));
  }
};

QUILLORA_TEST_MAIN(SettingsSectionsDoorsSessionTest)
#include "test_settings_sections_doors_session.moc"
