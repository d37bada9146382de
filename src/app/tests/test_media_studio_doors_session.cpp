// The running application's doors to the Media Studio and the tools launcher: their hot keys.
#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

namespace {

// The ids of the visible windows with exactly this name.
QStringList mediaStudioDoorsWindows(const QString& name) {
  const QString ids = SessionTools::output(QStringLiteral("xdotool"),
                                           {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                            QStringLiteral("--name"), QLatin1Char('^') + name + QLatin1Char('$')});
  return ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class MediaStudioDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void hotKeysOpenTheArchiveAndTheToolsLauncher() {
    TestEnvironment::IsolatedHome home;
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+super+a")});
    QVERIFY2(app.waitForLine(QStringLiteral("📦 HOTKEY: Open Media Studio Archive mode")), qPrintable(app.log()));
    QTRY_COMPARE_WITH_TIMEOUT(mediaStudioDoorsWindows(QStringLiteral("Media Studio — Archive")).size(), 1, 10000);
    // Twice: still one window.
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+super+a")});
    QTest::qWait(500);
    QCOMPARE(mediaStudioDoorsWindows(QStringLiteral("Media Studio — Archive")).size(), 1);

    // The launcher's hot key opens it whatever its setting says (off by default).
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+super+t")});
    QTRY_COMPARE_WITH_TIMEOUT(mediaStudioDoorsWindows(QStringLiteral("Quillora Tools")).size(), 1, 10000);

    app.stop();
    const UserDefaults stored(QStringLiteral("com.orbitalquarry.Quillora"),
                              qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
    QCOMPARE(stored.stringValue(QStringLiteral("MediaStudioLastMode")), std::optional<QString>(QStringLiteral("archive")));
  }
};

QUILLORA_TEST_MAIN(MediaStudioDoorsSessionTest)
#include "test_media_studio_doors_session.moc"
