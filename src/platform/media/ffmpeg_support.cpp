#include "platform/media/ffmpeg_support.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace {

int fdIoRead(void* opaque, uint8_t* buf, int size) {
  const int fd = *static_cast<int*>(opaque);
  for (;;) {
    const ssize_t n = ::read(fd, buf, size_t(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    return int(n);
  }
}

int fdIoWrite(void* opaque, uint8_t* buf, int size) {
  const int fd = *static_cast<int*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, buf + done, size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    done += int(n);
  }
  return done;
}

int64_t fdIoSeek(void* opaque, int64_t offset, int whence) {
  const int fd = *static_cast<int*>(opaque);
  if (whence == AVSEEK_SIZE) {
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, here, SEEK_SET);
    return end < 0 ? AVERROR(errno) : int64_t(end);
  }
  const off_t r = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
  return r < 0 ? AVERROR(errno) : int64_t(r);
}

}  // namespace

namespace FFmpegSupport {

QString errorText(int averror) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(averror, buf, sizeof buf);
  return QString::fromUtf8(buf);
}

AVIOContext* openFdIo(int fd) {
  constexpr int kBufferSize = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  auto* opaque = static_cast<int*>(av_malloc(sizeof(int)));
  if (!buffer || !opaque) {
    av_free(buffer);
    av_free(opaque);
    return nullptr;
  }
  *opaque = fd;
  AVIOContext* io = avio_alloc_context(buffer, kBufferSize, 1, opaque, fdIoRead, fdIoWrite, fdIoSeek);
  if (!io) {
    av_free(buffer);
    av_free(opaque);
  }
  return io;
}

void closeFdIo(AVIOContext** io) {
  if (!io || !*io) return;
  avio_flush(*io);
  av_free((*io)->opaque);
  av_freep(&(*io)->buffer);
  avio_context_free(io);
}

int availableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

int createExclusive(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  return ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace FFmpegSupport
