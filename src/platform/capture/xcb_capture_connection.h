#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "platform/toolkit_free/xcb_pixels.h"

class BeneathDamageTracker;
class ScreenDamageWatch;

// One X connection as the still capture and the capture streams use it: shared-memory reads of
// drawables, the cursor sprite, and painting the capture-excluded windows over with what lies
// beneath them (CaptureExclusionRegistry describes the method). Not thread-safe: one object per
// thread.
class XcbCaptureConnection {
 public:
  // A shared-memory segment attached to the server (see XcbPixels::ShmSegment).
  using ShmSegment = XcbPixels::ShmSegment;

  // A viewable top-level window (a child of the root), bottom to top as the server stacks them.
  struct StackedWindow {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect outer;  // root coordinates, border included
    uint8_t depth = 0;
  };

  XcbCaptureConnection();  // connects to $DISPLAY
  ~XcbCaptureConnection();
  XcbCaptureConnection(const XcbCaptureConnection&) = delete;
  XcbCaptureConnection& operator=(const XcbCaptureConnection&) = delete;

  bool isConnected() const;
  xcb_connection_t* connection() const { return m_connection; }
  xcb_screen_t* screen() const { return m_screen; }
  xcb_window_t root() const { return m_screen ? m_screen->root : xcb_window_t(XCB_WINDOW_NONE); }
  QRect screenRect() const;
  bool hasShm() const { return m_hasShm; }
  bool hasComposite() const { return m_hasComposite; }
  bool isRedirected() const { return m_redirected; }
  qint64 msSinceRedirect() const;

  // Whether 32-bit pixels of this depth come in the layout QImage and BGRA buffers use.
  bool usableDepth(uint8_t depth) const;

  // A new segment of at least `bytes`, attached to the server; null when shared memory is missing.
  std::shared_ptr<ShmSegment> createShmSegment(size_t bytes);
  // The server lets go of a segment we no longer read into (else it stays attached, and its
  // memory held, until the connection closes).
  void detachShmSegment(const ShmSegment& segment);
  // Reads a drawable's rectangle into the segment, rows packed (width × 4 bytes).
  bool readInto(xcb_drawable_t drawable, const QRect& rect, ShmSegment& segment, QString* error = nullptr);
  // A drawable's rectangle as a QImage of the drawable's depth (shared memory, else GetImage).
  QImage getImage(xcb_drawable_t drawable, uint8_t depth, const QRect& rect, QString* error = nullptr);

  xcb_window_t topLevelOf(xcb_window_t window);
  std::vector<StackedWindow> viewableTopLevels();

  // Where the pointer's sprite is and which sprite it is; `shown` false when there is none.
  struct CursorPlace {
    QRect rect;  // root coordinates
    uint32_t serial = 0;
    bool shown = false;
    bool operator==(const CursorPlace&) const = default;
  };
  // Takes the server's answer to requestCursor() (asking now when it was not asked): the place
  // the next drawCursor() draws the sprite at. A round trip either way: without XFixes (no
  // pointer to draw) it syncs, so that every event sent before it is in the queue afterwards.
  CursorPlace fetchCursor();
  // Draws the pointer's sprite into `image`, whose top-left is `origin` in root coordinates, as
  // fetchCursor() last found it (fetched here when it was not since the last draw). The
  // converted sprite is kept until the server reports another cursor.
  void drawCursor(QImage& image, const QPoint& origin);
  // A round trip: every event the server sent before it is in the connection's queue afterwards.
  void sync();
  // Asks for the pointer's sprite ahead of drawCursor(), so that its answer arrives with the
  // frame's instead of after one more round trip.
  void requestCursor();

  // Paints the excluded top-level windows' parts of `image` (showing `rect` of the root) over
  // with what lies beneath them. `stack` is the server's stacking, `excludedTops` the top-levels
  // to leave out. Nothing happens when none of them meets the rectangle. Only the rectangles
  // under the excluded windows are read, through one reused shared-memory segment, and windows
  // hidden there by opaque windows above them are not read.
  void paintOver(QImage& image, const QRect& rect, const std::vector<StackedWindow>& stack,
                 const QList<xcb_window_t>& excludedTops);

  // For a stream: from now on paintOver keeps what it read beneath the excluded windows and the
  // names of the windows' pixmaps from one frame to the next, and reads again only where a window
  // beneath was drawn into (XDamage) or the stack changed (forgetBeneath()).
  void keepBeneathAcrossFrames();
  // The windows were mapped, moved, restacked or resized: name and read everything afresh.
  void forgetBeneath();
  // The connection's next event, or null; the caller frees it. Damage events are taken here.
  xcb_generic_event_t* pollEvent();

  // For a display stream: from now on drawing anywhere on the screen is watched (XDamage); for a
  // window stream, drawing into `window` (and the windows within it), in its own coordinates.
  void watchScreen(xcb_window_t window = XCB_WINDOW_NONE);
  // Whether anything was drawn within `area` since the last resetScreenDrawn(), as far as the
  // events already received tell (sync() first to know up to now). True without the watch.
  bool screenDrawnWithin(const QRect& area);
  // Right before the screen is read: what is drawn from here on is reported again.
  void resetScreenDrawn();
  // Whether the windows beneath the excluded ones may have been drawn into where they show,
  // since paintOver last read them: true unless it kept what it read and nothing was drawn there.
  bool beneathDrawn();

  // Redirects the root's children (automatic redirection), once.
  void prepareRedirect();

  // The desktop's background in the rectangle: the pixmap a background setter names
  // (_XROOTPMAP_ID, ESETROOT_PMAP_ID), else the root window's own background (a pixel or a tile,
  // as xsetroot and `display -window root` set it); black only where neither can be read.
  QImage rootBackground(const QRect& rect);
  // The window that shows the root's own background (none until needed): a top-level of ours,
  // never on screen, that readers of the stacking leave out.
  xcb_window_t backgroundWindow() const { return m_backgroundWindow; }

 private:
  xcb_atom_t rootPixmapAtom();
  QImage namedRootPixmap(const char* property, const QRect& rect);
  QImage rootsOwnBackground(const QRect& rect);
  bool readBeneath(xcb_drawable_t drawable, const QRect& rect);
  void copyBeneath(QImage& image, const QPoint& imageOrigin, const QRect& read, const QRegion& shows, bool blend);
  void paintRootBackground(QImage& image, const QPoint& origin, const QRegion& part);
  void takeQueuedDamage();
  bool takeDamage(const xcb_generic_event_t* event);
  xcb_pixmap_t keptPixmapOf(xcb_window_t window) const;
  bool restoreKept(QImage& image, const QRect& rect, const QRegion& hole, const std::vector<xcb_window_t>& beneath);
  void keep(const QImage& image, const QRect& rect, const QRegion& hole, std::vector<xcb_window_t> beneath);

  xcb_connection_t* m_connection = nullptr;
  const xcb_setup_t* m_setup = nullptr;
  xcb_screen_t* m_screen = nullptr;
  bool m_hasShm = false;
  bool m_hasComposite = false;
  bool m_hasXfixes = false;
  bool m_redirected = false;
  QElapsedTimer m_redirectClock;
  xcb_atom_t m_rootPixmapAtom = XCB_ATOM_NONE;
  bool m_rootPixmapAtomKnown = false;
  xcb_window_t m_backgroundWindow = XCB_WINDOW_NONE;
  uint32_t m_cursorSerial = 0;
  bool m_cursorRequested = false;
  xcb_xfixes_get_cursor_image_cookie_t m_cursorCookie{};
  QImage m_cursorSprite;
  CursorPlace m_cursorPlace;
  bool m_cursorFetched = false;  // m_cursorPlace is the answer to the latest request, not drawn yet
  std::unique_ptr<ScreenDamageWatch> m_screenDamage;
  std::shared_ptr<ShmSegment> m_beneathSegment;  // what lies beneath excluded windows, read each frame

  // Kept across a stream's frames (keepBeneathAcrossFrames()).
  std::unique_ptr<BeneathDamageTracker> m_damage;
  std::deque<xcb_generic_event_t*> m_heldEvents;  // read while looking for damage, not yet polled
  std::vector<std::pair<xcb_window_t, xcb_pixmap_t>> m_namedPixmaps;
  struct Kept {
    QRect rect;  // the frame's rectangle of the root
    QRegion hole;
    std::vector<xcb_window_t> beneath;
    QImage pixels;  // the hole's bounding rectangle, root coordinates at its top-left
  } m_kept;
};
