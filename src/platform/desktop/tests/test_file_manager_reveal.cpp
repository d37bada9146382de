#include "platform/testing/test_registry.h"
#include "platform/desktop/file_manager_reveal.h"

#include <QtTest>

// Without a file manager on the bus the folder of the first file opens instead.
class FileManagerRevealTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillora-test-bus"); }

  void withoutAFileManagerTheFolderOpens() {
    QList<QUrl> opened;
    FileManagerReveal::setFolderOpener([&](const QUrl& url) {
      opened.append(url);
      return true;
    });
    std::optional<FileManagerReveal::Outcome> outcome;
    FileManagerReveal::showItems({QStringLiteral("/srv/captures/one.png"), QStringLiteral("/srv/other/two.png")},
                                 [&](FileManagerReveal::Outcome o) { outcome = o; });
    QTRY_VERIFY(outcome.has_value());
    FileManagerReveal::setFolderOpener({});
    QCOMPARE(*outcome, FileManagerReveal::Outcome::openedFolder);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/captures"))});
  }
};

QUILLORA_TEST_MAIN(FileManagerRevealTest)
#include "test_file_manager_reveal.moc"
