#pragma once

#include <functional>

class RecordingManager;
class Scheduler;

// A quit that quit protection lets through (it is off) must still not lose the recording in
// progress: the recording is stopped and the quit waits, without blocking the interface, until
// every file is written, at most `boundMs`, then goes on.
namespace QuitWorkFinisher {

constexpr int kDefaultBoundMs = 10000;
constexpr int kPollMs = 100;

// A recording runs, is stopping, or a file of one is still being written.
bool hasUnfinishedWork(const RecordingManager& recording);
// Calls `done` exactly once: at once when nothing is unfinished, else when the work has ended
// or the bound has passed.
void finishThen(RecordingManager& recording, Scheduler& scheduler, std::function<void()> done,
                int boundMs = kDefaultBoundMs);

}  // namespace QuitWorkFinisher
