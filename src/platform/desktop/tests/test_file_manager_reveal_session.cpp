#include "platform/testing/test_registry.h"
#include "platform/desktop/file_manager_reveal.h"
#include "platform/desktop/folder_handler.h"

#include "platform/testing/test_environment.h"
#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/testing/desktop_handler_log.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
}  // namespace

class FileManagerRevealSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void showsEveryFileInOneShowItemsCall() {
    clearDBusMockCalls(kService, kPath);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("Screenshot Display1.png"));
    const QString second = dir.filePath(QStringLiteral("Screenshot #2.png"));
    for (const QString& p : {first, second}) {
      QFile f(p);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    bool folderOpened = false;
    FileManagerReveal::setFolderOpener([&](const QUrl&) { return folderOpened = true; });
    std::optional<FileManagerReveal::Outcome> outcome;
    FileManagerReveal::showItems({first, second}, [&](FileManagerReveal::Outcome o) { outcome = o; });
    QTRY_VERIFY(outcome.has_value());
    FileManagerReveal::setFolderOpener({});

    QCOMPARE(*outcome, FileManagerReveal::Outcome::shownInFileManager);
    QVERIFY(!folderOpened);
    const auto calls = dbusMockCalls(kService, kPath, QStringLiteral("ShowItems"));
    QCOMPARE(calls.size(), 1);
    const QStringList uris = dbusStringList(calls.first().arguments.at(0));
    QCOMPARE(uris, (QStringList{QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded),
                                QUrl::fromLocalFile(second).toString(QUrl::FullyEncoded)}));
  }

  // Where no file manager answers, the folder opens with the desktop's folder handler (the
  // session's mimeapps.list names its stand-in), never through the web browser.
  void theFolderOpensWithTheDesktopsFolderHandler() {
    QTemporaryDir dir;
    DesktopHandlerLog handlers;
    QVERIFY(FolderHandler::open(QUrl::fromLocalFile(dir.path())));
    QTRY_VERIFY_WITH_TIMEOUT(!handlers.calls().isEmpty(), 5000);
    const QList<DesktopHandlerCall> calls = handlers.calls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().role, QStringLiteral("file-manager"));
    QCOMPARE(calls.first().arguments, QStringList{QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded)});
  }
};

QUILLORA_TEST_MAIN(FileManagerRevealSessionTest)
#include "test_file_manager_reveal_session.moc"
