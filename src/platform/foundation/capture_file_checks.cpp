#include "platform/foundation/capture_file_checks.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// Size of the file itself (a link is followed, as the file manager's attributes do); none when
// there is no regular file to measure.
qint64 fileSize(const QUrl& url) {
  if (!url.isLocalFile()) return -1;
  struct stat st{};
  if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) return -1;
  return qint64(st.st_size);
}

}  // namespace

bool fileHasContent(const QUrl& url) { return fileSize(url) > 0; }

bool recordingFileIsUsable(const QUrl& url) { return fileSize(url) >= 2048; }
