#pragma once

#include <cstdint>

// Room for one more frame in a full queue of frames waiting for the writer. A frame that shows
// the same picture as the one before it (a still screen hands the picture on) goes first: losing
// it only lets the picture before it fill one more tick, where the oldest frame may be the only
// one that showed a change. `lastWritten` is the picture of the frame the writer took last.
// Returns false when the arriving frame (`arriving`) is itself the one to leave out.
template <typename Queue>
bool makeRoomForFrame(Queue& queue, uint64_t lastWritten, uint64_t arriving) {
  uint64_t before = lastWritten;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    const uint64_t picture = it->buffer.pictureId();
    if (picture != 0 && picture == before) {
      queue.erase(it);
      return true;
    }
    before = picture;
  }
  if (arriving != 0 && arriving == before) return false;
  if (!queue.empty()) queue.pop_front();
  return true;
}
