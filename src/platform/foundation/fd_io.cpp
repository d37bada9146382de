#include "platform/foundation/fd_io.h"

#include <cerrno>
#include <unistd.h>

namespace FdIo {

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += written;
  }
  return true;
}

std::optional<QByteArray> readAll(int fd, qsizetype limit) {
  QByteArray text;
  char buffer[4096];
  for (;;) {
    const ssize_t length = ::read(fd, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return std::nullopt;
    if (length == 0) return text;
    text.append(buffer, length);
    if (text.size() > limit) return std::nullopt;
  }
}

}  // namespace FdIo
