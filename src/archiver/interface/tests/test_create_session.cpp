#include "platform/testing/test_registry.h"
#include "archiver/interface/create_session.h"

#include "archiver/interface/archiver_options.h"
#include "platform/foundation/user_defaults.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList createSessionNames(const QList<ArchiverCreateItem>& items) {
  QStringList names;
  for (const ArchiverCreateItem& item : items) names.append(item.name);
  return names;
}

}  // namespace

class CreateSessionTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  QString file(const QString& name, qint64 size, const QDateTime& modified = {}) {
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(size, 'x'));
    f.close();
    if (modified.isValid()) {
      f.open(QIODevice::ReadWrite);
      f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    return path;
  }

 private slots:
  void stagingSkipsDuplicatesAndNamesASingleItem() {
    CreateSession session;
    QSignalSpy itemsChanged(&session, &CreateSession::itemsChanged);
    const QString photo = file("photo.png", 10);
    session.stageItems({photo, photo});
    session.stageItems({photo});
    QCOMPARE(session.items().size(), 1);
    QCOMPARE(itemsChanged.count(), 1);
    QCOMPARE(session.archiveBaseName(), QString("photo.png"));

    // Only the exact "Archive" is replaced, and only by a single item.
    const QList<std::pair<QString, QStringList>> cases = {{"archive", {photo}}, {"Holiday", {photo}},
                                                          {"Archive", {file("a.txt", 1), file("b.txt", 1)}}};
    for (const auto& [name, urls] : cases) {
      CreateSession other;
      other.setArchiveBaseName(name);
      other.stageItems(urls);
      QCOMPARE(other.archiveBaseName(), name);
    }
  }

  void describesFilesFoldersAndMissingPaths() {
    const QDateTime when(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    const ArchiverCreateItem png = ArchiverCreateItem::describing(file("shot.png", 1234, when));
    QCOMPARE(png.name, QString("shot.png"));
    QCOMPARE(png.byteSize, 1234);
    QCOMPARE(png.kind, QString("PNG image"));
    QCOMPARE(png.modified, std::optional(when));

    QDir().mkpath(m_dir.filePath("folder/inner"));
    file("folder/inner/big.bin", 5000);
    const ArchiverCreateItem folder = ArchiverCreateItem::describing(m_dir.filePath("folder"));
    QCOMPARE(folder.byteSize, 0);  // a folder's contents are not measured here
    QVERIFY(!folder.kind.isEmpty() && folder.kind != "File");

    const ArchiverCreateItem missing = ArchiverCreateItem::describing(m_dir.filePath("missing.png"));
    QCOMPARE(missing.kind, QString("File"));
    QCOMPARE(missing.byteSize, 0);
    QVERIFY(!missing.modified);
    const ArchiverCreateItem missingFolder = ArchiverCreateItem::describing(m_dir.filePath("gone") + "/");
    QCOMPARE(missingFolder.kind, QString("Folder"));
    QCOMPARE(missingFolder.name, QString("gone"));
    QVERIFY(ArchiverCreateItem::describing(m_dir.filePath("missing.png")).id != missing.id);
  }

  void sortsAreStableAndLeaveTheStagingOrder() {
    const QDateTime older(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime newer(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC);
    CreateSession session;
    QDir().mkpath(m_dir.filePath("sort/dir"));
    session.stageItems({file("sort/b.txt", 10, older), file("sort/A.txt", 5 * 1024 * 1024, newer), m_dir.filePath("sort/dir"),
                        file("sort/a.txt", 10, newer), file("sort/small.bin", 1024, older), m_dir.filePath("sort/none.txt")});
    const QStringList staged{"b.txt", "A.txt", "dir", "a.txt", "small.bin", "none.txt"};
    QCOMPARE(createSessionNames(session.sortedItems()), (QStringList{"A.txt", "a.txt", "b.txt", "dir", "none.txt", "small.bin"}));
    session.setSortBy(ArchiverItemSort::size);
    QCOMPARE(createSessionNames(session.sortedItems()), (QStringList{"A.txt", "small.bin", "b.txt", "a.txt", "dir", "none.txt"}));
    session.setSortBy(ArchiverItemSort::date);
    // The folder was made just now; an item without a date goes last; equal dates keep their order.
    const QStringList byDate = createSessionNames(session.sortedItems());
    QCOMPARE(byDate, (QStringList{"dir", "A.txt", "a.txt", "b.txt", "small.bin", "none.txt"}));
    QCOMPARE(createSessionNames(session.items()), staged);
    QCOMPARE(fromRawValue<ArchiverItemSort>("size"), std::optional(ArchiverItemSort::size));
    QVERIFY(!fromRawValue<ArchiverItemSort>("kind"));
    QCOMPARE(archiverItemSortLabel(ArchiverItemSort::date), QString("Date Modified"));

    session.removeItem(QUuid::createUuid());
    QCOMPARE(createSessionNames(session.items()), staged);
    session.removeItem(session.items()[2].id);
    QCOMPARE(createSessionNames(session.items()), (QStringList{"b.txt", "A.txt", "a.txt", "small.bin", "none.txt"}));
  }

  void passwordCheck_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("valid");
    QTest::newRow("off, both empty") << false << "" << "" << true;
    QTest::newRow("off, differing") << false << "a" << "b" << true;
    QTest::newRow("on, empty") << true << "" << "" << false;
    QTest::newRow("on, trailing space") << true << "secret" << "secret " << false;
    QTest::newRow("on, letter case") << true << "Secret" << "secret" << false;
    QTest::newRow("on, equal with spaces") << true << " s p " << " s p " << true;
  }
  void passwordCheck() {
    QFETCH(bool, enabled);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(bool, valid);
    CreateSession session;
    session.setEncryptionEnabled(enabled);
    session.setPassword(password);
    session.setPasswordConfirm(confirm);
    QCOMPARE(session.isPasswordValid(), valid);
  }

  void optionsLoadAndStoreThroughTheirKeys() {
    auto defaults = UserDefaults::makeScratch();
    CreateSession session;
    QSignalSpy formatChanged(&session, &CreateSession::formatChanged);
    session.loadStoredOptions(*defaults);
    QCOMPARE(formatChanged.count(), 0);  // the defaults equal the initial values
    QCOMPARE(session.archiveBaseName(), QString("Archive"));

    defaults->set(ArchiverOptionKeys::format, "tar");
    defaults->set(ArchiverOptionKeys::compressionLevel, "high");
    defaults->set(ArchiverOptionKeys::encryptionEnabled, true);
    defaults->set(ArchiverOptionKeys::zipEncryptionMethod, "zipCrypto");
    defaults->set(ArchiverOptionKeys::defaultBaseName, "Holiday.zip");
    session.setPassword("typed");
    session.loadStoredOptions(*defaults);
    QCOMPARE(formatChanged.count(), 1);
    QCOMPARE(session.format(), ArchiveFormat::tar);
    QCOMPARE(session.compressionLevel(), ArchiveCompressionLevel::high);
    QVERIFY(session.encryptionEnabled());
    QCOMPARE(session.zipEncryptionMethod(), ZipEncryptionMethod::zipCrypto);
    QCOMPARE(session.archiveBaseName(), QString("Holiday"));
    QCOMPARE(session.password(), QString("typed"));

    session.setFormat(ArchiveFormat::sevenZip);
    session.setArchiveBaseName("  Trip: day 1.7z ");
    session.storeOptions(*defaults);
    QCOMPARE(defaults->stringValue(ArchiverOptionKeys::format), QString("sevenZip"));
    QCOMPARE(defaults->stringValue(ArchiverOptionKeys::compressionLevel), QString("high"));
    QCOMPARE(defaults->boolValue(ArchiverOptionKeys::encryptionEnabled), true);
    QCOMPARE(defaults->stringValue(ArchiverOptionKeys::zipEncryptionMethod), QString("zipCrypto"));
    QCOMPARE(defaults->stringValue(ArchiverOptionKeys::defaultBaseName), QString("Trip day 1"));
    QVERIFY(!defaults->storedKeys().join(',').contains("Password", Qt::CaseInsensitive));
  }
};

QUILLORA_TEST_MAIN(CreateSessionTest)
#include "test_create_session.moc"
