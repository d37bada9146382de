#include "archiver/engine/archiver_creation_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool creationPathTaken(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// 0 when moved; else the errno. Never replaces what is at `to`.
int moveNoReplace(const QString& from, const QString& to) {
  if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                  RENAME_NOREPLACE) == 0)
    return 0;
  return errno;
}

QString creationVolumeName(const QString& base, int index) { return base + QStringLiteral(".%1").arg(index, 3, 10, QLatin1Char('0')); }

// The numbered volumes the tool wrote, in order; stops at the first gap.
QStringList writtenVolumes(const QString& partialPath) {
  QStringList volumes;
  for (int index = 1; creationPathTaken(creationVolumeName(partialPath, index)); ++index) volumes.append(creationVolumeName(partialPath, index));
  return volumes;
}

}  // namespace

QString archiverNumberedName(const QString& fileName, int number) {
  static const char* const compound[] = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"};
  const QString lower = fileName.toLower();
  qsizetype split = -1;
  for (const char* ending : compound)
    if (lower.endsWith(QLatin1String(ending)) && fileName.size() > qsizetype(std::strlen(ending)))
      split = fileName.size() - qsizetype(std::strlen(ending));
  if (split < 0) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    split = dot > 0 ? dot : fileName.size();
  }
  return QStringLiteral("%1 %2%3").arg(fileName.left(split)).arg(number).arg(fileName.mid(split));
}

std::unique_ptr<ArchiverCreationTarget> ArchiverCreationTarget::prepare(const QString& destination, QString* error) {
  const QFileInfo info(QDir::cleanPath(QFileInfo(destination).absoluteFilePath()));
  const QString folder = info.absolutePath();
  const QString name = info.fileName();
  if (name.isEmpty() || !QFileInfo(folder).isDir()) {
    if (error) *error = QStringLiteral("The folder %1 does not exist.").arg(folder);
    return nullptr;
  }
  // Long names are shortened in the private folder's own name only (the 255-byte limit).
  QString shown = name;
  while (QFile::encodeName(shown).size() > 180) shown.chop(1);
  QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + shown + QStringLiteral(".quillora-partial-XXXXXX"));
  if (!::mkdtemp(pattern.data())) {
    if (error) *error = QStringLiteral("Could not write in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    return nullptr;
  }
  auto target = std::unique_ptr<ArchiverCreationTarget>(new ArchiverCreationTarget(folder, QFile::decodeName(pattern), name));
  target->m_record = ArchiverStagingRegistry::record(target->m_partialFolder);
  return target;
}

ArchiverCreationTarget::~ArchiverCreationTarget() { QDir(m_partialFolder).removeRecursively(); }

QString ArchiverCreationTarget::partialArchivePath() const { return m_partialFolder + QLatin1Char('/') + m_name; }

bool ArchiverCreationTarget::wroteVolumes() const {
  return !creationPathTaken(partialArchivePath()) && !writtenVolumes(partialArchivePath()).isEmpty();
}

QString ArchiverCreationTarget::writtenArchivePath() const {
  return wroteVolumes() ? creationVolumeName(partialArchivePath(), 1) : partialArchivePath();
}

QString ArchiverCreationTarget::place(QString* error) {
  const bool volumes = wroteVolumes();
  const QStringList parts = volumes ? writtenVolumes(partialArchivePath()) : QStringList{partialArchivePath()};
  if (!creationPathTaken(parts.first())) {
    if (error) *error = QStringLiteral("The archive tool wrote no archive.");
    return {};
  }
  // Someone may take each free name between our look and our move: keep trying the next one.
  for (int number = 1; number < 10000; ++number) {
    const QString candidate = QDir(m_folder).filePath(number == 1 ? m_name : archiverNumberedName(m_name, number));
    QStringList moved;
    int failure = 0;
    for (int index = 0; index < parts.size(); ++index) {
      const QString target = volumes ? creationVolumeName(candidate, index + 1) : candidate;
      failure = moveNoReplace(parts[index], target);
      if (failure != 0) break;
      moved.append(target);
    }
    if (failure == 0) return candidate;
    // A set is placed whole or not at all: the volumes already moved go back.
    for (int index = 0; index < moved.size(); ++index) moveNoReplace(moved[index], parts[index]);
    if (failure != EEXIST) {
      if (error) *error = QString::fromLocal8Bit(std::strerror(failure));
      return {};
    }
  }
  if (error) *error = QStringLiteral("No free name for %1.").arg(m_name);
  return {};
}
