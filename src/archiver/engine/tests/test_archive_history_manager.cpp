#include "platform/testing/test_registry.h"
#include "archiver/engine/archive_history_manager.h"
#include "archiver_runner_fixtures.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiverRunnerFixtures;

class ArchiveHistoryManagerTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString path(const QString& relative) const { return m_dir.filePath(relative); }

  static ArchiveHistoryEntry entryNumber(int n) {
    ArchiveHistoryEntry entry = ArchiveHistoryEntry::extracted(QString("/a/n%1.zip").arg(n), "/out");
    entry.date = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(n);
    return entry;
  }

  static QJsonArray fileArray(const QString& file) { return QJsonDocument::fromJson(readFile(file)).array(); }

 private slots:
  void keepsTheNewestFiftyInTheFileForm() {
    const QString file = path("fifty/archiver-history.json");
    {
      ArchiveHistoryManager history(file);
      for (int n = 1; n <= 50; ++n) history.record(entryNumber(n));
    }
    ArchiveHistoryManager again(file);  // a new run reads the file once, at its first record
    writeFile(path("fifty/src/a.txt"), "aaaa");
    writeFile(path("fifty/o.zip"), "0123456789");
    again.record(ArchiveHistoryEntry::created(path("fifty/o.zip"), {path("fifty/src/a.txt"), path("fifty/src"), "/x"}));
    QCOMPARE(again.entries().size(), 50);
    QCOMPARE(again.entries().first().archiveName, QString("o.zip"));
    QCOMPARE(again.entries().last().archiveName, QString("n2.zip"));  // n1, the oldest, fell off

    const QByteArray bytes = readFile(file);
    QVERIFY(!bytes.contains("null"));
    QVERIFY(!bytes.contains("\\/"));
    QVERIFY(bytes.contains("\n    {\n        \"archiveName\""));
    const QJsonArray array = fileArray(file);
    QCOMPARE(array.size(), 50);
    const QJsonObject created = array.first().toObject();
    QCOMPARE(created.keys(), QStringList({"archiveName", "archivePath", "byteCount", "date", "destinationPath", "id",
                                          "operation", "sourceItemPaths"}));
    QCOMPARE(created.value("byteCount").toInteger(), 10);
    QCOMPARE(created.value("operation").toString(), QString("create"));
    QCOMPARE(created.value("destinationPath").toString(), path("fifty"));
    QCOMPARE(created.value("sourceItemPaths").toArray().size(), 3);
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(created.value("date").toString()).hasMatch());
    QCOMPARE(created.value("id").toString(), created.value("id").toString().toUpper());
    const QJsonObject extracted = array.at(1).toObject();
    QVERIFY(!extracted.contains("byteCount") && !extracted.contains("sourceItemPaths"));
    QCOMPARE(ArchiveHistoryManager::decode(bytes), std::optional(again.entries()));
  }

  void unreadableFilesAreSetAside_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("behindALink");  // kept by the user elsewhere: the link stays, the next save goes there
    QTest::newRow("invalid JSON") << QByteArray("[{") << false;
    QTest::newRow("invalid JSON, behind a link") << QByteArray("[{") << true;
    QTest::newRow("record without date")
        << QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","archiveName":"a.zip","operation":"create","destinationPath":"\/x"}])") << false;
    QTest::newRow("unknown operation")
        << QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","archiveName":"a.zip","operation":"move","date":"2026-01-01T00:00:00Z","destinationPath":"/x"}])") << false;
    QTest::newRow("fractional date")
        << QByteArray(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","archiveName":"a.zip","operation":"create","date":"2026-01-01T00:00:00.5Z","destinationPath":"/x"}])") << false;
  }
  void unreadableFilesAreSetAside() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, behindALink);
    const QString folder = path(QString("bad/%1").arg(QTest::currentDataTag()).replace(' ', '_').remove(','));
    const QString elsewhere = folder + "/kept/history.json";
    writeFile(behindALink ? elsewhere : folder + "/archiver-history.json", contents);
    if (behindALink) QVERIFY(QFile::link(elsewhere, folder + "/archiver-history.json"));
    LogCapture log;
    ArchiveHistoryManager history(folder + "/archiver-history.json");
    history.record(entryNumber(7));
    QCOMPARE(history.entries().size(), 1);
    QCOMPARE(fileArray(folder + "/archiver-history.json").size(), 1);
    QCOMPARE(QFileInfo(folder + "/archiver-history.json").isSymLink(), behindALink);
    if (behindALink) QCOMPARE(fileArray(elsewhere).size(), 1);
    const QStringList aside = QDir(folder).entryList({"archiver-history.json.corrupt-*"});
    QCOMPARE(aside.size(), 1);
    QVERIFY(!QFileInfo(folder + "/" + aside.first()).isSymLink());
    QCOMPARE(readFile(folder + "/" + aside.first()), contents);
    QVERIFY(log.contains("kept aside as " + aside.first()));
  }

  void readsEscapedSlashesAndLowerCaseIds() {
    const auto decoded = ArchiveHistoryManager::decode(
        R"([{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","archiveName":"a.zip","operation":"extract","date":"2026-01-01T00:00:00Z","destinationPath":"\/x\/y","extra":1}])");
    QVERIFY(decoded);
    QCOMPARE(decoded->first().destinationPath, QString("/x/y"));
    QCOMPARE(decoded->first().id, QString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    QCOMPARE(decoded->first().archivePath, std::nullopt);
  }

  void sharedHistoryLivesInTheDataFolder() {
    TestEnvironment::IsolatedHome home;
    QCOMPARE(ArchiveHistoryManager::historyFileURL(), home.filePath(".local/share/Quillora/archiver-history.json"));
    QVERIFY(QFileInfo(home.filePath(".local/share/Quillora")).isDir());
  }
};

QUILLORA_TEST_MAIN(ArchiveHistoryManagerTest)
#include "test_archive_history_manager.moc"
