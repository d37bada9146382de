#pragma once

#include <csignal>
#include <sys/resource.h>

// A disk that fills up after `bytes` more bytes of any one file: the process's file size limit,
// with the signal that would end the process ignored, so that writes past it fail (EFBIG) just
// as they do on a full disk. Undone when it goes out of scope.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) {
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previousHandler);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit m_previous{};
  void (*m_previousHandler)(int) = SIG_DFL;
};
