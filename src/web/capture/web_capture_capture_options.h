#pragma once

class UserDefaults;

// The full-page capture's tuning, read from the user defaults at each capture.
struct WebCaptureCaptureOptions {
  bool diagnosticsEnabled = false;
  bool drawStitchBoundaryMarkers = false;  // only with diagnostics
  int overlapPhysicalPixels = 32;          // at least 0
  int repeatedViewportSampleCount = 1;     // at least 1
  int alignmentSearchPixels = 3;           // 0 to 12
  bool legacySmartStitching = false;       // only with diagnostics

  bool operator==(const WebCaptureCaptureOptions&) const = default;

  static WebCaptureCaptureOptions load(const UserDefaults& defaults);
};
