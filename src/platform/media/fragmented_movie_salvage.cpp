#include "platform/media/fragmented_movie_salvage.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FragmentedMovieSalvage {

namespace {

uint32_t salvageBigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool salvageIsBoxType(const unsigned char* p) {
  for (int i = 0; i < 4; ++i)
    if (p[i] < 0x20 || p[i] > 0x7e) return false;
  return true;
}

bool salvageReadAt(int fd, unsigned char* buffer, size_t length, int64_t offset) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, buffer + done, length - done, off_t(offset + int64_t(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

Layout scan(int fd) {
  Layout layout;
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return layout;
  layout.fileSize = int64_t(info.st_size);
  int64_t offset = 0;
  bool openFragment = false;  // a "moof" whose "mdat" has not been seen whole yet
  bool first = true;
  while (offset + 8 <= layout.fileSize) {
    unsigned char header[16];
    if (!salvageReadAt(fd, header, 8, offset)) break;
    if (!salvageIsBoxType(header + 4)) break;
    int64_t size = salvageBigEndian32(header);
    int64_t headerLength = 8;
    if (size == 1) {
      if (offset + 16 > layout.fileSize || !salvageReadAt(fd, header + 8, 8, offset + 8)) break;
      size = int64_t((uint64_t(salvageBigEndian32(header + 8)) << 32) | salvageBigEndian32(header + 12));
      headerLength = 16;
    } else if (size == 0) {
      size = layout.fileSize - offset;  // runs to the end of the file
    }
    if (size < headerLength || size > layout.fileSize - offset) break;  // cut off
    const auto typeIs = [&](const char* type) { return std::memcmp(header + 4, type, 4) == 0; };
    if (first) {
      if (!typeIs("ftyp")) break;
      layout.readable = true;
      first = false;
    }
    const int64_t end = offset + size;
    if (typeIs("moof")) {
      layout.fragmented = true;
      openFragment = true;
    } else if (typeIs("mdat")) {
      if (openFragment) ++layout.completeFragments;
      openFragment = false;
      layout.keepLength = end;
    } else {
      if (typeIs("moov")) layout.hasMovieHeader = true;
      if (!openFragment) layout.keepLength = end;
    }
    offset = end;
  }
  return layout;
}

Layout scanFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  const Layout layout = scan(fd);
  ::close(fd);
  return layout;
}

bool trimToWholeFragments(int fd, const Layout& layout) {
  if (!layout.readable || layout.keepLength <= 0 || layout.keepLength >= layout.fileSize) return true;
  if (::ftruncate(fd, off_t(layout.keepLength)) != 0) return false;
  return ::fsync(fd) == 0;
}

}  // namespace FragmentedMovieSalvage
