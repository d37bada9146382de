#include "platform/capture/xcb_still_capture.h"
#include "platform/capture/xcb_reply.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QRegion>

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using quillora::xcb::Reply;

// How long clients get to repaint what the redirect newly exposed before a window is read.
constexpr qint64 kRepaintGraceMs = 150;

// 32-bit ZPixmap pixels in the server's byte order match QImage's native 32-bit formats on
// little-endian clients talking to little-endian servers; anything else is refused.
bool usableFormat(const xcb_setup_t* setup, uint8_t depth) {
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
  }
  return false;
}

QImage::Format qtFormatFor(uint8_t depth) {
  return depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

}  // namespace

struct XcbStillCapture::Private {
  xcb_connection_t* connection = nullptr;
  const xcb_setup_t* setup = nullptr;
  xcb_screen_t* screen = nullptr;
  bool hasShm = false;
  bool hasComposite = false;
  bool hasXfixes = false;
  bool redirected = false;
  QElapsedTimer redirectClock;  // since the redirect

  ~Private() {
    if (connection) xcb_disconnect(connection);
  }

  // A still read straight into a fresh shared-memory segment that the image then owns (it is
  // detached when the last copy of the image goes): the pixels are never copied on our side.
  // A null image when the server cannot do it; the caller falls back to a plain GetImage.
  QImage getImageThroughShm(xcb_drawable_t drawable, uint8_t depth, const QRect& rect) {
    const size_t bytes = size_t(rect.width()) * size_t(rect.height()) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return {};
    void* address = shmat(id, nullptr, 0);
    shmctl(id, IPC_RMID, nullptr);  // freed once both sides detach
    if (address == reinterpret_cast<void*>(-1)) return {};
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    Reply<xcb_generic_error_t> attachError(xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 0)));
    if (attachError) {
      shmdt(address);
      return {};
    }
    xcb_generic_error_t* raw = nullptr;
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, drawable, rect.x(), rect.y(), rect.width(), rect.height(), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
        &raw));
    Reply<xcb_generic_error_t> failure(raw);
    xcb_shm_detach(connection, segment);
    xcb_flush(connection);
    if (!reply || failure) {
      shmdt(address);
      return {};
    }
    return QImage(static_cast<uchar*>(address), rect.width(), rect.height(), rect.width() * 4, qtFormatFor(depth),
                  [](void* pixels) { shmdt(pixels); }, address);
  }

  // Pixels of a drawable's rectangle (drawable coordinates) as a QImage of the drawable's depth.
  QImage getImage(xcb_drawable_t drawable, uint8_t depth, const QRect& rect, QString* error) {
    if (rect.isEmpty()) return {};
    if (!usableFormat(setup, depth)) {
      if (error) *error = QStringLiteral("unsupported X pixel format (depth %1)").arg(depth);
      return {};
    }
    const size_t bytes = size_t(rect.width()) * size_t(rect.height()) * 4;
    if (hasShm) {
      QImage image = getImageThroughShm(drawable, depth, rect);
      if (!image.isNull()) return image;
    }
    QImage image(rect.size(), qtFormatFor(depth));
    xcb_generic_error_t* raw = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, rect.x(), rect.y(), rect.width(),
                      rect.height(), ~0u),
        &raw));
    Reply<xcb_generic_error_t> failure(raw);
    if (!reply || failure) {
      if (error) *error = QStringLiteral("GetImage failed (X error %1)").arg(failure ? failure->error_code : 0);
      return {};
    }
    const auto* source = xcb_get_image_data(reply.get());
    if (xcb_get_image_data_length(reply.get()) < int(bytes)) {
      if (error) *error = QStringLiteral("GetImage returned too little data");
      return {};
    }
    for (int y = 0; y < rect.height(); ++y)
      std::memcpy(image.scanLine(y), source + size_t(y) * rect.width() * 4, size_t(rect.width()) * 4);
    return image;
  }

  xcb_window_t topLevelOf(xcb_window_t window) {
    xcb_window_t current = window;
    for (int depth = 0; depth < 64; ++depth) {
      Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
      if (!tree) return XCB_WINDOW_NONE;
      if (tree->parent == screen->root || tree->parent == XCB_WINDOW_NONE) return current;
      current = tree->parent;
    }
    return XCB_WINDOW_NONE;
  }

  void drawCursor(QImage& image, const QRect& rect) {
    if (!hasXfixes) return;
    Reply<xcb_xfixes_get_cursor_image_reply_t> cursor(
        xcb_xfixes_get_cursor_image_reply(connection, xcb_xfixes_get_cursor_image(connection), nullptr));
    if (!cursor || cursor->width == 0 || cursor->height == 0) return;
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
    QImage sprite(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cursor->height; ++y)
      std::memcpy(sprite.scanLine(y), pixels + size_t(y) * cursor->width, size_t(cursor->width) * 4);
    QPainter painter(&image);
    painter.drawImage(QPoint(cursor->x - cursor->xhot - rect.x(), cursor->y - cursor->yhot - rect.y()), sprite);
  }

  QImage rootBackground(const QRect& rect) {
    QImage background(rect.size(), QImage::Format_RGB32);
    background.fill(Qt::black);
    const char name[] = "_XROOTPMAP_ID";
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return background;
    Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) < 4) return background;
    const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
    const QImage pixels = getImage(pixmap, screen->root_depth, rect, nullptr);
    return pixels.isNull() ? background : pixels;
  }

  // Paints over the excluded top-level windows with what lies beneath them.
  void paintOverExcluded(QImage& image, const QRect& rect, const QList<quint32>& excludedWindows) {
    QList<xcb_window_t> excludedTops;
    for (quint32 window : excludedWindows) {
      const xcb_window_t top = topLevelOf(window);
      if (top != XCB_WINDOW_NONE && !excludedTops.contains(top)) excludedTops << top;
    }
    if (excludedTops.isEmpty()) return;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    struct Top {
      xcb_window_t window;
      QRect outer;
      uint8_t depth;
    };
    QList<Top> visible;
    QRegion hole;
    for (int i = 0; i < count; ++i) {
      Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
          connection, xcb_get_window_attributes(connection, children[i]), nullptr));
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
          attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
        continue;
      Reply<xcb_get_geometry_reply_t> geometry(
          xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr));
      if (!geometry) continue;
      const QRect outer(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                        geometry->height + 2 * geometry->border_width);
      if (excludedTops.contains(children[i])) {
        hole += outer.intersected(rect);
        continue;
      }
      visible.append({children[i], outer, geometry->depth});
    }
    if (hole.isEmpty()) return;
    prepareRedirect();
    if (!redirected) return;  // without pixmaps there is nothing to paint over with

    QImage beneath = rootBackground(rect);
    QPainter painter(&beneath);
    for (const Top& top : visible) {
      const QRect part = top.outer.intersected(rect);
      if (part.isEmpty() || !hole.intersects(part)) continue;
      const xcb_pixmap_t pixmap = xcb_generate_id(connection);
      Reply<xcb_generic_error_t> error(
          xcb_request_check(connection, xcb_composite_name_window_pixmap_checked(connection, top.window, pixmap)));
      if (error) continue;
      const QImage pixels = getImage(pixmap, top.depth, part.translated(-top.outer.topLeft()), nullptr);
      xcb_free_pixmap(connection, pixmap);
      if (!pixels.isNull()) painter.drawImage(part.topLeft() - rect.topLeft(), pixels);
    }
    painter.end();
    QPainter out(&image);
    out.setClipRegion(hole.translated(-rect.topLeft()));
    out.drawImage(0, 0, beneath);
  }

  void prepareRedirect() {
    if (redirected || !hasComposite) return;
    Reply<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_composite_redirect_subwindows_checked(connection, screen->root, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
    redirected = !error;
    if (redirected) redirectClock.start();
  }
};

XcbStillCapture::XcbStillCapture() : d(new Private) {
  d->connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(d->connection)) return;
  d->setup = xcb_get_setup(d->connection);
  d->screen = xcb_setup_roots_iterator(d->setup).data;
  Reply<xcb_shm_query_version_reply_t> shm(
      xcb_shm_query_version_reply(d->connection, xcb_shm_query_version(d->connection), nullptr));
  d->hasShm = shm != nullptr;
  Reply<xcb_composite_query_version_reply_t> composite(
      xcb_composite_query_version_reply(d->connection, xcb_composite_query_version(d->connection, 0, 4), nullptr));
  d->hasComposite = composite && (composite->major_version > 0 || composite->minor_version >= 2);
  Reply<xcb_xfixes_query_version_reply_t> xfixes(
      xcb_xfixes_query_version_reply(d->connection, xcb_xfixes_query_version(d->connection, 4, 0), nullptr));
  d->hasXfixes = xfixes && xfixes->major_version >= 1;
}

XcbStillCapture::~XcbStillCapture() { delete d; }

bool XcbStillCapture::isConnected() const {
  return d->connection && !xcb_connection_has_error(d->connection) && d->screen;
}

std::vector<RandrMonitor> XcbStillCapture::monitors() {
  return isConnected() ? RandrMonitors::query(d->connection) : std::vector<RandrMonitor>{};
}

QImage XcbStillCapture::grabScreenRect(const QRect& requested, bool includeCursor,
                                       const QList<quint32>& excludedWindows, QString* error) {
  if (!isConnected()) {
    if (error) *error = QStringLiteral("no connection to the X server");
    return {};
  }
  const QRect rect = requested.intersected(QRect(0, 0, d->screen->width_in_pixels, d->screen->height_in_pixels));
  if (rect.isEmpty()) {
    if (error) *error = QStringLiteral("the area lies outside the screen");
    return {};
  }
  QImage image = d->getImage(d->screen->root, d->screen->root_depth, rect, error);
  if (image.isNull()) return image;
  if (!excludedWindows.isEmpty()) d->paintOverExcluded(image, rect, excludedWindows);
  if (includeCursor) d->drawCursor(image, rect);
  return image;
}

QImage XcbStillCapture::grabWindow(quint32 window, QString* error) {
  if (!isConnected()) {
    if (error) *error = QStringLiteral("no connection to the X server");
    return {};
  }
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(d->connection, xcb_get_window_attributes(d->connection, window), nullptr));
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, window), nullptr));
  if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
    if (error) *error = QStringLiteral("window %1 is not on screen").arg(window);
    return {};
  }
  const QRect own(0, 0, geometry->width, geometry->height);
  if (d->hasComposite) {
    d->prepareRedirect();
    // Parts that were hidden under other windows reach the new pixmaps only once their clients
    // have answered the exposures the redirect caused: give them a moment after a fresh
    // redirect (this is the capture worker's thread, never the interface thread).
    const qint64 sinceRedirect = d->redirectClock.isValid() ? d->redirectClock.elapsed() : kRepaintGraceMs;
    if (sinceRedirect < kRepaintGraceMs) {
      Reply<xcb_get_input_focus_reply_t> roundTrip(
          xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr));
      QThread::msleep(static_cast<unsigned long>(kRepaintGraceMs - sinceRedirect));
    }
  }
  if (d->hasComposite) {
    // The window itself, or the top-level frame that holds it, may be redirected.
    const xcb_window_t top = d->topLevelOf(window);
    for (xcb_window_t candidate : {xcb_window_t(window), top}) {
      if (candidate == XCB_WINDOW_NONE) continue;
      const xcb_pixmap_t pixmap = xcb_generate_id(d->connection);
      Reply<xcb_generic_error_t> failure(
          xcb_request_check(d->connection, xcb_composite_name_window_pixmap_checked(d->connection, candidate, pixmap)));
      if (failure) continue;
      QRect part = own;
      if (candidate != window) {
        Reply<xcb_translate_coordinates_reply_t> offset(xcb_translate_coordinates_reply(
            d->connection, xcb_translate_coordinates(d->connection, window, candidate, 0, 0), nullptr));
        Reply<xcb_get_geometry_reply_t> topGeometry(
            xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, candidate), nullptr));
        const int border = topGeometry ? topGeometry->border_width : 0;
        if (offset) part.translate(offset->dst_x + border, offset->dst_y + border);
      }
      Reply<xcb_get_geometry_reply_t> pixmapGeometry(
          xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, pixmap), nullptr));
      const uint8_t depth = pixmapGeometry ? pixmapGeometry->depth : geometry->depth;
      QImage image = d->getImage(pixmap, depth, part, error);
      xcb_free_pixmap(d->connection, pixmap);
      if (!image.isNull()) return image;
    }
  }
  return d->getImage(window, geometry->depth, own, error);
}

void XcbStillCapture::prepareForExclusions() {
  if (isConnected()) d->prepareRedirect();
}
