// The command line's answers that need no running application: `quillora --help` prints what the
// command line takes and exits, without starting (no display is needed for it).
#include "platform/testing/test_registry.h"
#include "platform/testing/test_build_paths.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLineAnswers : public QObject {
  Q_OBJECT

 private slots:
  void helpPrintsUsageAndExits_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")};
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")};
  }

  void helpPrintsUsageAndExits() {
    QFETCH(QStringList, arguments);
    QProcess quillora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Whatever it does, it does in a home of its own, never the user's.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
      environment.remove(QString::fromLatin1(name));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // Nothing to show on: a start would fail at once, not print usage.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    quillora.setProcessEnvironment(environment);
    quillora.start(testBuildPath(QUILLORA_EXECUTABLE), arguments);
    QVERIFY(quillora.waitForStarted(5000));
    const bool finished = quillora.waitForFinished(10000);
    if (!finished) {
      quillora.kill();
      quillora.waitForFinished(3000);
    }
    QVERIFY2(finished, "quillora started instead of printing its usage");
    QCOMPARE(quillora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quillora.exitCode(), 0);
    const QString out = QString::fromUtf8(quillora.readAllStandardOutput());
    QVERIFY2(out.startsWith(QStringLiteral("Usage: quillora")), qPrintable(out));
    for (const QString& option : {QStringLiteral("--action NAME"), QStringLiteral("--reset-screenshot-permission"),
                                  QStringLiteral("take-screenshot")})
      QVERIFY2(out.contains(option), qPrintable(option));
    QVERIFY(!QString::fromUtf8(quillora.readAllStandardError()).contains(QStringLiteral("Quillora")));
  }
};

QUILLORA_TEST_MAIN(TestCommandLineAnswers)
#include "test_command_line_answers.moc"
