#include "archiver/engine/seven_zip_locator.h"

#include "platform/foundation/process_runner.h"
#include "platform/foundation/standard_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <pwd.h>
#include <unistd.h>

namespace {

// 7-Zip's own build ("7zz") first, wherever it is: p7zip's "7z" and "7za" make links and check
// them in ways of their own, and an archive should give the same result on every machine.
const QStringList& toolNames() {
  static const QStringList names{QStringLiteral("7zz"), QStringLiteral("7z"), QStringLiteral("7za")};
  return names;
}

bool isExecutableFile(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// Name by name: the first name found in any of the folders wins over the next name.
std::optional<QString> firstExecutable(const QStringList& folders, const QStringList& names) {
  for (const QString& name : names) {
    for (const QString& folder : folders) {
      if (folder.isEmpty()) continue;
      const QString path = QDir(folder).filePath(name);
      if (isExecutableFile(path)) return path;
    }
  }
  return std::nullopt;
}

bool onInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

QString accountLoginShell() {
  if (const struct passwd* account = ::getpwuid(::getuid())) {
    const QString shell = QFile::decodeName(account->pw_shell ? account->pw_shell : "");
    if (isExecutableFile(shell)) return shell;
  }
  return QStringLiteral("/bin/sh");
}

}  // namespace

SevenZipLocator& SevenZipLocator::shared() {
  static SevenZipLocator* instance = new SevenZipLocator();  // lives as long as the process
  return *instance;
}

SevenZipLocatorPlaces SevenZipLocator::standardPlaces() {
  SevenZipLocatorPlaces places;
  if (QCoreApplication::instance())
    places.applicationFolders << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                 QStringLiteral("/../libexec/quillora"));
  places.candidateFolders = {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")};
  places.loginShell = accountLoginShell();
  return places;
}

SevenZipLocator::SevenZipLocator(SevenZipLocatorPlaces places)
    : m_places(std::move(places)), m_pool(std::make_unique<QThreadPool>()) {
  m_pool->setMaxThreadCount(1);
}

SevenZipLocator::~SevenZipLocator() { m_pool->waitForDone(m_places.shellTimeoutMs + m_places.shellGraceMs + 7000); }

void SevenZipLocator::setCustomPath(const QString& path) {
  QMutexLocker locker(&m_lock);
  m_customPath = path;
}

void SevenZipLocator::setCustomPathSource(std::function<QString()> source) {
  QMutexLocker locker(&m_lock);
  m_customPathSource = std::move(source);
}

void SevenZipLocator::refreshCustomPath() {
  if (!onInterfaceThread()) return;
  std::function<QString()> source;
  {
    QMutexLocker locker(&m_lock);
    source = m_customPathSource;
  }
  if (source) setCustomPath(source());
}

void SevenZipLocator::resetSevenZipExecutableLookup() {
  QMutexLocker locker(&m_lock);
  m_lookupDone = false;
  m_cachedTool.reset();
}

bool SevenZipLocator::waitForBackgroundLookup(int timeoutMs) { return m_pool->waitForDone(timeoutMs); }

QString SevenZipLocator::homeFolder() const {
  return m_places.homeFolder.isEmpty() ? StandardFolders::home() : m_places.homeFolder;
}

std::optional<QString> SevenZipLocator::locateSevenZipTool() {
  refreshCustomPath();
  QString custom;
  {
    QMutexLocker locker(&m_lock);
    custom = m_customPath.trimmed();  // taken literally: no "~" expansion
  }
  if (isExecutableFile(custom)) return custom;
  if (const auto shipped = applicationSevenZipURL(); shipped && isExecutableFile(*shipped)) return shipped;
  QStringList folders = m_places.candidateFolders;
  if (const QString home = homeFolder(); !home.isEmpty()) folders << QDir(home).filePath(QStringLiteral(".local/bin"));
  if (auto found = firstExecutable(folders, toolNames())) return found;
  return lookupThroughShellCache();
}

std::optional<QString> SevenZipLocator::lookupThroughShellCache() {
  QMutexLocker locker(&m_lock);
  if (m_lookupDone) return m_cachedTool;
  if (onInterfaceThread()) {
    // The shell may take seconds: look it up in the background once, and go on without 7-Zip.
    if (!m_lookupScheduled) {
      m_lookupScheduled = true;
      m_pool->start([this] {
        const std::optional<QString> found = sevenZipShellLookup();
        QMutexLocker done(&m_lock);
        m_cachedTool = found;
        m_lookupDone = true;
        m_lookupScheduled = false;
      });
    }
    return std::nullopt;
  }
  // A worker may wait; callers arriving meanwhile take the still empty answer.
  m_lookupDone = true;
  locker.unlock();
  const std::optional<QString> found = sevenZipShellLookup();
  locker.relock();
  m_cachedTool = found;
  return found;
}

std::optional<QString> SevenZipLocator::applicationSevenZipURL() const {
  return firstExecutable(m_places.applicationFolders, toolNames());
}

std::optional<QString> SevenZipLocator::sevenZipShellLookup() const {
  ProcessRequest request;
  request.program = m_places.loginShell;
  // A login shell, so the user's own PATH settings count; the text is fixed, nothing of ours in it.
  request.arguments = {QStringLiteral("-lc"),
                       QStringLiteral("command -v 7zz 2>/dev/null || command -v 7z 2>/dev/null || "
                                      "command -v 7za 2>/dev/null")};
  request.timeoutMs = m_places.shellTimeoutMs;
  request.terminateGraceMs = m_places.shellGraceMs;
  const ProcessResult result = ProcessRunner::runAndWait(request);
  if (result.outcome != ProcessResult::Outcome::Finished || result.exitCode != 0) return std::nullopt;
  const QString answer = QString::fromUtf8(result.standardOutput).trimmed();
  // An alias or a shell function is reported as text, not as a path: not a tool we can run.
  if (!answer.startsWith(QLatin1Char('/')) || !isExecutableFile(answer)) return std::nullopt;
  return answer;
}
