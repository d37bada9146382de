// The desktop's folder handler as the mimeapps.list files name it, and the command line a desktop
// entry's Exec= gives for a folder.
#include "platform/testing/test_registry.h"

#include "platform/desktop/desktop_entries.h"
#include "platform/desktop/folder_handler.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeHandlerFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(contents);
}

QByteArray handlerEntry(const QByteArray& exec, const QByteArray& extra = {}) {
  return "[Desktop Entry]\nType=Application\nName=App\nExec=" + exec + "\n" + extra;
}

QString handlerId() {
  const std::optional<DesktopEntry> handler = FolderHandler::find();
  return handler ? handler->id : QStringLiteral("none");
}

}  // namespace

class FolderHandlerTest : public QObject {
  Q_OBJECT

 private slots:
  void theListsDecideInTheirOrder() {
    QTemporaryDir root;
    const QString config = root.filePath(QStringLiteral("config"));
    const QString data = root.filePath(QStringLiteral("data"));
    const QString system = root.filePath(QStringLiteral("share"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("etc"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system));
    qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
    const QString apps = system + QStringLiteral("/applications");
    for (const char* id : {"files", "nemo", "folders", "editor"}) writeHandlerFile(apps + QLatin1Char('/') + QLatin1String(id) + ".desktop", handlerEntry("true %U"));
    writeHandlerFile(apps + QStringLiteral("/manager.desktop"),
              handlerEntry("true %U", "MimeType=inode/directory;\nCategories=System;FileManager;\n"));
    writeHandlerFile(apps + QStringLiteral("/code.desktop"), handlerEntry("true %F", "MimeType=text/plain;inode/directory;\n"));

    // Nothing names a handler: an installed file manager that opens folders, never an editor.
    QCOMPARE(handlerId(), QStringLiteral("manager"));
    writeHandlerFile(apps + QStringLiteral("/manager.desktop"), handlerEntry("true %U", "Categories=FileManager;\n"));
    QCOMPARE(handlerId(), QStringLiteral("none"));

    // An association the system list adds, unless the user's list removed it.
    writeHandlerFile(apps + QStringLiteral("/mimeapps.list"), "[Added Associations]\ninode/directory=folders.desktop;\n");
    QCOMPARE(handlerId(), QStringLiteral("folders"));
    writeHandlerFile(config + QStringLiteral("/mimeapps.list"), "[Removed Associations]\ninode/directory=folders.desktop;\n");
    QCOMPARE(handlerId(), QStringLiteral("none"));

    // A default wins; one that is not installed is passed over; the user's list before the
    // system's, and in each folder the current desktop's list before the general one.
    writeHandlerFile(apps + QStringLiteral("/mimeapps.list"), "[Default Applications]\ninode/directory=nemo.desktop\n");
    QCOMPARE(handlerId(), QStringLiteral("nemo"));
    writeHandlerFile(config + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ninode/directory=gone.desktop;files.desktop;\n");
    QCOMPARE(handlerId(), QStringLiteral("files"));
    writeHandlerFile(config + QStringLiteral("/test-mimeapps.list"), "[Default Applications]\ninode/directory=editor.desktop\n");
    QCOMPARE(handlerId(), QStringLiteral("editor"));
  }

  void execGivesTheCommandLine_data() {
    QTest::addColumn<QByteArray>("exec");
    QTest::addColumn<QStringList>("expected");  // after the program; "none": no command line
    const QString path = QStringLiteral("/srv/my captures");
    const QString url = QStringLiteral("file:///srv/my%20captures");
    QTest::newRow("url") << QByteArray("true --select %U") << QStringList{QStringLiteral("--select"), url};
    QTest::newRow("path, quoted program") << QByteArray("\"true\" %f") << QStringList{path};
    QTest::newRow("icon, name, percent") << QByteArray("true %i %c 100%%")
                                         << QStringList{QStringLiteral("--icon"), QStringLiteral("folder"),
                                                        QStringLiteral("App"), QStringLiteral("100%")};
    QTest::newRow("quoted code stays, deprecated go")
        << QByteArray("true \"%u\" \"two words\" %k %d --x=%u")
        << QStringList{QStringLiteral("%u"), QStringLiteral("two words"), QStringLiteral("--x=") + url};
    // The file's escapes first (\s a space, which then separates), then the quoting.
    QTest::newRow("string escapes") << QByteArray("true a\\sb \"c\\\\\"d\"")
                                    << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c\"d")};
    QTest::newRow("unterminated quote") << QByteArray("true \"%u") << QStringList{QStringLiteral("none")};
    QTest::newRow("missing program") << QByteArray("quillora-no-such-program %u") << QStringList{QStringLiteral("none")};
    QTest::newRow("empty") << QByteArray("") << QStringList{QStringLiteral("none")};
  }
  void execGivesTheCommandLine() {
    QFETCH(QByteArray, exec);
    QFETCH(QStringList, expected);
    const std::optional<DesktopEntry> parsed = DesktopEntries::parse(handlerEntry(exec, "Icon=folder\n"), QStringLiteral("app"));
    QVERIFY(parsed);
    const auto command = DesktopEntries::commandLine(*parsed, QUrl::fromLocalFile(QStringLiteral("/srv/my captures")));
    if (expected == QStringList{QStringLiteral("none")}) {
      QVERIFY(!command);
      return;
    }
    QVERIFY(command);
    QCOMPARE(command->first(), QStandardPaths::findExecutable(QStringLiteral("true")));
    QCOMPARE(command->mid(1), expected);
  }

  void tryExecThatIsMissingGivesNothing() {
    const auto parsed = DesktopEntries::parse(handlerEntry("true %u", "TryExec=quillora-no-such-program\n"), QStringLiteral("app"));
    QVERIFY(parsed);
    QVERIFY(!DesktopEntries::commandLine(*parsed, QUrl::fromLocalFile(QStringLiteral("/srv"))));
  }
};

QUILLORA_TEST_MAIN(FolderHandlerTest)
#include "test_folder_handler.moc"
