#include "platform/capture/xcb_still_capture.h"
#include "platform/capture/xcb_capture_connection.h"
#include "platform/capture/xcb_reply.h"

#include <QThread>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using quillora::xcb::Reply;

// How long clients get to repaint what the redirect newly exposed before a window is read.
constexpr qint64 kRepaintGraceMs = 150;

}  // namespace

struct XcbStillCapture::Private {
  XcbCaptureConnection x;
};

XcbStillCapture::XcbStillCapture() : d(new Private) {}

XcbStillCapture::~XcbStillCapture() { delete d; }

bool XcbStillCapture::isConnected() const { return d->x.isConnected(); }

std::vector<RandrMonitor> XcbStillCapture::monitors() {
  return isConnected() ? RandrMonitors::query(d->x.connection()) : std::vector<RandrMonitor>{};
}

QImage XcbStillCapture::grabScreenRect(const QRect& requested, bool includeCursor,
                                       const QList<quint32>& excludedWindows, QString* error) {
  if (!isConnected()) {
    if (error) *error = QStringLiteral("no connection to the X server");
    return {};
  }
  const QRect rect = requested.intersected(d->x.screenRect());
  if (rect.isEmpty()) {
    if (error) *error = QStringLiteral("the area lies outside the screen");
    return {};
  }
  QImage image = d->x.getImage(d->x.root(), d->x.screen()->root_depth, rect, error);
  if (image.isNull()) return image;
  if (!excludedWindows.isEmpty()) {
    QList<xcb_window_t> tops;
    for (quint32 window : excludedWindows) {
      const xcb_window_t top = d->x.topLevelOf(window);
      if (top != XCB_WINDOW_NONE && !tops.contains(top)) tops << top;
    }
    if (!tops.isEmpty()) d->x.paintOver(image, rect, d->x.viewableTopLevels(), tops);
  }
  if (includeCursor) d->x.drawCursor(image, rect.topLeft());
  return image;
}

QImage XcbStillCapture::grabWindow(quint32 window, QString* error) {
  if (!isConnected()) {
    if (error) *error = QStringLiteral("no connection to the X server");
    return {};
  }
  xcb_connection_t* c = d->x.connection();
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
    if (error) *error = QStringLiteral("window %1 is not on screen").arg(window);
    return {};
  }
  const QRect own(0, 0, geometry->width, geometry->height);
  if (d->x.hasComposite()) {
    d->x.prepareRedirect();
    // Parts that were hidden under other windows reach the new pixmaps only once their clients
    // have answered the exposures the redirect caused: give them a moment after a fresh
    // redirect (this is the capture worker's thread, never the interface thread).
    const qint64 since = d->x.msSinceRedirect();
    const qint64 sinceRedirect = since >= 0 ? since : kRepaintGraceMs;
    if (sinceRedirect < kRepaintGraceMs) {
      Reply<xcb_get_input_focus_reply_t> roundTrip(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      QThread::msleep(static_cast<unsigned long>(kRepaintGraceMs - sinceRedirect));
    }
    // The window itself, or the top-level frame that holds it, may be redirected.
    const xcb_window_t top = d->x.topLevelOf(window);
    for (xcb_window_t candidate : {xcb_window_t(window), top}) {
      if (candidate == XCB_WINDOW_NONE) continue;
      const xcb_pixmap_t pixmap = xcb_generate_id(c);
      Reply<xcb_generic_error_t> failure(
          xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, candidate, pixmap)));
      if (failure) continue;
      QRect part = own;
      if (candidate != window) {
        Reply<xcb_translate_coordinates_reply_t> offset(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, candidate, 0, 0), nullptr));
        Reply<xcb_get_geometry_reply_t> topGeometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, candidate), nullptr));
        const int border = topGeometry ? topGeometry->border_width : 0;
        if (offset) part.translate(offset->dst_x + border, offset->dst_y + border);
      }
      Reply<xcb_get_geometry_reply_t> pixmapGeometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
      const uint8_t depth = pixmapGeometry ? pixmapGeometry->depth : geometry->depth;
      QImage image = d->x.getImage(pixmap, depth, part, error);
      xcb_free_pixmap(c, pixmap);
      if (!image.isNull()) return image;
    }
  }
  return d->x.getImage(window, geometry->depth, own, error);
}

void XcbStillCapture::prepareForExclusions() {
  if (isConnected()) d->x.prepareRedirect();
}
