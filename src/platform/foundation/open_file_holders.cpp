#include "platform/foundation/open_file_holders.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace OpenFileHolders {

namespace {

bool allDigits(const char* name) {
  if (!*name) return false;
  for (const char* c = name; *c; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

bool processHolds(int fdFolder, dev_t device, ino_t inode) {
  DIR* fds = ::fdopendir(fdFolder);
  if (!fds) {
    ::close(fdFolder);
    return false;
  }
  bool holds = false;
  while (const dirent* entry = ::readdir(fds)) {
    if (!allDigits(entry->d_name)) continue;
    struct stat status {};
    // The link leads to the open file itself, also one whose name has gone.
    if (::fstatat(::dirfd(fds), entry->d_name, &status, 0) == 0 && status.st_dev == device && status.st_ino == inode) {
      holds = true;
      break;
    }
  }
  ::closedir(fds);
  return holds;
}

}  // namespace

bool openInAnotherProcess(dev_t device, ino_t inode) {
  const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return false;
  DIR* processes = ::fdopendir(proc);
  if (!processes) {
    ::close(proc);
    return false;
  }
  const std::string self = std::to_string(::getpid());
  bool held = false;
  while (const dirent* entry = ::readdir(processes)) {
    if (!allDigits(entry->d_name) || self == entry->d_name) continue;
    const std::string fdPath = std::string(entry->d_name) + "/fd";
    const int fdFolder = ::openat(::dirfd(processes), fdPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0) continue;  // gone, or not ours to read
    if (processHolds(fdFolder, device, inode)) {
      held = true;
      break;
    }
  }
  ::closedir(processes);
  return held;
}

}  // namespace OpenFileHolders
