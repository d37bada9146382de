#pragma once

#include "platform/media/media_time.h"

#include <QUrl>
#include <functional>
#include <optional>

// Inspects a finished movie: playable, its tracks and its duration. Reading a file takes time:
// call from a worker, never from the interface thread. Keeps no state; any number may run.
namespace MobilityCoreVerifier {

struct Result {
  bool hasVideo = false;
  bool hasAudio = false;
  qint64 audioTrackCount = 0;
  MediaTime duration;

  bool isValid(bool expectAudio) const;
};

// None when the file cannot be read or is not playable.
std::optional<Result> verify(const QUrl& url);
// Up to `attempts` (at least 1) tries, sleeping `delayNanoseconds` between absent results.
// `sleeper` replaces the real sleep in tests.
std::optional<Result> verifyWithRetries(const QUrl& url, int attempts, qint64 delayNanoseconds,
                                        const std::function<void(qint64)>& sleeper = {});

}  // namespace MobilityCoreVerifier
