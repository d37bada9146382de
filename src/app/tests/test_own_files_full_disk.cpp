// Every file Quillora rewrites for itself keeps its old bytes when the new ones cannot be written
// whole: its folder on a full disk, or the process allowed files smaller than the new contents.
// The writer says why; and a device where the file would be (there itself, or at the end of a
// link, as users link noisy files to /dev/null) is still that device afterwards.
#include "platform/testing/test_registry.h"

#include "archiver/engine/archive_history_manager.h"
#include "diagnostics/capture_run_journal.h"
#include "history/history_file_writer.h"
#include "notifications/notification_log_manager.h"
#include "platform/desktop/autostart_entries.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/tmpfs_mount.h"
#include "recording/engine/core/mobility_core_output_manager.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace own_files {

// One writer of a file of ours: where it writes in a folder, and how it is set up over that
// folder (as the application has it); the step it returns writes the next, longer version and
// says why it could not ("" when it was written).
struct Writer {
  QString name;
  std::function<QString(const QString& folder)> path;
  std::function<std::function<QString()>(const QString& folder)> open;
};

QString filler(int generation) { return QString(generation * 700, QLatin1Char('x')); }

const QList<Writer>& writers() {
  static const QList<Writer> all{
      {QStringLiteral("settings"),
       [](const QString& folder) { return QDir(folder).filePath(UserDefaults::defaultDomain() + QStringLiteral(".json")); },
       [](const QString& folder) -> std::function<QString()> {
         auto store = std::make_shared<UserDefaults>(UserDefaults::defaultDomain(), folder);
         auto generation = std::make_shared<int>(0);
         return [store, generation] {
           ++*generation;
           store->set(QStringLiteral("ExcludedAppsFromWindowCapture"), QStringList{filler(*generation)});
           return store->synchronize() ? QString() : store->lastSaveError() + QStringLiteral(" ");
         };
       }},
      {QStringLiteral("capture history"),
       [](const QString& folder) { return QDir(folder).filePath(QStringLiteral("activity.json")); },
       [](const QString& folder) -> std::function<QString()> {
         auto writer = std::make_shared<HistoryFileWriter>(
             QDir(folder).filePath(QStringLiteral("activity.json")),
             HistoryFileWriter::Words{HistoryFileCodec::Typing::typed, QStringLiteral("Failed to save log events: "),
                                      QStringLiteral("kept aside as "), QStringLiteral("history")},
             false);
         auto records = std::make_shared<QList<HistoryFileRecord>>();
         return [writer, records] {
           HistoryFileRecord record;
           record.id = QStringLiteral("0F6E1A52-5C2B-4B8E-9E7A-%1").arg(records->size() + 100000000000, 12, 10, QLatin1Char('0'));
           record.fileName = filler(records->size() + 1).left(200) + QStringLiteral(".png");
           record.saveLocation = QStringLiteral("/home/user/Videos");
           record.date = QDateTime(QDate(2026, 1, 15), QTime(10, 30), Qt::UTC);
           record.fileSize = 1234;
           records->append(record);
           writer->save(*records);
           return writer->lastSaveError();
         };
       }},
      {QStringLiteral("notification log"),
       [](const QString& folder) { return QDir(folder).filePath(QStringLiteral("notifications.json")); },
       [](const QString& folder) -> std::function<QString()> {
         auto scheduler = std::make_shared<TestScheduler>();
         auto log = std::make_shared<NotificationLogManager>(folder, *scheduler);
         QElapsedTimer waited;
         waited.start();
         while (log->isLoading() && waited.elapsed() < 5000) {
           scheduler->runPending();
           QThread::msleep(5);
         }
         auto generation = std::make_shared<int>(0);
         return [scheduler, log, generation] {
           log->addEntry(QStringLiteral("Screenshot Saved"), filler(++*generation), LogEntryType::success);
           scheduler->runPending();
           return log->lastSaveError();
         };
       }},
      {QStringLiteral("archive history"),
       [](const QString& folder) { return QDir(folder).filePath(QStringLiteral("archiver-history.json")); },
       [](const QString& folder) -> std::function<QString()> {
         auto history = std::make_shared<ArchiveHistoryManager>(QDir(folder).filePath(QStringLiteral("archiver-history.json")));
         return [history] {
           ArchiveHistoryEntry entry;
           entry.id = QStringLiteral("7C1D2E3F-4A5B-4C6D-8E9F-%1").arg(history->entries().size() + 100000000000, 12, 10, QLatin1Char('0'));
           entry.archiveName = QStringLiteral("Photos.zip");
           entry.date = QDateTime(QDate(2026, 1, 15), QTime(10, 30), Qt::UTC);
           entry.destinationPath = QStringLiteral("/home/user/") + filler(1);
           history->record(entry);
           return history->lastSaveError();
         };
       }},
      {QStringLiteral("capture run journal"),
       [](const QString& folder) { return QDir(folder).filePath(QStringLiteral("runs/3B4C5D6E-7F80-4A1B-9C2D-3E4F5A6B7C8D.json")); },
       [](const QString& folder) -> std::function<QString()> {
         const QDateTime now(QDate(2026, 1, 15), QTime(10, 30), Qt::UTC);
         auto journal = std::make_shared<CaptureRunJournal>(folder, [now] { return now; });
         auto generation = std::make_shared<int>(0);
         return [journal, generation, now] {
           CaptureRunJournalRecord record;
           record.id = QStringLiteral("3B4C5D6E-7F80-4A1B-9C2D-3E4F5A6B7C8D");
           record.startedAt = now.addSecs(-60);
           record.endedAt = now;
           record.environment = QStringLiteral("Quillora environment");
           record.transcript = filler(++*generation);
           journal->save(record, now);
           return journal->lastSaveError();
         };
       }},
      {QStringLiteral("autostart entry"),
       [](const QString& folder) { return AutostartEntries(folder).ourEntryPath(); },
       [](const QString& folder) -> std::function<QString()> {
         auto generation = std::make_shared<int>(0);
         return [folder, generation] {
           QString error;
           const QString program = QStringLiteral("/opt/") + filler(++*generation).left(400 * *generation) +
                                   QStringLiteral("/quillora");
           return AutostartEntries(folder).writeOurEntry(program, &error) ? QString() : error + QStringLiteral(" ");
         };
       }},
      {QStringLiteral("recording folder check"),
       [](const QString& folder) { return QDir(folder).filePath(QStringLiteral(".quillora_preflight_test")); },
       [](const QString& folder) -> std::function<QString()> {
         return [folder] {
           const auto failure =
               MobilityCoreOutputManager::verifyPreflightWriteAccess(QUrl::fromLocalFile(folder), QStringLiteral("Test"));
           return failure ? failure->description() + QStringLiteral(" ") : QString();
         };
       }},
  };
  return all;
}

enum class Fault { fullDisk, fileSizeLimit, deviceAtPath, deviceBehindLink };

std::optional<QByteArray> bytesAt(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Runs `step` in a child process whose files may not grow past `limit` bytes, with the signal that
// would end it ignored, so that a write past the limit fails (EFBIG) as on a full disk. What the
// step said, or why the child did not say it.
QString underFileSizeLimit(rlim_t limit, const std::function<QString()>& step) {
  int channel[2];
  if (::pipe(channel) != 0) return QStringLiteral("no pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited{};
    ::getrlimit(RLIMIT_FSIZE, &limited);
    limited.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const QByteArray said = step().toUtf8();
    const bool told = ::write(channel[1], said.constData(), size_t(said.size())) == ssize_t(said.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(channel[1]);
  QByteArray said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;)
    if (n > 0) said.append(buffer, n);
    else if (errno != EINTR) break;
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QStringLiteral("[the child ended with status %1]").arg(status);
  return QString::fromUtf8(said);
}

// A null device node of our own (major 1, minor 3) at `path`; false where nodes cannot be made.
bool makeNullDevice(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

bool isNullDevice(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3);
}

bool isLink(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QStringList entriesOf(const QString& folder) {
  QStringList names;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
  names.sort();
  return names;
}

}  // namespace own_files

using namespace own_files;

class OwnFilesFullDiskTest : public QObject {
  Q_OBJECT
 private slots:
  void aFileOfOursKeepsItsBytesOrItsDevice_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<int>("fault");
    const std::pair<Fault, const char*> faults[] = {{Fault::fullDisk, "full disk"},
                                                    {Fault::fileSizeLimit, "file size limit"},
                                                    {Fault::deviceAtPath, "device at the path"},
                                                    {Fault::deviceBehindLink, "device behind a link"}};
    for (int i = 0; i < writers().size(); ++i)
      for (const auto& [fault, name] : faults)
        QTest::newRow(qPrintable(writers()[i].name + QStringLiteral(", ") + QLatin1String(name))) << i << int(fault);
  }
  void aFileOfOursKeepsItsBytesOrItsDevice() {
    QFETCH(int, writer);
    QFETCH(int, fault);
    const Writer& w = writers()[writer];
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("ours"));
    QDir().mkpath(folder);
    const QString path = w.path(folder);

    if (Fault(fault) == Fault::deviceAtPath || Fault(fault) == Fault::deviceBehindLink) {
      const QString device = Fault(fault) == Fault::deviceAtPath ? path : base.filePath(QStringLiteral("elsewhere/null"));
      if (!makeNullDevice(device)) QSKIP("device nodes cannot be made here (not root)");
      if (Fault(fault) == Fault::deviceBehindLink) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(QFile::link(device, path));
      }
      const std::function<QString()> step = w.open(folder);
      step();
      step();
      QVERIFY2(isNullDevice(path), qPrintable(path + QStringLiteral(" is no longer the device")));
      QVERIFY2(isNullDevice(device), qPrintable(device + QStringLiteral(" is no longer the device")));
      if (Fault(fault) == Fault::deviceBehindLink) QVERIFY2(isLink(path), "the link was replaced");
      return;
    }

    std::unique_ptr<TmpfsMount> volume;
    if (Fault(fault) == Fault::fullDisk) {
      volume = std::make_unique<TmpfsMount>(folder, 1 << 20);
      if (!volume->isMounted()) QSKIP(qPrintable(volume->error()));
    }
    const std::function<QString()> step = w.open(folder);
    const QString first = step();
    QVERIFY2(first.isEmpty(), qPrintable(first));
    const std::optional<QByteArray> before = bytesAt(path);
    const QStringList entriesBefore = entriesOf(folder);
    QString said;
    if (Fault(fault) == Fault::fullDisk) {
      QVERIFY(volume->fill());
      said = step();
    } else {
      // Below every new version, so that the new bytes cannot all be written.
      said = underFileSizeLimit(rlim_t(std::max<qsizetype>(before ? before->size() : 0, 2)), step);
    }
    const std::optional<QByteArray> after = bytesAt(path);
    QVERIFY2(after == before, qPrintable(QStringLiteral("the file holds %1 bytes, %2 before")
                                             .arg(after ? QString::number(after->size()) : QStringLiteral("no"))
                                             .arg(before ? QString::number(before->size()) : QStringLiteral("no"))));
    QVERIFY2(!said.trimmed().isEmpty(), "the failure was not told");
    QVERIFY2(!said.contains(QLatin1Char('[')), qPrintable(said));
    // Nothing half-written is left beside it.
    QStringList entriesAfter = entriesOf(folder);
    entriesAfter.removeAll(QStringLiteral(".quillora-test-filler"));
    QCOMPARE(entriesAfter, entriesBefore);
    qInfo().noquote() << w.name << "said:" << said.trimmed();
  }
};

QUILLORA_TEST_MAIN(OwnFilesFullDiskTest)
#include "test_own_files_full_disk.moc"
