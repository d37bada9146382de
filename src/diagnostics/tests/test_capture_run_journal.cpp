#include "platform/testing/test_registry.h"
#include "diagnostics/capture_run_journal.h"
#include "platform/foundation/standard_folders.h"
#include "platform/foundation/uuid.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0, 0), Qt::UTC);

CaptureRunJournalRecord makeRecord(const QDateTime& ended, const QString& transcript = QStringLiteral("t")) {
  return {Uuid::make(), CaptureRunKind::recording, ended.addSecs(-60), ended, QStringLiteral("env"), transcript};
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class TestCaptureRunJournal : public QObject {
  Q_OBJECT

 private slots:
  void encodesTheRunFileFormat() {
    CaptureRunJournalRecord record{QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                                   CaptureRunKind::webRecording,
                                   QDateTime(QDate(2026, 12, 15), QTime(11, 42, 25, 900), Qt::UTC),
                                   QDateTime(QDate(2026, 12, 15), QTime(11, 43, 0), Qt::UTC),
                                   QStringLiteral("path: /home/u \"q\""),
                                   QStringLiteral("line1\nline2\ttab \u2014 ü")};
    const QByteArray expected =
        "{\n"
        "  \"endedAt\" : \"2026-12-15T11:43:00Z\",\n"
        "  \"environment\" : \"path: \\/home\\/u \\\"q\\\"\",\n"
        "  \"id\" : \"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\n"
        "  \"kind\" : \"webRecording\",\n"
        "  \"startedAt\" : \"2026-12-15T11:42:25Z\",\n"
        "  \"transcript\" : \"line1\\nline2\\ttab \xe2\x80\x94 \xc3\xbc\"\n"
        "}";
    QCOMPARE(CaptureRunJournal::encode(record), expected);

    const auto decoded = CaptureRunJournal::decode(expected);
    QVERIFY(decoded);
    record.startedAt = record.startedAt.addMSecs(-900);  // sub-seconds are not kept
    QCOMPARE(*decoded, record);
  }

  // A recording's frame counts travel with its record as numbers; older records have none.
  void keepsTheFrameCountsOfARecording() {
    CaptureRunJournalRecord record = makeRecord(kNow);
    record.frames = CaptureRunFrames{318, 282, 60, 10.0};
    const QByteArray bytes = CaptureRunJournal::encode(record);
    QVERIFY2(bytes.contains("\"frames\" : {\"requestedFps\" : 60, \"seconds\" : 10.000, \"skipped\" : 282, \"written\" : 318}"),
             bytes.constData());
    const auto decoded = CaptureRunJournal::decode(bytes);
    QVERIFY(decoded);
    QCOMPARE(decoded->frames, record.frames);
    QVERIFY(!CaptureRunJournal::decode(CaptureRunJournal::encode(makeRecord(kNow)))->frames);
  }

  void refusesWhatItCannotRead_data() {
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = CaptureRunJournal::encode(makeRecord(kNow));
    QTest::newRow("invalid json") << QByteArray("{\"endedAt\" : ");
    QByteArray missing = good;
    missing.replace("\"transcript\"", "\"transcriptX\"");
    QTest::newRow("missing transcript") << missing;
    QByteArray kind = good;
    kind.replace("\"recording\"", "\"movie\"");
    QTest::newRow("unknown kind") << kind;
    QByteArray fractional = good;
    fractional.replace("12:00:00Z", "12:00:00.250Z");
    QTest::newRow("fractional date") << fractional;
    QTest::newRow("array") << QByteArray("[]");
  }
  void refusesWhatItCannotRead() {
    QFETCH(QByteArray, data);
    QVERIFY(!CaptureRunJournal::decode(data));
  }

  void pruneAppliesAgeCountAndSize() {
    QTemporaryDir base;
    CaptureRunJournal journal(base.path(), [] { return kNow; });
    const QDir runs(journal.runsDirectory());

    // Age: 30 days and one second is too old, 29 days is kept.
    const auto old = makeRecord(kNow.addSecs(-30 * 86400 - 1));
    const auto recent = makeRecord(kNow.addDays(-29));
    journal.save(old, kNow);
    journal.save(recent, kNow);
    QVERIFY(!QFile::exists(journal.fileURL(old)));
    QVERIFY(QFile::exists(journal.fileURL(recent)));
    QFile::remove(journal.fileURL(recent));

    // Count: 205 runs leave the 200 that ended last.
    QList<CaptureRunJournalRecord> seeded;
    for (int i = 0; i < 205; ++i) {
      seeded.append(makeRecord(kNow.addSecs(-10000 + i)));
      writeFile(journal.fileURL(seeded.last()), CaptureRunJournal::encode(seeded.last()));
    }
    journal.reload();
    QCOMPARE(journal.records().size(), 200);
    for (int i = 0; i < 5; ++i) QVERIFY(!QFile::exists(journal.fileURL(seeded.at(i))));
    QCOMPARE(journal.records().first().id, seeded.last().id);  // newest first
    QCOMPARE(journal.records().last().id, seeded.at(5).id);
    for (const auto& record : seeded) QFile::remove(journal.fileURL(record));

    // Size: ten runs of 3 MiB leave the six latest (18 MiB, within 20 MiB).
    QList<CaptureRunJournalRecord> large;
    for (int i = 0; i < 10; ++i) {
      large.append(makeRecord(kNow.addSecs(-1000 + i), QString(3 * 1024 * 1024, QLatin1Char('x'))));
      writeFile(journal.fileURL(large.last()), CaptureRunJournal::encode(large.last()));
    }
    journal.prune(kNow);
    QStringList left = runs.entryList(QDir::Files);
    QCOMPARE(left.size(), 6);
    for (int i = 4; i < 10; ++i) QVERIFY(left.contains(large.at(i).id + ".json"));
  }

  void unreadableFilesAreSetAsideAndOtherFilesIgnored() {
    QTemporaryDir base;
    CaptureRunJournal journal(base.path(), [] { return kNow; });
    const QDir runs(journal.runsDirectory());
    const auto upper = makeRecord(kNow);
    writeFile(runs.filePath(upper.id + ".JSON"), CaptureRunJournal::encode(upper));
    writeFile(runs.filePath(QStringLiteral("newer-version.json")), "{\"format\" : 2}");
    writeFile(runs.filePath(QStringLiteral("notes.txt")), "not a run");
    writeFile(runs.filePath(QStringLiteral("README")), "not a run");

    journal.reload();
    QCOMPARE(journal.records().size(), 1);
    QCOMPARE(journal.records().first().id, upper.id);
    QVERIFY(!QFile::exists(runs.filePath(QStringLiteral("newer-version.json"))));
    QFile aside(QDir(journal.setAsideDirectory()).filePath(QStringLiteral("newer-version.json")));
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), QByteArray("{\"format\" : 2}"));
    QVERIFY(QFile::exists(runs.filePath(QStringLiteral("notes.txt"))));
    QVERIFY(QFile::exists(runs.filePath(QStringLiteral("README"))));
  }

  void deleteAllRemovesTheBaseFolder() {
    QTemporaryDir parent;
    const QString basePath = parent.filePath(QStringLiteral("QuilloraDiagnostics"));
    CaptureRunJournal journal(basePath, [] { return kNow; });
    journal.save(makeRecord(kNow), kNow);
    QCOMPARE(journal.records().size(), 1);
    QSignalSpy changed(&journal, &CaptureRunJournal::recordsChanged);
    journal.deleteAll();
    QVERIFY(!QFileInfo::exists(basePath));
    QVERIFY(journal.records().isEmpty());
    QCOMPARE(changed.size(), 1);
    const auto next = makeRecord(kNow);
    journal.save(next, kNow);
    QVERIFY(QFile::exists(journal.fileURL(next)));
  }

  // A run that cannot be written stays listed from memory, says why, and is written with the
  // next run once the folder can be written.
  void aRunThatCannotBeWrittenIsKeptUntilItCan() {
    QTemporaryDir parent;
    const QString blocker = parent.filePath(QStringLiteral("data"));
    writeFile(blocker, "a file where the folder should be");
    CaptureRunJournal journal(blocker + QStringLiteral("/QuilloraDiagnostics"), [] { return kNow; });
    const CaptureRunJournalRecord first = makeRecord(kNow.addSecs(-60), QStringLiteral("first"));
    QVERIFY(!journal.save(first, kNow));
    QVERIFY(!journal.lastSaveError().isEmpty());
    QCOMPARE(journal.records(), QList<CaptureRunJournalRecord>{first});
    QVERIFY(journal.text().contains(QStringLiteral("first")));
    QVERIFY(QFile::remove(blocker));
    const CaptureRunJournalRecord second = makeRecord(kNow, QStringLiteral("second"));
    QVERIFY(journal.save(second, kNow));
    QVERIFY(journal.lastSaveError().isEmpty());
    QVERIFY(QFile::exists(journal.fileURL(first)));
    QVERIFY(QFile::exists(journal.fileURL(second)));
    journal.reload();
    QCOMPARE(journal.records().size(), 2);
  }

  void textOfRecords() {
    QTemporaryDir base;
    CaptureRunJournal journal(base.path(), [] { return kNow; });
    auto first = makeRecord(kNow.addSecs(-100), QStringLiteral("older transcript"));
    first.environment = QStringLiteral(" \n ");
    auto second = makeRecord(kNow, QStringLiteral("newer transcript"));
    second.kind = CaptureRunKind::webRecording;
    journal.save(first, kNow);
    journal.save(second, kNow);
    const QString header1 = CaptureRunJournal::headerLine(second);
    const QString header2 = CaptureRunJournal::headerLine(first);
    QVERIFY(header1.startsWith(QStringLiteral("\u2014\u2014 Run ")));
    QVERIFY(header1.endsWith(QStringLiteral("  webRecording \u2014\u2014")));
    QCOMPARE(journal.text(), header1 + "\n\nenv\n\nnewer transcript\n\n" + header2 + "\n\nolder transcript");
  }

  void testHostKeepsTheJournalOutOfTheDataFolder() {
    TestEnvironment::IsolatedHome home;
    qputenv("QUILLORA_TEST_HOST", "1");
    CaptureRunJournal journal;
    QCOMPARE(journal.baseDirectory(),
             QDir(StandardFolders::temporary()).filePath(QStringLiteral("QuilloraDiagnostics-TestHost")));
    journal.save(makeRecord(QDateTime::currentDateTimeUtc()), QDateTime::currentDateTimeUtc());
    QVERIFY(!QFileInfo::exists(QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("QuilloraDiagnostics"))));
    qunsetenv("QUILLORA_TEST_HOST");
    QCOMPARE(CaptureRunJournal().runsDirectory(),
             QDir(StandardFolders::applicationSupport()).filePath(QStringLiteral("QuilloraDiagnostics/runs")));
    journal.deleteAll();
  }
};

QUILLORA_TEST_MAIN(TestCaptureRunJournal)
#include "test_capture_run_journal.moc"
