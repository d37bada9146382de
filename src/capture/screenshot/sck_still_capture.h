#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class XcbStillCapture;

// Single still images of a display or a window, from the session's still source
// (platform/capture/still_source.h): in an X11 session the still-capture worker thread with its
// own X connection, in a Wayland session the desktop portal. Nothing is kept between calls: each
// call looks the display or window up afresh.
//
// Sizes are X pixels throughout: monitor and window rectangles already come in device pixels, so
// no backing-scale lookup is needed to size an image.
//
// Every wait is bounded (kStillTimeoutMs on X11; a desktop that may ask the user first waits
// longer); on expiry the display capture fails with frameTimedOut and the window capture gives
// no image, and a late result is dropped.

struct SCKDisplayStillCaptureError {
  enum class Kind {
    displayNotFound, noImageBuffer, cgImageConversionFailed, frameTimedOut, captureFailed,
    // The desktop's own answers where only the desktop reads the screen (the portal).
    refusedByDesktop, cancelledByUser, noCaptureService, desktopDidNotAnswer,
    // We stopped waiting (a cancel, a newer request, a quit): nothing to tell the user.
    withdrawn
  };
  Kind kind = Kind::captureFailed;
  quint32 displayID = 0;
  QString message;  // the X server's failure, for captureFailed
  QString reason;   // the same as the user is told it, when the source gave one
  bool whileAsking = false;  // withdrawn while the desktop's question to the user was up
  QString description() const;
  // The same as the user is told it, in a notification's sentence.
  QString userDescription() const;
  // The whole sentence the user reads instead, for the desktop's own answers; empty otherwise.
  QString notice() const;
};

struct DisplayStillResult {
  QImage image;
  std::optional<SCKDisplayStillCaptureError> error;
  bool ok() const { return !error.has_value(); }
};

namespace StillCaptureSizing {
// Rounded half away from zero, then made even: below 3 → 2, else the lowest bit dropped.
int evenPixelDimension(double value);
// The pixel size a window still is delivered at (window size in pixels; see SCKWindowStillCapture).
std::optional<QSize> windowStillSize(const QSize& windowPixels, std::optional<int> maxPixelDimension);
}  // namespace StillCaptureSizing

class SCKDisplayStillCapture {
 public:
  static constexpr int kStillTimeoutMs = 5000;
  using Completion = std::function<void(const DisplayStillResult&)>;

  // The display's whole monitor rectangle with the cursor drawn in and the application's
  // capture-excluded windows left out, at its even-rounded pixel size. The completion runs once
  // on the main thread.
  static void captureCGImage(quint32 displayID, Completion completion);
  // The same for worker threads (the display engine runs one per display); waits at most timeoutMs
  // (by default, as long as the session's source may take to answer).
  static DisplayStillResult captureCGImageBlocking(quint32 displayID, int timeoutMs = -1);
  // The capture itself, on a connection the caller owns (the worker's, or a benchmark's own).
  static DisplayStillResult captureOn(XcbStillCapture& connection, quint32 displayID);
};

class SCKWindowStillCapture {
 public:
  using Completion = std::function<void(const std::optional<QImage>&)>;

  // The window's pixels without the cursor. With a maximum dimension M > 0 the image is scaled to
  // fit M (even sides); without one it is the window's even-rounded pixel size (an odd last column
  // or row is cut, not scaled), and M ≤ 0 scales to that size. None for a window that is gone,
  // unmapped or empty. The completion runs once on the main thread.
  static void captureCGImage(quint32 windowID, std::optional<int> maxPixelDimension, Completion completion);
  // Waits at most timeoutMs; safe on the main thread (the capture never needs it).
  static std::optional<QImage> captureCGImageBlocking(quint32 windowID, std::optional<int> maxPixelDimension,
                                                      int timeoutMs = -1);
  static std::optional<QImage> captureOn(XcbStillCapture& connection, quint32 windowID,
                                         std::optional<int> maxPixelDimension);
  // Has the worker redirect the windows now, so that a window picked a moment later has its own
  // pixels ready (what lies over it never shows in its still). Returns at once.
  static void prepareWindowCapture();
};
