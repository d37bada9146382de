#pragma once

#include "platform/media/media_time.h"

#include <QString>
#include <optional>

// What a movie file holds, read with FFmpeg (headers and stream info, no full decode).
namespace MediaProbe {

struct Info {
  bool playable = false;  // opens, and every track has a decoder
  int videoTracks = 0;
  int audioTracks = 0;
  MediaTime duration;     // microseconds
};

// None when the file cannot be opened or read as a movie.
std::optional<Info> probe(const QString& path);

}  // namespace MediaProbe
