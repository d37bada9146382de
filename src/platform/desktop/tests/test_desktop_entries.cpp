#include "platform/testing/test_registry.h"
#include "platform/desktop/desktop_entries.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

void writeEntry(const QString& folder, const QString& fileName, const QByteArray& contents) {
  QDir().mkpath(folder);
  QFile file(QDir(folder).filePath(fileName));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

// XDG_DATA_DIRS pointed at the test's own tree for the life of the object.
class DataDirs {
 public:
  explicit DataDirs(const QString& value) : m_old(qgetenv("XDG_DATA_DIRS")), m_had(qEnvironmentVariableIsSet("XDG_DATA_DIRS")) {
    qputenv("XDG_DATA_DIRS", QFile::encodeName(value));
  }
  ~DataDirs() {
    if (m_had) qputenv("XDG_DATA_DIRS", m_old);
    else qunsetenv("XDG_DATA_DIRS");
  }

 private:
  QByteArray m_old;
  bool m_had;
};

}  // namespace

class DesktopEntriesTest : public QObject {
  Q_OBJECT
 private slots:
  void findsEntriesInTheirFoldersInOrder() {
    TestEnvironment::IsolatedHome home;
    const QString system = home.filePath("system");
    DataDirs dirs(home.filePath("relative-is-ignored") + ":" + system + ":not/absolute");
    const QString user = home.filePath(".local/share/applications");
    writeEntry(system + "/applications", "org.example.Racer.desktop",
               "[Desktop Entry]\nType=Application\nName=Racer\nName[de]=Renner\n"
               "Categories=Game;RacingGame;\n\n[Desktop Action new]\nName=New Race\nCategories=Office;\n");
    writeEntry(system + "/applications", "org.example.Editor.desktop",
               "[Desktop Entry]\nName=Editor\nCategories=Utility;TextEditor;\nStartupWMClass=ed-main\n");
    // The user's own copy wins; a Hidden one removes the application altogether.
    writeEntry(user, "org.example.Editor.desktop", "[Desktop Entry]\nName=My Editor\nCategories=Utility;\n");
    writeEntry(user, "org.example.Gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n");
    writeEntry(system + "/applications", "org.example.Gone.desktop", "[Desktop Entry]\nName=Gone\n");
    writeEntry(system + "/applications", "org.example.Viewer.desktop",
               "[Desktop Entry]\nName=Viewer\nStartupWMClass=viewer-main\n");

    QCOMPARE(DesktopEntries::applicationFolders().first(), user);
    const auto racer = DesktopEntries::find("org.example.Racer");
    QVERIFY(racer);
    QCOMPARE(racer->name, QStringLiteral("Racer"));
    QCOMPARE(racer->categories, (QStringList{"Game", "RacingGame"}));
    QCOMPARE(DesktopEntries::find("org.example.Racer.desktop")->id, QStringLiteral("org.example.Racer"));
    QCOMPARE(DesktopEntries::find("org.example.Editor")->name, QStringLiteral("My Editor"));
    QVERIFY(!DesktopEntries::find("org.example.Gone"));
    QVERIFY(!DesktopEntries::find("org.example.Missing"));
    // An id never reaches outside the folders.
    writeEntry(home.filePath("elsewhere"), "evil.desktop", "[Desktop Entry]\nName=Evil\n");
    QVERIFY(!DesktopEntries::find("../../elsewhere/evil"));
    QVERIFY(!DesktopEntries::find(""));

    // Window classes: by id (also lower-cased), else by StartupWMClass.
    QCOMPARE(DesktopEntries::forWindowClass("org.example.Racer").value_or(DesktopEntry{}).id,
             QStringLiteral("org.example.Racer"));
    writeEntry(user, "terminal.desktop", "[Desktop Entry]\nName=Terminal\n");
    QCOMPARE(DesktopEntries::forWindowClass("Terminal").value_or(DesktopEntry{}).id, QStringLiteral("terminal"));
    QCOMPARE(DesktopEntries::forWindowClass("Viewer-Main").value_or(DesktopEntry{}).id, QStringLiteral("org.example.Viewer"));
    QVERIFY(!DesktopEntries::forWindowClass("ed-main"));  // only the overridden system copy named it
    QVERIFY(!DesktopEntries::forWindowClass("NoSuchClass"));
    QVERIFY(!DesktopEntries::forWindowClass(""));
  }

  void readsTheEnvironmentNamesOfAProcess() {
    QProcess child;
    QProcessEnvironment environment;
    environment.insert("SteamAppId", "570");
    environment.insert("LANG", "C");
    child.setProcessEnvironment(environment);
    child.start("/bin/sleep", {"30"});
    QVERIFY(child.waitForStarted());
    // The child may be reported started before its exec has replaced the parent's environment.
    QStringList names;
    QTRY_VERIFY_WITH_TIMEOUT((names = ProcessEnvironment::variableNames(child.processId())).contains("SteamAppId"), 5000);
    QVERIFY(names.contains("LANG"));
    QVERIFY(!names.contains("HOME"));
    child.kill();
    child.waitForFinished();
    QVERIFY(ProcessEnvironment::variableNames(0).isEmpty());
  }
};

QUILLORA_TEST_MAIN(DesktopEntriesTest)
#include "test_desktop_entries.moc"
