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

  // A request that never gets to run (the application quits with it still queued) still
  // completes, once, as failed.
  void aRequestThatCannotRunCompletesOnceAsFailed() {
    QList<FileManagerReveal::Outcome> outcomes;
    FileManagerReveal::showItems({QStringLiteral("/srv/captures/one.png")},
                                 [&](FileManagerReveal::Outcome o) { outcomes.append(o); });
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    QCOMPARE(outcomes, QList<FileManagerReveal::Outcome>{FileManagerReveal::Outcome::failed});
    QTest::qWait(50);
    QCOMPARE(outcomes.size(), 1);
  }
};

QUILLORA_TEST_MAIN(FileManagerRevealTest)
#include "test_file_manager_reveal.moc"
