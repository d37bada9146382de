#include "platform/media/encoder_thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace EncoderThreadPriority {

void lowerCurrentThread() {
  // Per thread on Linux: the process's other threads (capture, sound) keep their priority.
  const id_t self = id_t(syscall(SYS_gettid));
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  setpriority(PRIO_PROCESS, self, std::min(19, nice + kNiceSteps));
}

void runLowered(const std::function<void()>& work) {
  std::thread helper([&work] {
    lowerCurrentThread();
    work();
  });
  helper.join();
}

}  // namespace EncoderThreadPriority
