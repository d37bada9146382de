#pragma once

#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/seven_zip_locator.h"
#include "archiver_runner_fixtures.h"
#include "platform/foundation/scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMetaType>
#include <memory>
#include <optional>

// Data-driven coordinator tests pass formats; declared once for every file of the batch.
Q_DECLARE_METATYPE(ArchiveFormat)

// What the coordinator tests share: coordinators with or without 7-Zip, and operations run to
// their completion on the interface thread with every progress report kept.
namespace ArchiverCoordinatorFixtures {

// A locator that finds the given 7-Zip executable, or nothing at all.
inline std::unique_ptr<SevenZipLocator> makeLocator(const QString& homeFolder, const QString& sevenZip) {
  SevenZipLocatorPlaces places;
  places.homeFolder = homeFolder;
  places.loginShell = QStringLiteral("/bin/false");
  auto locator = std::make_unique<SevenZipLocator>(places);
  if (!sevenZip.isEmpty()) locator->setCustomPath(sevenZip);
  return locator;
}
// One that finds /usr/bin/7zz, or nothing at all.
inline std::unique_ptr<SevenZipLocator> makeLocator(const QString& homeFolder, bool withSevenZip) {
  return makeLocator(homeFolder, withSevenZip ? QStringLiteral("/usr/bin/7zz") : QString());
}

// The 7-Zip executables of this machine, each a build of its own: 7-Zip's "7zz" (the 7zip
// package, always there) and p7zip-full's "7z" where that is installed too.
inline QStringList sevenZipBuilds() {
  QStringList builds{QStringLiteral("/usr/bin/7zz")};
  if (QFileInfo(QStringLiteral("/usr/bin/7z")).isExecutable()) builds << QStringLiteral("/usr/bin/7z");
  return builds;
}

// Delivers every task at once on the calling thread: a progress handler then runs inside the
// operation, between its steps, which lets a test cancel at an exact point.
class InlineScheduler final : public Scheduler {
 public:
  void async(Task task) override { task(); }
  void after(int, Task task, QObject*) override { task(); }
  QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
  qint64 monotonicMs() const override { return m_clock.elapsed(); }

 private:
  QElapsedTimer m_clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
};

template <class T>
struct Finished {
  std::optional<ArchiverOutcome<T>> outcome;
  QList<ArchiverProgress> reports;
  int completions = 0;
};

// Starts the operation through `start(onProgress, completion)` and spins the event loop until it
// completes (at most `timeoutMs`), then a little longer so a stray late report would be seen.
template <class T, class Start>
Finished<T> runToEnd(Start start, int timeoutMs = 60000) {
  auto finished = std::make_shared<Finished<T>>();
  start([finished](const ArchiverProgress& report) { finished->reports.append(report); },
        [finished](const ArchiverOutcome<T>& outcome) {
          finished->outcome = outcome;
          ++finished->completions;
        });
  QDeadlineTimer deadline(timeoutMs);
  while (!finished->outcome && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QDeadlineTimer settle(120);
  while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return *finished;
}

// True when the fractions never go down and the texts run from `first` to `last`.
inline bool reportsRunForward(const QList<ArchiverProgress>& reports, const QString& first, const QString& last) {
  if (reports.isEmpty() || reports.first().statusMessage != first || reports.first().fraction != 0) return false;
  if (reports.last().statusMessage != last || reports.last().fraction != 1.0) return false;
  for (qsizetype i = 1; i < reports.size(); ++i)
    if (reports[i].fraction < reports[i - 1].fraction) return false;
  return true;
}

// Every file and link of a tree with its bytes (a link as its target text), by relative path.
inline QMap<QString, QByteArray> treeContents(const QString& folder) {
  QMap<QString, QByteArray> contents;
  const QDir root(folder);
  for (const QString& entry : ArchiverRunnerFixtures::folderEntries(folder)) {
    const QFileInfo info(root.filePath(entry));
    if (info.isSymLink()) contents.insert(entry, "-> " + QFile::encodeName(info.symLinkTarget()));
    else if (info.isDir()) contents.insert(entry + "/", QByteArray());
    else contents.insert(entry, ArchiverRunnerFixtures::readFile(info.filePath()));
  }
  return contents;
}

}  // namespace ArchiverCoordinatorFixtures
