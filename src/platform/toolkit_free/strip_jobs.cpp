#include "platform/toolkit_free/strip_jobs.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace StripJobs {
namespace {

struct Job {
  int strips = 0;
  std::function<StripWork()> makeWork;
  std::atomic<int> nextStrip{0};
  std::mutex mutex;
  std::condition_variable allDone;
  int finished = 0;

  void work() {
    StripWork stripWork;
    for (;;) {
      const int index = nextStrip.fetch_add(1);
      if (index >= strips) return;
      if (!stripWork) stripWork = makeWork();
      stripWork(index);
      std::lock_guard<std::mutex> lock(mutex);
      if (++finished == strips) allDone.notify_all();
    }
  }
};

}  // namespace

void run(int strips, int helpers, const HelperStarter& startHelper, std::function<StripWork()> makeWork) {
  if (strips <= 0) return;
  auto job = std::make_shared<Job>();
  job->strips = strips;
  job->makeWork = std::move(makeWork);
  if (startHelper)
    for (int i = 0; i < helpers && i < strips - 1; ++i) startHelper([job] { job->work(); });
  job->work();
  std::unique_lock<std::mutex> lock(job->mutex);
  job->allDone.wait(lock, [&] { return job->finished == strips; });
}

}  // namespace StripJobs
