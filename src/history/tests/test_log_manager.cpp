#include "platform/testing/test_registry.h"
#include "history/history_file_codec.h"
#include "history/log_manager.h"
#include "history/screenshot_file_extension.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/trash.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "fixtures/history_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
using Type = LogManager::EventType;

QJsonArray storedArray(const QString& path) { return QJsonDocument::fromJson(HistoryFixture::read(path)).array(); }

QStringList fileNames(const QList<LogManager::LogEvent>& events) {
  QStringList names;
  for (const auto& e : events) names << e.fileName;
  return names;
}
}  // namespace

class LogManagerTest : public QObject {
  Q_OBJECT
 private slots:
  void aSavedCaptureIsStoredInTheFileFormat() {
    HistoryFixture f;
    const QString a = f.write("Screenshot 2026-12-15 at 14.03.27.png", QByteArray(2048, 'x'));
    LogCapture log;
    {
      LogManager manager(f.store, f.access(), Scheduler::main());
      QSignalSpy changed(&manager, &LogManager::eventsChanged);
      manager.addEvent(a, Type::screenshot);
      manager.addEvent(a, Type::recording);  // the same file again: a second record
      manager.addEvent(f.captures + "/gone.png", Type::screenshot);  // no file: nothing, no line
      QCOMPARE(changed.count(), 2);
    }
    QVERIFY(!log.contains("gone.png"));
    const QByteArray bytes = HistoryFixture::read(f.store);
    QVERIFY(!bytes.contains('\n'));
    QVERIFY(bytes.contains("\\/Captures\""));
    const QJsonArray array = storedArray(f.store);
    QCOMPARE(array.size(), 2);
    const QJsonObject first = array[0].toObject();
    QVERIFY(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(first["id"].toString()).hasMatch());
    QCOMPARE(first["type"].toString(), "screenshot");
    QCOMPARE(first["fileName"].toString(), "Screenshot 2026-12-15 at 14.03.27.png");
    QCOMPARE(first["saveLocation"].toString(), f.captures);
    const double expected = double(QDateTime::currentSecsSinceEpoch() - 978307200);
    QVERIFY(qAbs(first["date"].toDouble() - expected) < 5);
    QCOMPARE(first["fileSize"].toInteger(), 2048);
    const auto bookmark = QByteArray::fromBase64Encoding(first["bookmarkData"].toString().toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(bookmark && !bookmark.decoded.isEmpty());
    QCOMPARE(array[1].toObject()["type"].toString(), "recording");
    QVERIFY(first["id"] != array[1].toObject()["id"]);

    LogManager reloaded(f.store, f.access(), Scheduler::main());
    QCOMPARE(reloaded.events().size(), 2);
    QCOMPARE(reloaded.events()[0].filePath(), a);
    QCOMPARE(reloaded.events()[0].fileSize, 2048);
    QVERIFY(qAbs(reloaded.events()[0].date.secsTo(QDateTime::currentDateTimeUtc())) < 5);
  }

  void recordsRoundTripWithAndWithoutBookmarkAndFirstBuildDates() {
    LogManager::LogEvent plain{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", Type::recording, "a.mov", "/x/y",
                               QDateTime::fromMSecsSinceEpoch(978307200500, Qt::UTC), 12, {}};
    LogManager::LogEvent marked = plain;
    marked.id = "A621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    marked.bookmarkData = "ref";
    marked.incomplete = true;  // a recording kept only up to a failure
    const QByteArray bytes = HistoryFileCodec::encode({plain, marked});
    QVERIFY(bytes.startsWith("[{\""));
    QCOMPARE(QJsonDocument::fromJson(bytes).array()[0].toObject().contains("bookmarkData"), false);
    QCOMPARE(QJsonDocument::fromJson(bytes).array()[0].toObject().contains("incomplete"), false);
    QCOMPARE(QJsonDocument::fromJson(bytes).array()[1].toObject()["incomplete"].toBool(), true);
    QCOMPARE(QJsonDocument::fromJson(bytes).array()[0].toObject()["date"].toDouble(), 0.5);
    const auto decoded = HistoryFileCodec::decode(bytes);
    QVERIFY(decoded.errors.isEmpty());
    QCOMPARE(decoded.events, (QList<LogManager::LogEvent>{plain, marked}));

    // The first builds wrote ISO dates and lower-case ids.
    const auto legacy = HistoryFileCodec::decode(
        QJsonDocument(QJsonArray{QJsonObject{{"id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"},
                                             {"type", "screenshot"},
                                             {"fileName", "a.png"},
                                             {"saveLocation", "/x"},
                                             {"date", "2026-12-15T14:03:27Z"},
                                             {"fileSize", 3},
                                             {"extra", true}}})
            .toJson());
    QVERIFY(legacy.errors.isEmpty());
    QCOMPARE(legacy.events[0].id, plain.id);
    QCOMPARE(legacy.events[0].date, QDateTime(QDate(2026, 12, 15), QTime(14, 3, 27), Qt::UTC));
  }

  void badRecordsAreSkippedAndTheFileKeptAside() {
    HistoryFixture f;
    f.write("a.png");
    const QString b = f.write("b.png");
    f.write("c.png");
    LogManager::LogEvent ea{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", Type::screenshot, "a.png", f.captures,
                            QDateTime::currentDateTimeUtc(), 7, {}};
    LogManager::LogEvent eb = ea, ec = ea;
    eb.id = "B621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    eb.fileName = "b.png";
    ec.id = "C621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    ec.fileName = "c.png";
    QJsonArray array = QJsonDocument::fromJson(HistoryFileCodec::encode({ea, eb, ec})).array();
    QJsonObject broken = array[1].toObject();
    broken.remove("fileSize");
    array[1] = broken;
    const QByteArray original = QJsonDocument(array).toJson(QJsonDocument::Indented);
    QDir().mkpath(QFileInfo(f.store).absolutePath());
    QFile file(f.store);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();

    LogCapture log;
    LogManager manager(f.store, f.access(), Scheduler::main());
    QCOMPARE(fileNames(manager.events()), (QStringList{"a.png", "c.png"}));
    QVERIFY(log.contains("Failed to load log events: record 2 of 3: “fileSize” is missing"));
    // Set aside at once and rewritten with what could be read, so the next start finds it whole.
    manager.flushWrites();
    const QStringList aside = QDir(QFileInfo(f.store).absolutePath()).entryList({"activity.json.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(HistoryFixture::read(QFileInfo(f.store).absolutePath() + "/" + aside.first()), original);
    QCOMPARE(storedArray(f.store).size(), 2);
    QCOMPARE(manager.damageNotice()->keptRecords, 2);
    QCOMPARE(manager.damageNotice()->asidePath, QFileInfo(f.store).absolutePath() + "/" + aside.first());
    manager.addEvent(b, Type::screenshot);
    manager.flushWrites();
    QCOMPARE(storedArray(f.store).size(), 3);
    QCOMPARE(QDir(QFileInfo(f.store).absolutePath()).entryList({"activity.json.damaged-*"}).size(), 1);
    LogManager again(f.store, f.access(), Scheduler::main());
    QVERIFY(!again.damageNotice());

    // A file that is not JSON at all: nothing loads, and it too is kept aside.
    HistoryFixture g;
    QDir().mkpath(QFileInfo(g.store).absolutePath());
    QFile junk(g.store);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("{not json");
    junk.close();
    LogManager fresh(g.store, g.access(), Scheduler::main());
    QVERIFY(fresh.events().isEmpty());
    fresh.clearAll();
    fresh.flushWrites();
    QCOMPARE(HistoryFixture::read(g.store), QByteArray("[]"));
    const QStringList junkAside = QDir(QFileInfo(g.store).absolutePath()).entryList({"activity.json.damaged-*"});
    QCOMPARE(junkAside.size(), 1);
    QCOMPARE(HistoryFixture::read(QFileInfo(g.store).absolutePath() + "/" + junkAside.first()), QByteArray("{not json"));
  }

  void privatePathsAreNeverProbed() {
    HistoryFixture f;
    const QString secret = f.home.filePath("Documents");
    const QString inside = f.write("s.png", "x", secret);
    f.privateFolders->insert(secret);
    LogCapture log;
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(inside, Type::screenshot);
    QVERIFY(manager.events().isEmpty());
    QVERIFY(log.hasLine("[QuilloraTCC] LogManager skip protected without scope path=" + inside));
    const auto missing = manager.updateEntry(inside, "X", Type::screenshot, QDateTime::currentDateTimeUtc());
    QVERIFY(missing && missing->kind == CaptureHistoryFileRenamerError::Kind::fileNotFound);
  }

  void availabilityOrderAndTheTrash() {
    HistoryFixture f;
    const QString shot = f.write("shot.png");
    const QString movie = f.write("movie.mov");
    const QString trashed = f.write("trashed.png");
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(shot, Type::screenshot);
    manager.addEvent(movie, Type::recording);
    manager.addEvent(trashed, Type::screenshot);
    // Dates decide the list order, not the stored order.
    const LogManager::LogEvent first = manager.events()[0];
    const LogManager::LogEvent second = manager.events()[1];
    QVERIFY(!manager.updateEntry(shot, first.id, first.type, first.date.addSecs(60)));
    QVERIFY(!manager.updateEntry(movie, second.id, second.type, second.date.addSecs(-60)));
    QCOMPARE(fileNames(manager.availableEvents()), (QStringList{"shot.png", "trashed.png", "movie.mov"}));
    QCOMPARE(manager.availableScreenshots(), (QStringList{shot, trashed}));
    QCOMPARE(manager.availableRecordings(), (QStringList{movie}));

    QString inTrash;
    QVERIFY(Trash::moveToTrash(trashed, &inTrash));
    QVERIFY(inTrash.startsWith(Trash::homeTrashFolder() + "/files/"));
    // What the output-folder watcher does after a move: a reconciliation, which follows it.
    QSignalSpy reconciling(&manager, &LogManager::isReconcilingChanged);
    manager.requestReconcile(true);
    QTRY_VERIFY(reconciling.count() >= 2 && !manager.isReconcilingCaptureHistory());
    const LogManager::LogEvent record = manager.events()[2];
    QCOMPARE(manager.resolvedFileURL(record), std::optional<QString>(inTrash));
    QVERIFY(!manager.isFileAvailable(record));
    QCOMPARE(manager.availableScreenshots(), (QStringList{shot}));
    const auto error = manager.moveToTrash(record);
    QVERIFY(error);
    QCOMPARE(error->description(), "The file could not be found on disk.");
  }

  void updateEntryAndClearAll() {
    HistoryFixture f;
    const QString a = f.write("a.png", "12345");
    LogManager manager(f.store, f.access(), Scheduler::main());
    manager.addEvent(a, Type::screenshot);
    const LogManager::LogEvent before = manager.events()[0];
    QVERIFY(manager.updateEntry(a, "00000000-0000-0000-0000-000000000000", Type::screenshot, before.date));
    QCOMPARE(manager.events()[0], before);

    const QString b = f.write("b.png", "123");
    QVERIFY(!manager.updateEntry(b, before.id, Type::screenshot, before.date));
    QCOMPARE(manager.events()[0].id, before.id);
    QCOMPARE(manager.events()[0].date, before.date);
    QCOMPARE(manager.events()[0].fileName, "b.png");
    QCOMPARE(manager.events()[0].fileSize, 3);

    manager.clearAll();
    QVERIFY(manager.events().isEmpty());
    manager.flushWrites();
    QCOMPARE(HistoryFixture::read(f.store), QByteArray("[]"));
  }

  // What the user (or another program) put at the history's path that is not a file: a device
  // is an empty history, a FIFO or socket is left alone and said; none is read, set aside or
  // reported as damage, and the start is not held up.
  void whatIsNotAFileIsNeverReadNorSetAside_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QString>("said");  // how the load names it; empty: nothing said
    QTest::newRow("FIFO") << "fifo" << "is a FIFO, not a file; it is left as it is";
    QTest::newRow("socket") << "socket" << "is a socket, not a file; it is left as it is";
    QTest::newRow("link to /dev/null") << "null" << "";
  }
  void whatIsNotAFileIsNeverReadNorSetAside() {
    QFETCH(QString, shape);
    QFETCH(QString, said);
    HistoryFixture f;
    const QString a = f.write("a.png");
    QDir().mkpath(QFileInfo(f.store).absolutePath());
    const QByteArray native = QFile::encodeName(f.store);
    int socketFd = -1;
    if (shape == "fifo") {
      QVERIFY(::mkfifo(native.constData(), 0600) == 0);
    } else if (shape == "socket") {
      socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
      std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
      QVERIFY(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
    } else {
      QVERIFY(QFile::link("/dev/null", f.store));
    }
    const mode_t before = QFileInfo(f.store).isSymLink() ? S_IFLNK : [&] {
      struct stat info{};
      ::lstat(native.constData(), &info);
      return info.st_mode & S_IFMT;
    }();
    // Whether the loader opened the FIFO: a writer that does not wait gets in only while a
    // reader has it open, and its close (an empty FIFO) lets a blocked reader go on.
    std::atomic<bool> loaded{false}, fifoWasRead{false};
    std::thread opener;
    if (shape == "fifo")
      opener = std::thread([&] {
        while (!loaded) {
          const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            fifoWasRead = true;
            ::close(fd);
          }
          ::usleep(20000);
        }
      });
    LogCapture log;
    {
      LogManager manager(f.store, f.access(), Scheduler::main());
      loaded = true;
      if (opener.joinable()) opener.join();
      QVERIFY(!fifoWasRead);
      QVERIFY(manager.events().isEmpty());
      QVERIFY(!manager.damageNotice());
      manager.addEvent(a, Type::screenshot);
      manager.flushWrites();
      QCOMPARE(manager.events().size(), 1);
    }
    if (socketFd >= 0) ::close(socketFd);
    const QString lines = log.lines().join('\n');
    QVERIFY2(said.isEmpty() ? !log.contains("Failed to load log events")
                            : log.count("Failed to load log events: " + f.store + " " + said) == 1,
             qPrintable(lines));
    QVERIFY2(log.count("Failed to load log events") <= 1, qPrintable(lines));
    QVERIFY(QDir(QFileInfo(f.store).absolutePath()).entryList({"activity.json.*"}, QDir::AllEntries | QDir::System).isEmpty());
    struct stat after{};
    QVERIFY(::lstat(native.constData(), &after) == 0);
    QCOMPARE(int(after.st_mode & S_IFMT), int(before));
  }

  void anUnwritableStoreIsLogged() {
    HistoryFixture f;
    const QString a = f.write("c.png", "data");
    const QString blocker = f.write("blocker", "x", f.home.path());  // a file where the folder should be
    LogCapture log;
    LogManager manager(blocker + "/activity.json", f.access(), Scheduler::main());
    manager.addEvent(a, Type::screenshot);
    manager.flushWrites();
    QVERIFY(log.contains("Failed to save log events: "));
    QCOMPARE(manager.events().size(), 1);
  }

  void defaultStoreLivesInTheDataFolder() {
    TestEnvironment::IsolatedHome home;
    QCOMPARE(LogManager::defaultStorePath(), home.filePath(".local/share/QuilloraLogs/activity.json"));
  }

  void formatHelpers_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("bridge");
    QTest::newRow("png") << "png" << "png" << false;
    QTest::newRow("jpeg any case") << "jPeg" << "jpg" << true;
    QTest::newRow("tiff") << "TIFF" << "tiff" << false;
    QTest::newRow("heic") << "heic" << "heic" << true;
    QTest::newRow("bmp") << "BMP" << "bmp" << true;
    QTest::newRow("webp") << "webp" << "webp" << true;
    QTest::newRow("avif") << "Avif" << "avif" << true;
    QTest::newRow("unknown") << "gif" << "png" << false;
  }
  void formatHelpers() {
    QFETCH(QString, format);
    QFETCH(QString, extension);
    QFETCH(bool, bridge);
    QCOMPARE(screenshotFileExtension(format), extension);
    QCOMPARE(screenshotFormatNeedsPNGBridge(format), bridge);
  }
};

QUILLORA_TEST_MAIN(LogManagerTest)
#include "test_log_manager.moc"
