#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/testing/test_environment.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kScanLogNow(QDate(2026, 12, 17), QTime(5, 0, 0), Qt::UTC);

QList<WebCapturePageScanRecord> scanLogRecords(const QList<double>& heights) {
  QList<WebCapturePageScanRecord> records;
  for (qsizetype i = 0; i < heights.size(); ++i) {
    records.append({int(i) + 1, 1280, heights.at(i), 3, 2, QStringLiteral("sig")});
  }
  return records;
}

QList<QPair<int, QImage>> scanLogImages(int count) {
  QList<QPair<int, QImage>> images;
  for (int n = 1; n <= count; ++n) {
    QImage image(20, 30 + n, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(n * 40, 200, 200));
    images.append({n, image});
  }
  return images;
}

QStringList sessionFolders(const WebCaptureScanLog& log) {
  return QDir(log.sessionsDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QJsonObject readRecordJson(const WebCaptureScanLog& log, const QString& session) {
  QFile file(QDir(log.sessionsDirectory()).filePath(session + QStringLiteral("/record.json")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// A session folder with a readable record ended at `endedAt`.
void plantSession(const WebCaptureScanLog& log, const QString& id, const QDateTime& endedAt) {
  WebCaptureScanLogRecord record;
  record.id = id;
  record.endedAt = endedAt;
  record.summary = QStringLiteral("Scans match.");
  const QDir folder(QDir(log.sessionsDirectory()).filePath(id));
  QDir().mkpath(folder.path());
  QFile file(folder.filePath(QStringLiteral("record.json")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(record.encoded());
}

QString plantedID(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

}  // namespace

class TestWebCaptureScanLog : public QObject {
  Q_OBJECT
 private slots:
  void writesOneSessionWithRecordAndPreviews() {
    QTemporaryDir base;
    WebCaptureScanLog log(base.path());
    log.recordSession(scanLogImages(3), scanLogRecords({1000, 1200, 1200}), {QStringLiteral("A tile was blank.")},
                      kScanLogNow.addMSecs(700));
    QVERIFY(log.waitForIdle(30000));

    const QStringList sessions = sessionFolders(log);
    QCOMPARE(sessions.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(sessions.first())
                .hasMatch());
    const QJsonObject record = readRecordJson(log, sessions.first());
    QCOMPARE(record.value(QLatin1String("id")).toString(), sessions.first());
    QCOMPARE(record.value(QLatin1String("endedAt")).toString(), QStringLiteral("2026-12-17T05:00:00Z"));
    QCOMPARE(record.value(QLatin1String("scanCount")).toInt(), 3);
    QCOMPARE(record.value(QLatin1String("scansMatch")).toBool(), true);
    QCOMPARE(record.value(QLatin1String("reachedScanCap")).toBool(), false);
    QCOMPARE(record.value(QLatin1String("summary")).toString(), QStringLiteral("Scans match."));
    QCOMPARE(record.value(QLatin1String("stabilizedWidth")).toDouble(), 1280.0);
    QCOMPARE(record.value(QLatin1String("stabilizedHeight")).toDouble(), 1200.0);
    QCOMPARE(record.value(QLatin1String("renderingProblems")).toArray(),
             QJsonArray{QStringLiteral("A tile was blank.")});
    QCOMPARE(record.value(QLatin1String("previewFileNames")).toArray(),
             (QJsonArray{QStringLiteral("scan-1.png"), QStringLiteral("scan-2.png"), QStringLiteral("scan-3.png")}));
    const QJsonArray comparisons = record.value(QLatin1String("comparisons")).toArray();
    QCOMPARE(comparisons.size(), 2);
    const QJsonObject first = comparisons.first().toObject();
    QCOMPARE(first.keys().size(), 14);
    QCOMPARE(first.value(QLatin1String("heightChanged")).toBool(), true);
    QCOMPARE(first.value(QLatin1String("meaningfulDifference")).toBool(), true);
    QCOMPARE(first.value(QLatin1String("laterHeight")).toDouble(), 1200.0);
    QCOMPARE(comparisons.last().toObject().value(QLatin1String("meaningfulDifference")).toBool(), false);

    const QDir folder(QDir(log.sessionsDirectory()).filePath(sessions.first()));
    for (int n = 1; n <= 3; ++n) {
      const QImage preview(folder.filePath(QStringLiteral("scan-%1.png").arg(n)));
      QCOMPARE(preview.size(), QSize(20, 30 + n));
    }
    // The file reads back as the record it is, and a record missing a key does not.
    QFile file(folder.filePath(QStringLiteral("record.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto decoded = WebCaptureScanLogRecord::decoded(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->encoded(), bytes);
    QJsonObject lacking = record;
    lacking.remove(QLatin1String("summary"));
    QVERIFY(!WebCaptureScanLogRecord::decoded(QJsonDocument(lacking).toJson()));
    QJsonObject wrongType = record;
    wrongType.insert(QLatin1String("scanCount"), QStringLiteral("3"));
    QVERIFY(!WebCaptureScanLogRecord::decoded(QJsonDocument(wrongType).toJson()));
  }

  // Which previews a run keeps, and what the record says of its length.
  void keepsTheLastThreePreviews_data() {
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<QStringList>("previews");
    QTest::addColumn<bool>("reachedScanCap");
    QTest::newRow("none") << QList<double>{} << QStringList{} << false;
    QTest::newRow("one") << QList<double>{900} << QStringList{QStringLiteral("scan-1.png")} << false;
    QTest::newRow("four") << QList<double>{900, 1000, 1100, 1100}
                          << QStringList{QStringLiteral("scan-2.png"), QStringLiteral("scan-3.png"),
                                         QStringLiteral("scan-4.png")}
                          << false;
    QTest::newRow("six") << QList<double>{1, 2, 3, 4, 5, 6}
                         << QStringList{QStringLiteral("scan-4.png"), QStringLiteral("scan-5.png"),
                                        QStringLiteral("scan-6.png")}
                         << true;
  }
  void keepsTheLastThreePreviews() {
    QFETCH(QList<double>, heights);
    QFETCH(QStringList, previews);
    QFETCH(bool, reachedScanCap);
    QTemporaryDir base;
    WebCaptureScanLog log(base.path());
    log.recordSessionNow(scanLogImages(int(heights.size())), scanLogRecords(heights), {}, kScanLogNow);
    const QStringList sessions = sessionFolders(log);
    QCOMPARE(sessions.size(), 1);
    const QJsonObject record = readRecordJson(log, sessions.first());
    QCOMPARE(record.value(QLatin1String("previewFileNames")).toVariant().toStringList(), previews);
    QCOMPARE(record.value(QLatin1String("reachedScanCap")).toBool(), reachedScanCap);
    QCOMPARE(record.value(QLatin1String("scanCount")).toInt(), int(heights.size()));
    QStringList written = QDir(QDir(log.sessionsDirectory()).filePath(sessions.first()))
                              .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(written, previews);
  }

  void skipsAPreviewItCannotEncode() {
    QTemporaryDir base;
    WebCaptureScanLog log(base.path());
    QList<QPair<int, QImage>> images = scanLogImages(3);
    images[1].second = QImage();
    log.recordSessionNow(images, scanLogRecords({1000, 1000, 1000}), {}, kScanLogNow);
    const QJsonObject record = readRecordJson(log, sessionFolders(log).first());
    QCOMPARE(record.value(QLatin1String("previewFileNames")).toVariant().toStringList(),
             (QStringList{QStringLiteral("scan-1.png"), QStringLiteral("scan-3.png")}));
  }

  void prunesOldDamagedAndSurplusSessions() {
    QTemporaryDir base;
    WebCaptureScanLog log(base.path());
    const QDateTime cutOff = kScanLogNow.addSecs(-15 * 86400);
    plantSession(log, plantedID(1), cutOff);
    plantSession(log, plantedID(2), cutOff.addSecs(-1));
    // A folder without a readable record goes; a plain file and a link are left alone.
    QDir().mkpath(QDir(log.sessionsDirectory()).filePath(plantedID(3)));
    const QString broken = QDir(log.sessionsDirectory()).filePath(plantedID(4));
    QDir().mkpath(broken);
    QFile brokenRecord(broken + QStringLiteral("/record.json"));
    QVERIFY(brokenRecord.open(QIODevice::WriteOnly));
    brokenRecord.write("{\"id\": 1}");
    brokenRecord.close();
    QFile plain(QDir(log.sessionsDirectory()).filePath(QStringLiteral("notes.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QTemporaryDir outside;
    QFile keep(outside.filePath(QStringLiteral("keep.txt")));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    QVERIFY(QFile::link(outside.path(), QDir(log.sessionsDirectory()).filePath(QStringLiteral("link"))));

    log.pruneSessions(kScanLogNow);
    QCOMPARE(sessionFolders(log), (QStringList{plantedID(1), QStringLiteral("link")}));
    QVERIFY(QFile::exists(plain.fileName()));
    QVERIFY(QFile::exists(keep.fileName()));

    // 41 readable sessions: the oldest goes.
    for (int n = 10; n < 50; ++n) plantSession(log, plantedID(n), kScanLogNow.addSecs(-n));
    log.pruneSessions(kScanLogNow);
    QStringList left = sessionFolders(log);
    left.removeAll(QStringLiteral("link"));
    QCOMPARE(left.size(), 40);
    QVERIFY(!left.contains(plantedID(1)));
    QVERIFY(left.contains(plantedID(49)));
  }

  void prunesToTheSizeLimitOldestFirst() {
    QTemporaryDir base;
    WebCaptureScanLog log(base.path(), 15, 40, 3500);
    for (int n = 1; n <= 3; ++n) {
      plantSession(log, plantedID(n), kScanLogNow.addSecs(-100 + n));
      QFile filler(QDir(log.sessionsDirectory()).filePath(plantedID(n) + QStringLiteral("/scan-1.png")));
      QVERIFY(filler.open(QIODevice::WriteOnly));
      filler.write(QByteArray(1200, 'x'));
    }
    log.pruneSessions(kScanLogNow);
    QCOMPARE(sessionFolders(log), (QStringList{plantedID(2), plantedID(3)}));
  }

  // Without diagnostics a session keeps its record and no picture, and pictures earlier sessions
  // kept go (their records stop naming them); deleting the diagnostics empties the log.
  void picturesOnlyWhileDiagnosticsAreOnAndDeletedWithThem() {
    QTemporaryDir base;
    WebCaptureScanLog log(base.path());
    log.recordSessionNow(scanLogImages(3), scanLogRecords({900, 900, 900}), {}, kScanLogNow);
    const QString earlier = sessionFolders(log).first();
    QCOMPARE(readRecordJson(log, earlier)[QStringLiteral("previewFileNames")].toArray().size(), 3);

    log.recordSessionNow(scanLogImages(3), scanLogRecords({900, 900, 900}), {}, kScanLogNow.addSecs(5), false);
    QCOMPARE(sessionFolders(log).size(), 2);
    for (const QString& session : sessionFolders(log)) {
      const QDir folder(QDir(log.sessionsDirectory()).filePath(session));
      QCOMPARE(folder.entryList(QDir::Files), QStringList{QStringLiteral("record.json")});
      QCOMPARE(readRecordJson(log, session)[QStringLiteral("previewFileNames")].toArray().size(), 0);
    }

    NotificationCenter center;
    center.addObserver(QStringLiteral("QuilloraDiagnosticsDeleted"), [&log](const Notification&) { log.clear(); });
    center.post(QStringLiteral("QuilloraDiagnosticsDeleted"));
    QVERIFY(log.waitForIdle(5000));
    QCOMPARE(sessionFolders(log), QStringList());
  }

  void testHostWritesOutsideTheDataFolder() {
    TestEnvironment::IsolatedHome home;
    qputenv("QUILLORA_TEST_HOST", "1");
    WebCaptureScanLog log;
    QVERIFY(log.baseDirectory().endsWith(QLatin1String("QuilloraWebCaptureScanLog-TestHost")));
    log.recordSessionNow(scanLogImages(1), scanLogRecords({800}), {}, kScanLogNow);
    QCOMPARE(sessionFolders(log).size(), 1);
    const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    QVERIFY(!QDir(data).exists() || QDir(data).isEmpty());
    qunsetenv("QUILLORA_TEST_HOST");
    WebCaptureScanLog userLog;
    QCOMPARE(userLog.baseDirectory(), data + QStringLiteral("/Quillora/WebCaptureScanLog"));
    qputenv("QUILLORA_TEST_HOST", "1");
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureScanLog)
#include "test_web_capture_scan_log.moc"
