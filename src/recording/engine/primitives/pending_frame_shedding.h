#pragma once

#include <cstdint>
#include <deque>

// What a writer's full queue of waiting pictures lets go for the one that comes. A repeat (the
// same picture as the one before it, by its picture id) goes first: the movie shows that picture
// until the next one all the same, so nothing the screen showed is lost, and the queue's memory
// stays bounded, as repeats share their pixels. Only a queue of distinct pictures loses its
// oldest: a picture the screen showed once, a true drop.
enum class PendingFrameShed {
  incomingRepeat,  // the one that came repeats the newest waiting picture: it is not queued
  waitingRepeat,   // a waiting repeat was let go
  oldestDistinct,  // every waiting picture differs from the one before it: the oldest went
};

template <class Pending>
PendingFrameShed shedOnePendingFrame(std::deque<Pending>& pending, std::uint64_t incomingPictureId) {
  if (pending.empty()) return PendingFrameShed::oldestDistinct;
  if (incomingPictureId != 0 && pending.back().buffer.pictureId() == incomingPictureId)
    return PendingFrameShed::incomingRepeat;
  for (auto it = pending.begin() + 1; it != pending.end(); ++it) {
    const std::uint64_t id = it->buffer.pictureId();
    if (id != 0 && id == (it - 1)->buffer.pictureId()) {
      pending.erase(it);
      return PendingFrameShed::waitingRepeat;
    }
  }
  pending.pop_front();
  return PendingFrameShed::oldestDistinct;
}
