// quillora-action, what the desktop file's actions run: it must reach the bus without loading the
// toolkit or anything else the application links.
#include "platform/testing/test_registry.h"
#include "platform/testing/test_build_paths.h"

#include "app/shortcuts/quillora_app_intents.h"
#include "hotkeys/hotkey_actions.h"
#include "launcher/launch_action_names.h"

#include <QProcess>
#include <QTest>

class QuickActionLauncherTest : public QObject {
  Q_OBJECT
 private slots:
  void linksOnlyTheBusLibrary() {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), testBuildPath(QUILLORA_ACTION_LAUNCHER)});
    QVERIFY(readelf.waitForFinished(10000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    QVERIFY(dynamic.contains("libsystemd.so"));
    for (const char* heavy : {"libQt6", "libav", "libpulse", "libstdc++"}) QVERIFY2(!dynamic.contains(heavy), heavy);
  }

  void refusesWhatIsNotAnAction_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown name") << QStringList{QStringLiteral("format-disk")};
    QTest::newRow("spelled out, unknown") << QStringList{QStringLiteral("--action"), QStringLiteral("format-disk")};
    QTest::newRow("no name") << QStringList{};
    QTest::newRow("two names") << QStringList{QStringLiteral("take-screenshot"), QStringLiteral("open-archive")};
  }
  void refusesWhatIsNotAnAction() {
    QFETCH(QStringList, arguments);
    QProcess launcher;
    launcher.start(testBuildPath(QUILLORA_ACTION_LAUNCHER), arguments);
    QVERIFY(launcher.waitForFinished(10000));
    QCOMPARE(launcher.exitCode(), 2);
    // Nothing was started in its place: it says which names there are and leaves.
    QVERIFY(launcher.readAllStandardError().contains("take-screenshot, toggle-recording, open-archive"));
  }

  // Asked for its usage it gives it on standard output and leaves, rather than taking the option
  // for an action name.
  void givesItsUsageWhenAsked_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("long") << QStringLiteral("--help");
    QTest::newRow("short") << QStringLiteral("-h");
  }
  void givesItsUsageWhenAsked() {
    QFETCH(QString, option);
    QProcess launcher;
    launcher.start(testBuildPath(QUILLORA_ACTION_LAUNCHER), {option});
    QVERIFY(launcher.waitForFinished(10000));
    const QByteArray said = launcher.readAllStandardOutput();
    QVERIFY2(launcher.exitStatus() == QProcess::NormalExit && launcher.exitCode() == 0, said.constData());
    QVERIFY2(said.startsWith("usage: quillora-action <name>"), said.constData());
    QVERIFY(said.contains("take-screenshot, toggle-recording, open-archive"));
    QVERIFY(said.contains("cancel-selection"));
    QCOMPARE(launcher.readAllStandardError(), QByteArray());
  }

  // Every hot-key action has a name the launcher knows, the one the settings show as its command,
  // and the application takes it the same way when it starts with `--action`.
  void knowsEveryHotkeyAction() {
    QStringList launcherList;
    for (std::string_view action : LaunchActionNames::hotkeyActions)
      launcherList << QString::fromLatin1(action.data(), qsizetype(action.size()));
    QCOMPARE(launcherList, HotkeyActions::all());
    for (const QString& action : HotkeyActions::all()) {
      const QString name = HotkeyActions::launcherCommand(action).section(QLatin1Char(' '), 1);
      const std::optional<QuilloraAppIntents::LaunchAction> launch = QuilloraAppIntents::launchAction(name);
      QVERIFY2(launch, qPrintable(name));
      // "toggle-magnifier" is also the desktop file's action, which runs the same.
      if (launch->method != QLatin1String("RunHotkeyAction")) {
        QCOMPARE(name, QStringLiteral("toggle-magnifier"));
        continue;
      }
      QCOMPARE(launch->argument, action);
    }
  }
};

QUILLORA_TEST_MAIN(QuickActionLauncherTest)
#include "test_quick_action_launcher.moc"
