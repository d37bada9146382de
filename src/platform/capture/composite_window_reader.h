#pragma once

#include "platform/capture/xcb_capture_connection.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>

#include <xcb/xcb.h>

// One window's own pixels in the Composite pixmap of the top-level that holds it (its window
// manager's frame, or the window itself), whatever covers it on screen. The pixmap is named again
// after a map, a move, a resize or a new frame, as the window's structure events report them.
// Window capture streams and CompositeWindowReader read windows through it. Lives on the thread
// of the connection it is given; the connection's windows must be redirected.
class CompositeWindowPixmap {
 public:
  // Follows `window` from now on (its structure events come on the connection).
  void watch(XcbCaptureConnection& x, xcb_window_t window, bool viewable);
  xcb_window_t window() const { return m_client; }
  // A structure event from the connection; true when it says the window was destroyed.
  bool handle(const xcb_generic_event_t* event);
  bool isViewable() const { return m_viewable; }
  // Whether the pixmap named last still shows the window where it was (no move, resize, map or
  // new frame reported since).
  bool isCurrent() const { return !m_stale && m_pixmap != XCB_NONE; }
  // Names the pixmap when it is missing or stale; false when it cannot be named now.
  bool ensure(XcbCaptureConnection& x);
  QSize size() const { return m_crop.size(); }
  QPoint rootOrigin() const { return m_clientOrigin; }
  uint8_t depth() const { return m_depth; }
  // Reads `part` (window coordinates, within size()) into the segment, rows packed. A failed
  // read leaves the pixmap stale, so that the next ensure() names it again.
  bool read(XcbCaptureConnection& x, const QRect& part, XcbCaptureConnection::ShmSegment& segment,
            QString* error = nullptr);
  // Lets go of the pixmap (the window stays followed).
  void release(XcbCaptureConnection& x);

 private:
  bool refresh(XcbCaptureConnection& x);

  xcb_window_t m_client = XCB_WINDOW_NONE;
  xcb_window_t m_frame = XCB_WINDOW_NONE;
  xcb_pixmap_t m_pixmap = XCB_NONE;
  uint8_t m_depth = 0;
  QRect m_crop;          // the window within the frame's pixmap
  QPoint m_clientOrigin;  // the window's top-left in root coordinates
  bool m_stale = true;
  bool m_viewable = true;
};

// A rectangle of one window's own pixels read offscreen, on a connection of its own, through one
// reused shared-memory segment: what another window lays over it on screen is never in it, and
// the window's own client does no work for it. Not thread-safe: one object on one thread.
class CompositeWindowReader {
 public:
  CompositeWindowReader();  // connects to $DISPLAY
  ~CompositeWindowReader();
  CompositeWindowReader(const CompositeWindowReader&) = delete;
  CompositeWindowReader& operator=(const CompositeWindowReader&) = delete;

  bool isConnected() const { return m_x.isConnected(); }
  // Whether this server can be read this way at all (Composite and MIT-SHM).
  bool isSupported() const { return isConnected() && m_x.hasComposite() && m_x.hasShm(); }

  // `rect` of `window` in the window's pixels, clipped to the window. The image holds the pixels
  // on its own (a later read never changes it). Null with `error` set when the window is gone,
  // unmapped or cannot be read.
  QImage read(quint32 window, const QRect& rect, QString* error = nullptr);

 private:
  void drainEvents();

  XcbCaptureConnection m_x;
  CompositeWindowPixmap m_window;
  std::shared_ptr<XcbCaptureConnection::ShmSegment> m_segment;
};
