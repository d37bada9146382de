#include "camera/engine/camera_core_format_selection.h"

#include <algorithm>
#include <cmath>

namespace CameraCoreFormatSelection {

namespace {
constexpr double kRateTolerance = 0.000001;

bool hasSize(const CameraFormat& format, CameraCoreResolution resolution) {
  const QSize target = nominalFrameSize(resolution);
  return format.width == target.width() && format.height == target.height();
}

bool rangeHolds(const CameraFrameRateRange& range, double rate) {
  return range.minFrameRate - kRateTolerance <= rate && rate <= range.maxFrameRate + kRateTolerance;
}
}  // namespace

QString resolutionText(CameraCoreResolution resolution) {
  return resolution == CameraCoreResolution::p1080 ? QStringLiteral("1080p") : QStringLiteral("720p");
}

std::optional<PlatformError> configureDeviceFormat(CameraDevice& device, CameraCoreResolution resolution,
                                                   CameraCoreFrameRate frameRate, const LogSink& log) {
  PlatformError error;
  if (!device.lockForConfiguration(&error)) return error;
  const double requested = requestedFrameRate(frameRate);
  if (const auto choice = selectFormat(device.formats(), resolution, requested, log)) {
    device.setActiveFormat(choice->format);
    applyFrameDuration(device, choice->format, choice->rate, log);
    log(QStringLiteral("🎬 CameraCore: Configured %1 @ %2 %3fps")
            .arg(device.localizedName(), resolutionText(resolution), cameraRateText(choice->rate)));
  } else {
    log(QStringLiteral("⚠️ CameraCore: No matching format for %1; using device default.").arg(resolutionText(resolution)));
  }
  device.unlockForConfiguration();
  return std::nullopt;
}

std::optional<CameraFormat> findExactFormat(const std::vector<CameraFormat>& formats, CameraCoreResolution resolution,
                                            double requestedRate) {
  for (const CameraFormat& format : formats) {
    if (!hasSize(format, resolution)) continue;
    for (const CameraFrameRateRange& range : format.frameRateRanges)
      if (range.minFrameRate <= requestedRate && requestedRate <= range.maxFrameRate) return format;
  }
  return std::nullopt;
}

std::optional<Choice> selectFormat(const std::vector<CameraFormat>& formats, CameraCoreResolution resolution,
                                   double requestedRate, const LogSink& log) {
  if (const auto exact = findExactFormat(formats, resolution, requestedRate)) return Choice{*exact, requestedRate};
  std::optional<Choice> kept;
  double bestScore = -1.0;
  for (const CameraFormat& format : formats) {
    if (!hasSize(format, resolution)) continue;
    for (const CameraFrameRateRange& range : format.frameRateRanges) {
      const double usable = std::min(range.maxFrameRate, requestedRate);
      if (range.minFrameRate > usable + 0.01) continue;
      const double score = range.maxFrameRate + 10.0 * usable;
      if (score > bestScore) {
        bestScore = score;
        kept = Choice{format, usable};
      }
    }
  }
  if (kept) {
    log(QStringLiteral("CameraCore: Using fallback format @ %1fps (requested %2fps)")
            .arg(cameraRateText(kept->rate), cameraRateText(requestedRate)));
    return kept;
  }
  if (resolution == CameraCoreResolution::p1080)
    return selectFormat(formats, CameraCoreResolution::p720, std::min(60.0, requestedRate), log);
  return std::nullopt;
}

double clampedFrameRate(const CameraFormat& format, double rate) {
  for (const CameraFrameRateRange& range : format.frameRateRanges)
    if (rangeHolds(range, rate)) return rate;
  std::optional<double> best;
  double bestDistance = 0;
  for (const CameraFrameRateRange& range : format.frameRateRanges) {
    const double candidate = std::min(std::max(rate, range.minFrameRate), range.maxFrameRate);
    const double distance = std::abs(candidate - rate);
    if (!best || distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best.value_or(rate);
}

MediaTime frameDuration(const CameraFormat& format, double rate, const LogSink& log) {
  if (format.frameRateRanges.empty()) {
    log(QStringLiteral("⚠️ CameraCore: No frame rate ranges on format; skipping frame duration."));
    return MediaTime::invalid();
  }
  const double fps = clampedFrameRate(format, rate);
  if (!std::isfinite(fps) || fps <= 0) {
    log(QStringLiteral("⚠️ CameraCore: Invalid clamped fps; skipping frame duration."));
    return MediaTime::invalid();
  }
  const auto range = std::find_if(format.frameRateRanges.begin(), format.frameRateRanges.end(),
                                  [&](const CameraFrameRateRange& r) { return rangeHolds(r, fps); });
  if (range == format.frameRateRanges.end()) {
    log(QStringLiteral("⚠️ CameraCore: No frame rate range contains %1fps; skipping frame duration.")
            .arg(cameraRateText(fps)));
    return MediaTime::invalid();
  }
  const MediaTime shortest = range->minFrameDuration;
  const MediaTime longest = range->maxFrameDuration;
  if (shortest.compare(longest) == 0) return shortest;
  if (std::abs(fps - range->maxFrameRate) <= 0.02) return shortest;
  if (std::abs(fps - range->minFrameRate) <= 0.02) return longest;
  const MediaTime span = longest - shortest;
  if (!span.isValid() || span < MediaTime::zero()) {
    log(QStringLiteral("⚠️ CameraCore: Invalid frame duration span; skipping frame duration."));
    return MediaTime::invalid();
  }
  const MediaTime wanted = MediaTime::fromSeconds(1.0 / fps, 60000);
  if (wanted < shortest) return shortest;
  if (wanted > longest) return longest;
  return wanted;
}

void applyFrameDuration(CameraDevice& device, const CameraFormat& format, double rate, const LogSink& log) {
  const MediaTime duration = frameDuration(format, rate, log);
  if (!duration.isValid()) return;
  device.setActiveMinFrameDuration(duration);
  device.setActiveMaxFrameDuration(duration);
}

}  // namespace CameraCoreFormatSelection
