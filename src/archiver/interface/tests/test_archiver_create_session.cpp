#include "platform/testing/test_registry.h"
#include "archiver/interface/archiver_create_workflow.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/media/named_sound_player.h"
#include "fixtures/archiver_workflow_fixture.h"

#include <QtTest>

// The create workflow with the application's own feedback: the reveal in the (mock) file
// manager and the completion sound on the sound server.
class ArchiverCreateSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void aStagedPhotoBecomesAZipThatIsRevealedRecordedAndHeard() {
    const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
    const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
    ArchiverWorkflowFixture f(/*withSevenZip=*/true, /*recordFeedback=*/false);
    QStringList played;
    NamedSoundPlayer::shared().setPlayObserver([&played](const QString& name) { played.append(name); });
    clearDBusMockCalls(fileManager, fileManagerPath);
    const QString photo = f.makeFile("Pictures/photo.png", QByteArray(5000, 'p'));

    f.composeAndStart({photo});
    QVERIFY(f.waitUntilNotOperating());
    QVERIFY2(f.alerts.alerts.isEmpty(), qPrintable(f.alerts.alerts.value(0).message));
    const QString archive = f.downloads("photo.png.zip");
    QVERIFY(QFileInfo(archive).isFile());
    QCOMPARE(f.workflow->viewState(), ArchiverDropViewState::success("Archive created successfully."));
    QCOMPARE(played, QStringList{"Ping"});
    QTRY_COMPARE(dbusMockCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems")).size(), 1);
    const auto call = dbusMockCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems")).first();
    QCOMPARE(dbusStringList(call.arguments.at(0)), QStringList{QUrl::fromLocalFile(archive).toString(QUrl::FullyEncoded)});

    // The history file on disk holds the record.
    const auto stored = ArchiveHistoryManager::decode(workflowSessionFile(f.home.filePath("archiver-history.json")));
    QVERIFY(stored && stored->size() == 1);
    QCOMPARE(stored->first().byteCount, std::optional(QFileInfo(archive).size()));
    QCOMPARE(stored->first().sourceItemPaths, std::optional(QStringList{photo}));
    QCOMPARE(f.defaults->stringValue(ArchiverOptionKeys::defaultBaseName), QString("photo.png"));
    f.clock.advance(2000);
    QVERIFY(f.workflow->viewState().isIdle());
    QVERIFY(f.session.items().isEmpty());

    // The same photo again takes the next free name; the first archive stays as it was.
    const QByteArray first = workflowSessionFile(archive);
    f.composeAndStart({photo});
    QVERIFY(f.waitUntilNotOperating());
    QVERIFY(QFileInfo(f.downloads("photo.png 2.zip")).isFile());
    QCOMPARE(workflowSessionFile(archive), first);
    QCOMPARE(f.history->entries().first().archiveName, QString("photo.png 2.zip"));

    // Sounds off: nothing plays, the rest is unchanged.
    f.defaults->set(ArchiverOptionKeys::playSoundOnComplete, false);
    f.composeAndStart({photo});
    QVERIFY(f.waitUntilNotOperating());
    QCOMPARE(played.size(), 2);
    QCOMPARE(f.history->entries().size(), 3);
    NamedSoundPlayer::shared().setPlayObserver({});
  }

 private:
  static QByteArray workflowSessionFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

QUILLORA_TEST_MAIN(ArchiverCreateSessionTest)
#include "test_archiver_create_session.moc"
