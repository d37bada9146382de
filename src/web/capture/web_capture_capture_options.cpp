#include "web/capture/web_capture_capture_options.h"

#include "platform/foundation/user_defaults.h"

#include <algorithm>
#include <limits>

namespace {

// Any stored number counts, whatever its size; only an absent key gives the default.
int storedCaptureInteger(const UserDefaults& defaults, const char* key, int fallback, int low, int high) {
  const std::optional<qint64> stored = defaults.integerValue(QString::fromLatin1(key));
  if (!stored) return std::clamp(fallback, low, high);
  return int(std::clamp<qint64>(*stored, low, high));
}

}  // namespace

WebCaptureCaptureOptions WebCaptureCaptureOptions::load(const UserDefaults& defaults) {
  constexpr int kMax = std::numeric_limits<int>::max();
  WebCaptureCaptureOptions options;
  options.diagnosticsEnabled = defaults.boolOr(QStringLiteral("WebCaptureDiagnosticsEnabled"), false);
  options.overlapPhysicalPixels = storedCaptureInteger(defaults, "WebCaptureFullPageOverlapPhysicalPixels", 32, 0, kMax);
  options.repeatedViewportSampleCount = storedCaptureInteger(defaults, "WebCaptureRepeatedViewportSampleCount", 1, 1, kMax);
  options.alignmentSearchPixels = storedCaptureInteger(defaults, "WebCaptureAlignmentSearchPixels", 3, 0, 12);
  if (options.diagnosticsEnabled) {
    options.drawStitchBoundaryMarkers = defaults.boolOr(QStringLiteral("WebCaptureDrawStitchBoundaryMarkers"), false);
    options.legacySmartStitching = defaults.boolOr(QStringLiteral("WebCaptureLegacySmartStitching"), false);
  }
  return options;
}
