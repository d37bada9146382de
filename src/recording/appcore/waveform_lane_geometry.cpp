#include "recording/appcore/waveform_lane_geometry.h"

#include <algorithm>
#include <cmath>

std::vector<WaveformLaneBar> waveformLaneBars(const std::vector<AppCoreWaveformBucket>& buckets, double width,
                                              double height, std::optional<double> progress) {
  std::vector<WaveformLaneBar> bars;
  if (buckets.empty() || width <= 0) return bars;
  bars.reserve(buckets.size());
  const double mid = height / 2;
  const double step = width / double(buckets.size());
  const double barWidth = std::max(0.7 * step, 0.5);
  const double radius = barWidth / 2;
  const std::optional<double> playhead = progress ? std::optional<double>(*progress * width) : std::nullopt;
  for (size_t i = 0; i < buckets.size(); ++i) {
    const double centre = double(i) * step + step / 2;
    const double lo = std::clamp<double>(buckets[i].min < 0 ? buckets[i].min : 0, -1, 0);
    const double hi = std::clamp<double>(buckets[i].max >= 0 ? buckets[i].max : 0, 0, 1);
    const double yLow = mid - lo * mid;
    const double yHigh = mid - hi * mid;
    WaveformLaneBar bar;
    bar.rect = QRectF(centre - radius, std::min(yLow, yHigh), barWidth, std::max(std::abs(yLow - yHigh), 1.0));
    bar.cornerRadius = radius;
    bar.played = playhead && centre <= *playhead;
    bars.push_back(bar);
  }
  return bars;
}

std::optional<double> waveformLaneSeekFraction(double x, double width) {
  if (!(width > 0)) return std::nullopt;
  return std::clamp(x, 0.0, width) / width;
}

QString formatElapsedTime(double seconds) {
  const long long s = std::isfinite(seconds) && seconds > 0 ? (long long)std::floor(seconds) : 0;
  const int minutes = int(s % 3600 / 60);
  const int secs = int(s % 60);
  if (s < 3600) return QString::asprintf("%02d:%02d", minutes, secs);
  return QString::asprintf("%lld:%02d:%02d", s / 3600, minutes, secs);
}
