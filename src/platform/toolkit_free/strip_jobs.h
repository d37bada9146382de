#pragma once

#include <functional>

// The strips of one image worked on at once by the calling thread and helper threads. Strips are
// claimed one by one, so a thread that finishes early takes the next, and the calling thread
// works as well, so that a busy pool never stalls it. The state the threads share is their own:
// a helper that starts late finds nothing left and touches nothing of the caller's.
namespace StripJobs {

// Starts `work` on another thread.
using HelperStarter = std::function<void(std::function<void()> work)>;

// What one thread does with a strip it claimed, by the strip's index.
using StripWork = std::function<void(int index)>;

// Runs every strip in [0, strips) and returns when all are done. `makeWork` is called on each
// thread as it claims its first strip, for what it keeps between strips (an encoder, buffers);
// that may be destroyed on a helper just after `run` returns, so it must own what it frees.
// `startHelper` may be empty or `helpers` 0: the calling thread then does all the work.
void run(int strips, int helpers, const HelperStarter& startHelper, std::function<StripWork()> makeWork);

}  // namespace StripJobs
