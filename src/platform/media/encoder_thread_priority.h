#pragma once

#include <functional>

// Video encoding runs behind capture: on a machine with few cores the encoder's threads would
// otherwise hold the processor when a capture tick is due, and the frame is lost, while a frame
// that waits a little longer in the encoder's queue costs nothing. Lowering a thread's priority
// needs no privileges, and threads inherit it from the thread that starts them.
namespace EncoderThreadPriority {

// How far below normal priority encoding runs (nice steps).
constexpr int kNiceSteps = 4;

// Lowers the calling thread's priority for the rest of its life.
void lowerCurrentThread();
// Runs `work` on a short-lived thread of lowered priority and waits for it: threads that `work`
// starts (an encoder's worker pool) inherit the lowered priority.
void runLowered(const std::function<void()>& work);

}  // namespace EncoderThreadPriority
