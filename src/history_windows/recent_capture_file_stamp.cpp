#include "history_windows/recent_capture_file_stamp.h"

#include <QFile>

#include <sys/stat.h>

std::optional<RecentCaptureFileStamp> RecentCaptureFileStamp::of(const QString& path) {
  struct stat info {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return RecentCaptureFileStamp{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                                qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}
