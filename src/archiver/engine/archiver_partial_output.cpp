#include "archiver/engine/archiver_partial_output.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The numbered volumes beside an archive that exist now.
QSet<QString> existingVolumes(const QString& archivePath) {
  const QFileInfo info(archivePath);
  QSet<QString> volumes;
  const QDir folder = info.dir();
  if (!folder.exists()) return volumes;
  const QRegularExpression numbered(QStringLiteral("^%1\\.\\d{3,}$").arg(QRegularExpression::escape(info.fileName())));
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
    if (numbered.match(name).hasMatch()) volumes.insert(folder.filePath(name));
  return volumes;
}

}  // namespace

ArchiverPartialOutput ArchiverPartialOutput::forArchive(const QString& archivePath) {
  ArchiverPartialOutput output;
  output.m_path = archivePath;
  output.m_existedBefore = QFileInfo(archivePath).exists() || QFileInfo(archivePath).isSymLink();
  output.m_volumesBefore = existingVolumes(archivePath);
  return output;
}

ArchiverPartialOutput ArchiverPartialOutput::forFolder(const QString& folderPath, bool created) {
  ArchiverPartialOutput output;
  output.m_path = folderPath;
  output.m_isFolder = true;
  output.m_existedBefore = !created;
  return output;
}

void ArchiverPartialOutput::discard() const {
  if (m_path.isEmpty()) return;
  if (m_isFolder) {
    if (!m_existedBefore) QDir(m_path).removeRecursively();
    return;
  }
  if (!m_existedBefore) QFile::remove(m_path);
  for (const QString& volume : existingVolumes(m_path))
    if (!m_volumesBefore.contains(volume)) QFile::remove(volume);
}
