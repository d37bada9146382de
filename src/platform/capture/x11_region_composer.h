#pragma once

#include "platform/capture/xcb_capture_connection.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <memory>
#include <vector>

// A rectangle of the screen as the windows beneath some of our own show it, for a window that
// covers its whole display (the magnifier's overlay) and so cannot be read from the root and
// painted over: the other top-level windows are composed bottom to top from their Composite
// pixmaps over the root background.
//
// Cheap per call: the stacking is a snapshot kept by the root's structure events (read when a
// call begins), never a QueryTree; each window's pixmap is named once and again only after the
// window was mapped or resized; the pixels come through one reused shared-memory segment. Own
// connection; not thread-safe (one object on one thread).
class X11RegionComposer {
 public:
  X11RegionComposer();
  ~X11RegionComposer();
  X11RegionComposer(const X11RegionComposer&) = delete;
  X11RegionComposer& operator=(const X11RegionComposer&) = delete;

  bool isConnected() const;
  // `rect` in root pixels; `excludedWindows` (any windows, mapped to their top-levels) are left
  // out. Null image with `error` set when the connection is broken or the windows cannot be
  // read (no Composite).
  QImage compose(const QRect& rect, const QList<quint32>& excludedWindows, QString* error = nullptr);

  int stackSize() const { return int(m_stack.size()); }  // for tests: viewable or not

 private:
  struct Entry {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect outer;  // border included
    bool mapped = false;
    bool unreadable = false;  // input-only, or its pixmap cannot be named
    xcb_pixmap_t pixmap = XCB_NONE;
    uint8_t depth = 0;
  };
  void snapshot();
  void drainEvents();
  void handle(const xcb_generic_event_t* event);
  int indexOf(xcb_window_t window) const;
  void forgetPixmap(Entry& entry);
  bool ensurePixmap(Entry& entry);
  void raiseAbove(xcb_window_t window, xcb_window_t sibling, bool toBottom);
  xcb_window_t topLevel(xcb_window_t window);
  bool read(const Entry& entry, const QRect& part, QImage& into, const QPoint& at);

  XcbCaptureConnection m_x;
  bool m_started = false;
  std::vector<Entry> m_stack;  // bottom to top
  QHash<xcb_window_t, xcb_window_t> m_topOf;
  std::shared_ptr<XcbCaptureConnection::ShmSegment> m_segment;
};
