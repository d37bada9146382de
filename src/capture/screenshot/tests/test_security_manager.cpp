#include "platform/testing/test_registry.h"
#include "capture/screenshot/security_manager.h"
#include "platform/testing/log_capture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

// The allow-list admits only the helper beside the running executable; for this test that is a
// small script we place there, which echoes its arguments and environment.
class TestSecurityManager : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_tool = SecurityManager::screenCaptureToolPath();
    const QByteArray script =
        "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\nprintf 'PATH=%s\\n' \"$PATH\"\n"
        "printf 'MARK=%s\\n' \"$QUILLORA_VETTED_MARK\"\n";
    QFile file(m_tool);
    if (file.exists()) {  // only our own script, left by an interrupted run, may be replaced
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(file.readAll() == script, "a real helper sits beside the test executable");
      file.close();
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(script);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }
  void cleanupTestCase() { QFile::remove(m_tool); }

  void refusesAnythingButTheExactPath_data() {
    QTest::addColumn<QString>("path");
    const QString tool = SecurityManager::screenCaptureToolPath();
    const QString folder = QFileInfo(tool).absolutePath();
    const QString parent = QFileInfo(folder).absolutePath();
    const QString last = QFileInfo(folder).fileName();
    QTest::newRow("trailing space") << tool + QStringLiteral(" ");
    QTest::newRow("doubled slash") << folder + QStringLiteral("//quillora-screencapture");
    QTest::newRow("dot-dot to the same file") << parent + QStringLiteral("/") + last + QStringLiteral("/../") + last +
                                                     QStringLiteral("/quillora-screencapture");
    QTest::newRow("bare name") << QStringLiteral("quillora-screencapture");
    QTest::newRow("other tool") << QStringLiteral("/usr/bin/killall");
    QTest::newRow("platform tool path") << QStringLiteral("/usr/sbin/screencapture");
  }
  void refusesAnythingButTheExactPath() {
    QFETCH(QString, path);
    LogCapture log;
    QVERIFY(!SecurityManager::makeVettedProcess(path, {}));
    QVERIFY(log.hasLine(QStringLiteral("🚨 SECURITY: Invalid process path: ") + path));
  }

  void childGetsArgumentsUnchangedAndTheFixedPath() {
    qputenv("QUILLORA_VETTED_MARK", "kept as is");
    const QStringList arguments{QStringLiteral("-i"), QStringLiteral("a b  c"), QStringLiteral("\"quoted\""),
                                QStringLiteral("it's"), QStringLiteral("$HOME;*|`x`"), QString(),
                                QStringLiteral("/tmp/Screenshot 2026.png")};
    std::unique_ptr<QProcess> process = SecurityManager::makeVettedProcess(m_tool, arguments);
    QVERIFY(process);
    QCOMPARE(process->state(), QProcess::NotRunning);
    QCOMPARE(process->processEnvironment().value(QStringLiteral("PATH")), QStringLiteral("/usr/bin:/usr/sbin:/bin:/sbin"));
    process->setProcessChannelMode(QProcess::SeparateChannels);  // the caller's choice; read it here
    process->start();
    QVERIFY(process->waitForFinished(10000));
    QStringList expected;
    for (const QString& a : arguments) expected << QStringLiteral("<%1>").arg(a);
    expected << QStringLiteral("PATH=/usr/bin:/usr/sbin:/bin:/sbin") << QStringLiteral("MARK=kept as is");
    QCOMPARE(QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), expected);
    qunsetenv("QUILLORA_VETTED_MARK");
  }

  void childGetsPathEvenWhenWeHaveNone() {
    const QByteArray saved = qgetenv("PATH");
    qunsetenv("PATH");
    std::unique_ptr<QProcess> process = SecurityManager::makeVettedProcess(m_tool, {});
    qputenv("PATH", saved);
    QVERIFY(process);
    QCOMPARE(process->processEnvironment().value(QStringLiteral("PATH")), QStringLiteral("/usr/bin:/usr/sbin:/bin:/sbin"));
  }

  void scrubsPathLikeRuns_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("action line unchanged") << QStringLiteral("🎯 Executing hotkey action: screenshot_selection")
                                           << QStringLiteral("🎯 Executing hotkey action: screenshot_selection");
    QTest::newRow("two paths, words kept") << QStringLiteral("copy /home/a/x.png to /tmp/y/z.png now")
                                           << QStringLiteral("copy [PATH] to [PATH] now");
    QTest::newRow("home folder alone") << QStringLiteral("/home/alice") << QStringLiteral("[PATH]");
    QTest::newRow("cut at space") << QStringLiteral("/a/My File.png") << QStringLiteral("[PATH] File.png");
    QTest::newRow("scheme kept") << QStringLiteral("file:///x") << QStringLiteral("file:[PATH]");
    QTest::newRow("relative keeps first letter") << QStringLiteral("a/b/c") << QStringLiteral("a[PATH]");
    QTest::newRow("one slash unchanged") << QStringLiteral("and/or /usr") << QStringLiteral("and/or /usr");
    QTest::newRow("empty") << QString() << QString();
  }
  void scrubsPathLikeRuns() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(SecurityManager::sanitizeForLog(input), expected);
  }

 private:
  QString m_tool;
};

QUILLORA_TEST_MAIN(TestSecurityManager)
#include "test_security_manager.moc"
