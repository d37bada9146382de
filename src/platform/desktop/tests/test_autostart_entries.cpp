#include "platform/testing/test_registry.h"

#include "platform/desktop/autostart_entries.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeAutostartFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

}  // namespace

class AutostartEntriesTest : public QObject {
  Q_OBJECT

 private slots:
  // The program path is one Exec argument whatever it holds, and the file stays valid.
  void theEntryQuotesAnyProgramPath_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    // Written out: quotes and backslashes as the file holds them.
    QTest::newRow("plain") << "/usr/bin/quillora" << "Exec=\"/usr/bin/quillora\"";
    QTest::newRow("space, quote and percent") << "/opt/My Apps/quil\"lo%ra" << "Exec=\"/opt/My Apps/quil\\\\\"lo%%ra\"";
    QTest::newRow("dollar, backtick, backslash") << "/opt/$x/`y`/a\\b"
                                                 << "Exec=\"/opt/\\\\$x/\\\\`y\\\\`/a\\\\\\\\b\"";
  }
  void theEntryQuotesAnyProgramPath() {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QTemporaryDir dir;
    AutostartEntries entries(dir.path());
    QString error;
    QVERIFY2(entries.writeOurEntry(program, &error), qPrintable(error));
    QFile file(entries.ourEntryPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(exec), qPrintable(lines.join(QLatin1Char('\n'))));
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed (scripts/bootstrap)");
    QProcess check;
    check.start(validator, {entries.ourEntryPath()});
    QVERIFY(check.waitForFinished(10000));
    QVERIFY2(check.exitCode() == 0, check.readAll().constData());
  }

  void aLineBreakInThePathIsRefused() {
    QTemporaryDir dir;
    AutostartEntries entries(dir.path());
    QVERIFY(!AutostartEntries::entryText(QStringLiteral("/opt/a\nExec=evil")));
    QString error;
    QVERIFY(!entries.writeOurEntry(QStringLiteral("/opt/a\nExec=evil"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(entries.ourEntryPath()));
  }

  void hiddenEntriesCountAsAbsent() {
    QTemporaryDir dir;
    AutostartEntries entries(dir.path());
    writeAutostartFile(entries.ourEntryPath(), "[Desktop Entry]\nType=Application\nName=Quillora\nHidden=true\n");
    QVERIFY(!entries.hasOurEntry());
    writeAutostartFile(dir.filePath("Quillora old.desktop"), "[Desktop Entry]\nName=Quillora Helper\nExec=x\n");
    writeAutostartFile(dir.filePath("off.desktop"), "[Desktop Entry]\nName=Quillora Off\nHidden=true\n");
    writeAutostartFile(dir.filePath("other.desktop"), "[Desktop Entry]\nName=Other\n[Extra]\nName=Quillora\n");
    QCOMPARE(entries.otherEntriesNamed(QStringLiteral("Quillora")), QStringList{dir.filePath("Quillora old.desktop")});
    QVERIFY(entries.otherEntriesNamed(QStringLiteral("quillora")).isEmpty());  // case as written
  }
};

QUILLORA_TEST_MAIN(AutostartEntriesTest)
#include "test_autostart_entries.moc"
