#pragma once

#include <functional>

class SerialQueue;

// Hands what a sink or feeder still holds to its writer at the end of a recording. A writer's
// input takes a few items at a time while its encoders work through the ones before, so a single
// pass would leave the last frames or sound of the recording behind whenever the encoder runs
// late. `drainOnce` appends what the input takes now and returns how many items are left;
// it runs again every few milliseconds until none is left, `writerFailed` says there is no room
// to wait for, or `boundMs` passed. Returns what is left.
int drainIntoWriter(const std::function<int()>& drainOnce, const std::function<bool()>& writerFailed,
                    int boundMs = 5000);

// The same with `drainOnce` run on `queue` (and waited for), the queue the sink or feeder lives on.
int drainIntoWriter(SerialQueue& queue, const std::function<int()>& drainOnce, const std::function<bool()>& writerFailed,
                    int boundMs = 5000);
