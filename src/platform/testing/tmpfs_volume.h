#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>

// A tmpfs of a fixed size mounted on a fresh folder for the life of the object: a volume that
// fills up the way a full disk does. Mounting needs root (as in CI's containers); isMounted() is
// false otherwise, and a test then skips.
class TmpfsVolume {
 public:
  explicit TmpfsVolume(qint64 bytes) {
    if (!m_mountPoint.isValid()) return;
    m_mounted = QProcess::execute(QStringLiteral("/bin/mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_mountPoint.path()}) == 0;
  }
  ~TmpfsVolume() {
    // Lazily: a writer that still holds a file open does not keep the volume mounted.
    if (m_mounted) QProcess::execute(QStringLiteral("/bin/umount"), {QStringLiteral("-l"), m_mountPoint.path()});
  }
  TmpfsVolume(const TmpfsVolume&) = delete;
  TmpfsVolume& operator=(const TmpfsVolume&) = delete;

  bool isMounted() const { return m_mounted; }
  QString path() const { return m_mountPoint.path(); }
  qint64 bytesAvailable() const { return QStorageInfo(path()).bytesAvailable(); }

  // Writes a filler file until at most `leaveBytes` are free.
  bool fill(qint64 leaveBytes) {
    QFile filler(QDir(path()).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::Append)) return false;
    const QByteArray block(64 * 1024, 'x');
    for (;;) {
      const qint64 free = QStorageInfo(path()).bytesAvailable();
      if (free <= leaveBytes) return true;
      const qint64 chunk = std::min<qint64>(block.size(), std::max<qint64>(4096, free - leaveBytes));
      if (filler.write(block.constData(), chunk) != chunk || !filler.flush()) return true;
    }
  }

 private:
  QTemporaryDir m_mountPoint;
  bool m_mounted = false;
};
