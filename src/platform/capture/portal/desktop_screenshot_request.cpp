#include "platform/capture/portal/desktop_screenshot_request.h"

#include "platform/capture/portal/desktop_screenshot_names.h"
#include "platform/capture/portal/screenshot_troubles.h"
#include "platform/foundation/log.h"
#include "platform/foundation/standard_folders.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A request's names are kept, and its late answer waited for, no longer than this: a desktop that
// has not answered by then (its backend stopped) is not taken to be writing for it.
constexpr int kAnswerableSeconds = 600;
// The desktop writes within moments of a request, even one it was told to drop: a run that ended
// leaves its request this long, past its bound, for the next start to know a file of it by its
// name; a leaving process this long from its end.
constexpr qint64 kWriteGraceNs = 10'000'000'000;
// How long a start waits, at most, for what the desktop still writes for a request of a run that
// ended a moment before (its entries kept aside meanwhile).
constexpr int kAdoptedWaitMs = 10000;
constexpr int kWatchEveryMs = 50;

qint64 wallClockNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 monotonicMs() {
  static const QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

// Every request of the process not yet closed, and the watch over those owed.
QMutex g_requestsLock;
bool g_leaving = false;
bool g_watching = false;
QList<std::shared_ptr<DesktopScreenshotRequest>>& openRequests() {
  static QList<std::shared_ptr<DesktopScreenshotRequest>> requests;
  return requests;
}

// The application and its selection tool each keep KDE's names for their own requests: one's
// putting them back would hand the other's names to KDE, which writes over the user's file there.
// So the requests of one process at a time, across them: a process holds the turn (a lock on a
// file of our own) while any request it made is open.
QMutex g_turnLock;
int g_turnFd = -1;
QString g_turnFolder;
int g_turnHolders = 0;

bool leaving() {
  QMutexLocker lock(&g_requestsLock);
  return g_leaving;
}

// False when another process kept the turn for `waitMs`, or this one began leaving meanwhile.
bool takeTurn(int waitMs) {
  QMutexLocker lock(&g_turnLock);
  if (g_turnHolders > 0) {
    ++g_turnHolders;
    return true;
  }
  // The records' folder is where the turn is kept (a test may move it between requests).
  const QString folder = ScreenshotRequestRecords::folder();
  if (g_turnFd >= 0 && g_turnFolder != folder) {
    ::close(g_turnFd);
    g_turnFd = -1;
  }
  if (g_turnFd < 0) {
    g_turnFolder = folder;
    QDir().mkpath(folder);
    g_turnFd = ::open(QFile::encodeName(QDir(folder).filePath(QStringLiteral("turn.lock"))).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (g_turnFd < 0) {
      qlog(QStringLiteral("⚠️ Screenshot portal: no turn among Quillora's processes to be had (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
      ++g_turnHolders;
      return true;
    }
  }
  const QDeadlineTimer deadline(std::max(0, waitMs));
  while (::flock(g_turnFd, LOCK_EX | LOCK_NB) != 0) {
    if (deadline.hasExpired() || leaving() || PortalRequest::allWithdrawn()) return false;
    QThread::msleep(kWatchEveryMs);
  }
  ++g_turnHolders;
  return true;
}

void giveTurn() {
  QMutexLocker lock(&g_turnLock);
  if (g_turnHolders == 0) return;
  if (--g_turnHolders == 0 && g_turnFd >= 0) ::flock(g_turnFd, LOCK_UN);
}

void forget(const DesktopScreenshotRequest* request) {
  bool found = false;
  {
    QMutexLocker lock(&g_requestsLock);
    found = openRequests().removeIf([request](const std::shared_ptr<DesktopScreenshotRequest>& open) { return open.get() == request; }) > 0;
  }
  if (found && request->holdsTurn()) giveTurn();
}

QString pathOf(const QString& uri) {
  const QUrl url(uri);
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool removeFile(const QString& path, const QString& why) {
  if (::unlink(QFile::encodeName(path).constData()) == 0) {
    qlog(QStringLiteral("📷 Screenshot portal: removed %1, written by the desktop for a request %2").arg(path, why));
    return true;
  }
  if (errno != ENOENT)
    qlog(QStringLiteral("❌ Screenshot portal: could not remove the desktop's copy %1 (%2)").arg(path, QString::fromLocal8Bit(strerror(errno))));
  return false;
}

// The size of the picture the desktop takes of all of it: its displays' bounding box, at each
// scale one of them has (a desktop gives the whole at the largest, or at none).
QList<QSize> wholeDesktopSizes() {
  QList<QSize> sizes;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return sizes;
  QRect box;
  QList<qreal> scales{1.0};
  for (const QScreen* screen : QGuiApplication::screens()) {
    box |= screen->geometry();
    scales << screen->devicePixelRatio();
  }
  if (box.isEmpty()) return sizes;
  for (const qreal scale : std::as_const(scales)) {
    const QSize size = (QSizeF(box.size()) * scale).toSize();
    if (!sizes.contains(size)) sizes << size;
  }
  return sizes;
}

// The names of `kind` among `entries`, and their files.
void listInto(ScreenshotRequestRecord::Folder& folder, const QList<std::pair<QString, std::pair<quint64, quint64>>>& entries) {
  for (const auto& [name, file] : entries) {
    const bool gnomes = folder.gnomeNames && DesktopScreenshotNames::isGnomeName(name);
    const bool kdes = folder.kdeNames && DesktopScreenshotNames::kdeSecond(name).has_value();
    if (!gnomes && !kdes) continue;
    folder.before.insert(name);
    folder.files.insert(file);
  }
}

}  // namespace

void watchOwedRequests();

std::shared_ptr<DesktopScreenshotRequest> DesktopScreenshotRequest::open(const QString& service, int timeoutMs, bool* busy) {
  if (busy) *busy = false;
  if (!takeTurn(timeoutMs)) {
    if (busy) *busy = !leaving() && !PortalRequest::allWithdrawn();
    return {};
  }
  std::shared_ptr<DesktopScreenshotRequest> request(new DesktopScreenshotRequest);
  request->m_holdsTurn = true;
  request->m_token = PortalRequest::newToken();
  ScreenshotRequestRecord& record = request->m_record;
  record.handle = PortalRequest::requestPath(request->m_token);
  record.service = service;
  record.pid = ScreenshotRequestRecords::ownPid();
  record.processStart = ScreenshotRequestRecords::ownStart();
  record.beganNs = wallClockNs();
  record.untilNs = record.beganNs + qint64(std::max(0, timeoutMs)) * 1'000'000 + kWriteGraceNs;
  // KDE's seconds are its clock's: from the one before ours, should it be a tick behind.
  const QDateTime now = QDateTime::currentDateTime();
  record.firstSecond = now.addSecs(-1).addMSecs(-now.time().msec());
  record.lastSecond = record.firstSecond.addSecs(kAnswerableSeconds + 1);
  record.desktopSizes = wholeDesktopSizes();
  request->m_file = QDir(ScreenshotRequestRecords::folder()).filePath(request->m_token + QStringLiteral(".record"));
  bool appended = false;
  {
    QMutexLocker lock(&g_requestsLock);
    if (!g_leaving) openRequests().append(request);
    appended = !g_leaving;
  }
  if (!appended) {
    giveTurn();
    return {};
  }
  // On disk before anything is moved: a run ended from here on leaves what the next start needs
  // to put the user's entries back (found by their hidden names, which carry our PID).
  request->writeRecord();
  auto kept = std::make_shared<KeptNames>(StandardFolders::pictures(), record.firstSecond, kAnswerableSeconds + 1);
  // Listed once those are out of the way: a file the desktop makes at one of their names is its own.
  auto before = std::make_unique<PortalScreenshot::FolderSnapshot>(PortalScreenshot::answerFolders());
  const PortalScreenshot::DesktopFolders desktop = PortalScreenshot::desktopFolders(service);
  QStringList folders = desktop.kdeNames + desktop.gnomeNames;
  folders.removeDuplicates();
  QMutexLocker lock(&request->m_lock);
  request->m_kept = kept;
  // The process began leaving meanwhile: nothing stays aside, and nothing is asked.
  if (request->m_phase == Phase::closed) {
    kept->putBack();
    ::unlink(QFile::encodeName(request->m_file).constData());
    lock.unlock();
    giveTurn();
    return {};
  }
  for (const QString& path : folders) {
    ScreenshotRequestRecord::Folder folder;
    folder.path = path;
    folder.kdeNames = desktop.kdeNames.contains(path);
    folder.gnomeNames = desktop.gnomeNames.contains(path);
    listInto(folder, before->entriesIn(path));
    record.folders.append(folder);
  }
  request->m_before = std::move(before);
  record.aside = kept->asideNow();
  // The user's entries moved aside are back at their names by the time a next start looks: theirs
  // by their files, not their names, which the desktop may write at meanwhile.
  for (const KeptNames::Aside& entry : std::as_const(record.aside)) {
    struct stat info {};
    if (::lstat(QFile::encodeName(entry.aside).constData(), &info) != 0) continue;
    for (ScreenshotRequestRecord::Folder& folder : record.folders)
      if (folder.path == DesktopScreenshotNames::canonicalFolder(QFileInfo(entry.name).absolutePath()))
        folder.files.insert({quint64(info.st_dev), quint64(info.st_ino)});
  }
  request->writeRecord();
  return request;
}

DesktopScreenshotRequest::~DesktopScreenshotRequest() = default;

void DesktopScreenshotRequest::writeRecord() { ScreenshotRequestRecords::write(m_file, m_record); }

void DesktopScreenshotRequest::answered(const QString& uri) {
  const QString path = pathOf(uri);
  QMutexLocker lock(&m_lock);
  if (m_phase == Phase::closed || path.isEmpty() || !m_before || !m_before->isNew(path)) return;
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return;
  m_record.answer = ScreenshotRequestRecord::Answer{path, quint64(info.st_dev), quint64(info.st_ino)};
  writeRecord();
}

DesktopScreenshotRequest::Removed DesktopScreenshotRequest::removeDesktopFiles(bool unanswerable) {
  bool othersAsking = false;
  {
    QMutexLocker lock(&g_requestsLock);
    for (const std::shared_ptr<DesktopScreenshotRequest>& open : std::as_const(openRequests()))
      if (open.get() != this && open->m_phase == Phase::asking) othersAsking = true;
  }
  QMutexLocker lock(&m_lock);
  return removeLocked(othersAsking ? Signs::answer : unanswerable ? Signs::all : Signs::emptyAtNames);
}

DesktopScreenshotRequest::Removed DesktopScreenshotRequest::removeLocked(Signs signs) {
  Removed removed;
  if (m_phase == Phase::closed) return removed;
  const QStringList found = m_record.desktopFilesNow(signs);
  for (const QString& path : found) {
    const bool empty = QFileInfo(path).size() == 0;
    if (!removeFile(path, m_why.isEmpty() ? QStringLiteral("of ours") : m_why)) continue;
    removed.paths << path;
    if (empty) removed.emptyOne = path;
  }
  return removed;
}

void DesktopScreenshotRequest::owe(int withinMs, const QString& why) {
  QMutexLocker lock(&m_lock);
  m_why = why;
  startOwing(monotonicMs() + withinMs);
}

void DesktopScreenshotRequest::oweLateAnswer(const QString& why) {
  QMutexLocker lock(&m_lock);
  m_why = why;
  // Written down as such: a run ended in the meantime leaves the whole while to the next start.
  m_record.untilNs = m_record.beganNs + qint64(kAnswerableSeconds) * 1'000'000'000;
  writeRecord();
  const qint64 began = monotonicMs() - (wallClockNs() - m_record.beganNs) / 1'000'000;
  startOwing(began + kAnswerableSeconds * 1000LL);
}

void DesktopScreenshotRequest::startOwing(qint64 deadline) {
  if (m_phase == Phase::closed) return;
  m_phase = Phase::owed;
  m_deadline = deadline;
  QMutexLocker lock(&g_requestsLock);
  if (g_watching || g_leaving) return;
  g_watching = true;
  std::thread(watchOwedRequests).detach();
}

// Looks, now and then, at what the owed requests' desktop has written: each goes as soon as its
// file is there (the desktop writes one file a request), or once its while has passed.
void watchOwedRequests() {
  for (;;) {
    QThread::msleep(kWatchEveryMs);
    QList<std::shared_ptr<DesktopScreenshotRequest>> owed;
    bool asking = false;
    {
      QMutexLocker lock(&g_requestsLock);
      // A leaving process settles its requests itself, and then nothing of this is to be touched.
      if (g_leaving) return;
      for (const std::shared_ptr<DesktopScreenshotRequest>& request : std::as_const(openRequests())) {
        if (request->m_phase == DesktopScreenshotRequest::Phase::owed) owed << request;
        if (request->m_phase == DesktopScreenshotRequest::Phase::asking) asking = true;
      }
      if (owed.isEmpty()) {
        g_watching = false;
        return;
      }
    }
    for (const std::shared_ptr<DesktopScreenshotRequest>& request : std::as_const(owed)) {
      QMutexLocker lock(&request->m_lock);
      // This process's own are known by their answer, which removes its file (answeredLate());
      // an ended run's, which no answer will come for, by every sign of the record.
      const bool adopted = request->m_ended != nullptr;
      const bool written =
          !request->removeLocked(adopted && !asking ? DesktopScreenshotRequest::Signs::all : DesktopScreenshotRequest::Signs::answer)
               .paths.isEmpty();
      if (!written && monotonicMs() < request->m_deadline) continue;
      if (!written)
        qlog(QStringLiteral("📷 Screenshot portal: the desktop wrote nothing for the request %1 %2 in time")
                 .arg(request->m_record.handle, request->m_why));
      request->closeLocked();
      lock.unlock();
      forget(request.get());
    }
  }
}

void DesktopScreenshotRequest::answeredLate(const PortalRequest::Answer& answer) {
  QMutexLocker lock(&m_lock);
  const QString path = pathOf(answer.results.value(QStringLiteral("uri")).toString());
  if (m_phase == Phase::closed) {
    // However late: a file new since the request is the desktop's for it.
    if (answer.ok() && !path.isEmpty() && m_before && m_before->isNew(path)) removeFile(path, QStringLiteral("answered late"));
    return;
  }
  if (answer.ok() && !path.isEmpty() && m_before && m_before->isNew(path)) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
      m_record.answer = ScreenshotRequestRecord::Answer{path, quint64(info.st_dev), quint64(info.st_ino)};
  }
  // The answer names what belongs to it, and nothing else of the desktop's names is taken: another
  // program's screenshot may be there by now. A failure's begun file is empty.
  m_why = QStringLiteral("answered late");
  removeLocked(answer.ok() ? Signs::answer : Signs::emptyAtNames);
  closeLocked();
  lock.unlock();
  forget(this);
}

QStringList DesktopScreenshotRequest::close() {
  QMutexLocker lock(&m_lock);
  const QStringList troubles = closeLocked();
  lock.unlock();
  forget(this);
  return troubles;
}

QStringList DesktopScreenshotRequest::closeLocked() {
  if (m_phase == Phase::closed) return m_kept ? m_kept->troubles() : QStringList();
  m_phase = Phase::closed;
  if (!m_kept) return {};
  m_kept->putBack();
  if (m_ended) m_ended->forget();
  else ::unlink(QFile::encodeName(m_file).constData());
  const QStringList troubles = m_kept->troubles();
  QStringList untold;
  for (const QString& trouble : troubles)
    if (!m_told.contains(trouble)) untold << trouble;
  m_told << untold;
  ScreenshotTroubles::tell(untold);
  return troubles;
}

int DesktopScreenshotRequest::owedCount() {
  QMutexLocker lock(&g_requestsLock);
  return int(std::count_if(openRequests().cbegin(), openRequests().cend(),
                           [](const std::shared_ptr<DesktopScreenshotRequest>& request) { return request->m_phase == Phase::owed; }));
}

int DesktopScreenshotRequest::openCount() {
  QMutexLocker lock(&g_requestsLock);
  return int(openRequests().size());
}

void settleRequestForExit(const std::shared_ptr<DesktopScreenshotRequest>& request) {
  QMutexLocker lock(&request->m_lock);
  if (request->m_phase == DesktopScreenshotRequest::Phase::closed) return;
  if (request->m_phase == DesktopScreenshotRequest::Phase::asking) request->m_why = QStringLiteral("withdrawn by the quit");
  // No answer heard (or it would be closed): the record's signs are all there is, as at a next start.
  const bool written = !request->removeLocked(DesktopScreenshotRequest::Signs::all).paths.isEmpty();
  request->m_phase = DesktopScreenshotRequest::Phase::closed;
  if (!request->m_kept) return;  // still being opened: it puts its entries back itself
  request->m_kept->putBack();
  ScreenshotTroubles::tell(request->m_kept->troubles());
  ScreenshotRequestRecord& record = request->m_record;
  if (written) {
    if (request->m_ended) request->m_ended->forget();
    else ::unlink(QFile::encodeName(request->m_file).constData());
    return;
  }
  // What the desktop writes from here on is the next start's to take.
  record.untilNs = std::min(record.untilNs, wallClockNs() + kWriteGraceNs);
  record.aside = request->m_kept->asideNow();
  if (request->m_ended) ScreenshotRequestRecords::write(request->m_ended->file, record);
  else request->writeRecord();
  qlog(QStringLiteral("📷 Screenshot portal: the desktop has written nothing yet for the request %1; the next start takes "
                      "what it writes").arg(record.handle));
}

void DesktopScreenshotRequest::settleForExit() {
  KeptNames::stopKeeping();
  QList<std::shared_ptr<DesktopScreenshotRequest>> open;
  {
    QMutexLocker lock(&g_requestsLock);
    g_leaving = true;
    open = openRequests();
    openRequests().clear();
  }
  for (const std::shared_ptr<DesktopScreenshotRequest>& request : std::as_const(open)) {
    settleRequestForExit(request);
    if (request->holdsTurn()) giveTurn();
  }
}

void DesktopScreenshotRequest::finishEndedRuns(bool adopt) {
  QSet<qint64> spared;
  const qint64 now = wallClockNs();
  for (const std::shared_ptr<ScreenshotRequestRecords::Ended>& ended : ScreenshotRequestRecords::ended(&spared)) {
    const ScreenshotRequestRecord& record = ended->record;
    bool written = false;
    for (const QString& path : record.desktopFilesNow()) written = removeFile(path, QStringLiteral("of a run that ended")) || written;
    const bool mayStillWrite = !written && now < record.untilNs && !record.folders.isEmpty();
    if (mayStillWrite && !adopt) {
      spared.insert(record.pid);
      continue;
    }
    std::shared_ptr<DesktopScreenshotRequest> request(new DesktopScreenshotRequest);
    request->m_record = record;
    request->m_ended = ended;
    request->m_kept = KeptNames::adopt(record.aside);
    request->m_why = QStringLiteral("of a run that ended");
    {
      QMutexLocker lock(&g_requestsLock);
      if (g_leaving) return;
      openRequests().append(request);
    }
    if (mayStillWrite) {
      QMutexLocker lock(&request->m_lock);
      request->startOwing(monotonicMs() + std::min<qint64>(kAdoptedWaitMs, (record.untilNs - now) / 1'000'000));
      continue;
    }
    request->close();
  }
  // Entries moved aside by runs that left no record (or none that could be read) go back too.
  KeptNames::returnLeftAside(StandardFolders::pictures(), spared);
}
