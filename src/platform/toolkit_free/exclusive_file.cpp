#include "platform/toolkit_free/exclusive_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExclusiveFile {

int createAndFill(const std::string& path, const std::function<bool(int fd, std::string* error)>& fill,
                  std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int failure = errno;
    if (failure != EEXIST && error) *error = std::strerror(failure);
    return failure == EEXIST ? EEXIST : -1;
  }
  std::string problem;
  bool ok = fill(fd, &problem);
  struct stat created {};
  const bool known = ::fstat(fd, &created) == 0;
  if (::close(fd) != 0 && ok) {
    ok = false;
    problem = std::strerror(errno);
  }
  if (ok) return 0;
  // Only the file this call made: should another writer have renamed a file over the name
  // meanwhile, that file stays.
  struct stat now {};
  if (known && ::lstat(path.c_str(), &now) == 0 && now.st_dev == created.st_dev && now.st_ino == created.st_ino)
    ::unlink(path.c_str());
  if (error) *error = problem.empty() ? std::string("the file could not be written") : problem;
  return -1;
}

bool writeAll(int fd, const void* data, size_t size, std::string* error) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (error) *error = std::strerror(errno);
      return false;
    }
    bytes += written;
    size -= size_t(written);
  }
  return true;
}

}  // namespace ExclusiveFile
