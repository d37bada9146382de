#pragma once

#include "platform/capture/randr_monitors.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <vector>

typedef struct xcb_connection_t xcb_connection_t;

// Still images straight from the X server over a connection of its own. Not thread-safe: one
// object per thread (the capture worker owns the one the application uses).
//
// Screen pixels come from a shared-memory GetImage of the root window (a plain GetImage when the
// server has no MIT-SHM), so what is captured is exactly what is on screen. The application's
// capture-excluded windows are painted over as CaptureExclusionRegistry describes. The cursor is
// read from XFixes and drawn in when asked.
class XcbStillCapture {
 public:
  XcbStillCapture();  // connects to $DISPLAY
  ~XcbStillCapture();
  XcbStillCapture(const XcbStillCapture&) = delete;
  XcbStillCapture& operator=(const XcbStillCapture&) = delete;

  bool isConnected() const;
  std::vector<RandrMonitor> monitors();

  // `rect` in root pixels, clipped to the screen. Null image with `error` set on failure.
  QImage grabScreenRect(const QRect& rect, bool includeCursor, const QList<quint32>& excludedWindows,
                        QString* error = nullptr);
  // The window's own pixels, never those of a window over it: the windows are redirected first
  // (see prepareForWindowStills) and the window's Composite pixmap (or its frame's, cropped) is
  // read; only a server without Composite falls back to GetImage of the window. Null image when
  // the window is gone or unmapped.
  QImage grabWindow(quint32 window, QString* error = nullptr);

  // Redirects the root's children (automatic), so that exclusions can be painted over later and
  // window stills hold only the window's own pixels. Windows repaint what was hidden under
  // others after the redirect, so do it ahead of the grab where possible.
  void prepareForExclusions();
  void prepareForWindowStills() { prepareForExclusions(); }

 private:
  struct Private;
  Private* d;
};
