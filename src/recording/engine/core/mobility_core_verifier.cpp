#include "recording/engine/core/mobility_core_verifier.h"

#include "platform/media/media_probe.h"

#include <QThread>
#include <algorithm>

namespace MobilityCoreVerifier {

bool Result::isValid(bool expectAudio) const {
  if (!hasVideo || !(duration.seconds() > 0)) return false;
  return !expectAudio || (hasAudio && audioTrackCount > 0);
}

std::optional<Result> verify(const QUrl& url) {
  const auto probe = MediaProbe::probe(url.toLocalFile());
  if (!probe || !probe->playable) return std::nullopt;
  Result r;
  r.hasVideo = probe->videoTracks > 0;
  r.audioTrackCount = probe->audioTracks;
  r.hasAudio = probe->audioTracks > 0;
  r.duration = probe->duration;
  return r;
}

std::optional<Result> verifyWithRetries(const QUrl& url, int attempts, qint64 delayNanoseconds,
                                        const std::function<void(qint64)>& sleeper) {
  attempts = std::max(1, attempts);
  for (int i = 0; i < attempts; ++i) {
    if (auto result = verify(url)) return result;
    if (i + 1 < attempts) {
      if (sleeper) sleeper(delayNanoseconds);
      else QThread::usleep(static_cast<unsigned long>(std::max<qint64>(0, delayNanoseconds / 1000)));
    }
  }
  return std::nullopt;
}

}  // namespace MobilityCoreVerifier
