#include "platform/capture/xcb_capture_connection.h"
#include "platform/capture/beneath_damage_tracker.h"
#include "platform/capture/screen_damage_watch.h"
#include "platform/capture/xcb_reply.h"

#include <QPainter>
#include <QRegion>

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/shape.h>
#include <xcb/xfixes.h>


#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

using quillora::xcb::Reply;

QImage::Format qtFormatForDepth(uint8_t depth) {
  return depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

}  // namespace

XcbCaptureConnection::XcbCaptureConnection() {
  m_connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(m_connection)) return;
  m_setup = xcb_get_setup(m_connection);
  m_screen = xcb_setup_roots_iterator(m_setup).data;
  // Ask all three at once: one round trip instead of three.
  const auto shmCookie = xcb_shm_query_version(m_connection);
  const auto compositeCookie = xcb_composite_query_version(m_connection, 0, 4);
  const auto xfixesCookie = xcb_xfixes_query_version(m_connection, 4, 0);
  Reply<xcb_shm_query_version_reply_t> shm(xcb_shm_query_version_reply(m_connection, shmCookie, nullptr));
  m_hasShm = shm != nullptr;
  Reply<xcb_composite_query_version_reply_t> composite(
      xcb_composite_query_version_reply(m_connection, compositeCookie, nullptr));
  m_hasComposite = composite && (composite->major_version > 0 || composite->minor_version >= 2);
  Reply<xcb_xfixes_query_version_reply_t> xfixes(xcb_xfixes_query_version_reply(m_connection, xfixesCookie, nullptr));
  m_hasXfixes = xfixes && xfixes->major_version >= 1;
}

XcbCaptureConnection::~XcbCaptureConnection() {
  forgetBeneath();
  m_damage.reset();
  m_screenDamage.reset();
  for (xcb_generic_event_t* event : m_heldEvents) std::free(event);
  if (m_beneathSegment) detachShmSegment(*m_beneathSegment);
  if (m_connection) xcb_disconnect(m_connection);
}

bool XcbCaptureConnection::isConnected() const {
  return m_connection && !xcb_connection_has_error(m_connection) && m_screen;
}

QRect XcbCaptureConnection::screenRect() const {
  return m_screen ? QRect(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels) : QRect();
}

qint64 XcbCaptureConnection::msSinceRedirect() const {
  return m_redirectClock.isValid() ? m_redirectClock.elapsed() : -1;
}

bool XcbCaptureConnection::usableDepth(uint8_t depth) const { return XcbPixels::usableDepth(m_setup, depth); }

std::shared_ptr<XcbCaptureConnection::ShmSegment> XcbCaptureConnection::createShmSegment(size_t bytes) {
  if (!m_hasShm || !isConnected()) return nullptr;
  return XcbPixels::createShmSegment(m_connection, bytes);
}

void XcbCaptureConnection::detachShmSegment(const ShmSegment& segment) {
  if (isConnected()) XcbPixels::detachShmSegment(m_connection, segment);
}

bool XcbCaptureConnection::readInto(xcb_drawable_t drawable, const QRect& rect, ShmSegment& segment, QString* error) {
  std::string problem;
  if (XcbPixels::readShm(m_connection, drawable, rect.x(), rect.y(), rect.width(), rect.height(), segment, &problem))
    return true;
  if (error) *error = QString::fromStdString(problem);
  return false;
}

QImage XcbCaptureConnection::getImage(xcb_drawable_t drawable, uint8_t depth, const QRect& rect, QString* error) {
  if (rect.isEmpty()) return {};
  if (!usableDepth(depth)) {
    if (error) *error = QStringLiteral("unsupported X pixel format (depth %1)").arg(depth);
    return {};
  }
  const size_t bytes = size_t(rect.width()) * size_t(rect.height()) * 4;
  if (m_hasShm) {
    // Read into a fresh segment that the image then owns (our side detaches when its last copy
    // goes): a still's pixels are never copied on our side.
    if (auto segment = createShmSegment(bytes)) {
      const bool read = readInto(drawable, rect, *segment);
      detachShmSegment(*segment);
      if (read) {
        auto* owner = new std::shared_ptr<ShmSegment>(std::move(segment));
        return QImage(static_cast<uchar*>((*owner)->address), rect.width(), rect.height(), rect.width() * 4,
                      qtFormatForDepth(depth),
                      [](void* held) { delete static_cast<std::shared_ptr<ShmSegment>*>(held); }, owner);
      }
    }
  }
  QImage image(rect.size(), qtFormatForDepth(depth));
  std::string problem;
  if (!XcbPixels::readPlain(m_connection, drawable, rect.x(), rect.y(), rect.width(), rect.height(), image.bits(),
                            size_t(image.bytesPerLine()), &problem)) {
    if (error) *error = QString::fromStdString(problem);
    return {};
  }
  return image;
}

xcb_window_t XcbCaptureConnection::topLevelOf(xcb_window_t window) {
  xcb_window_t current = window;
  for (int depth = 0; depth < 64; ++depth) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, current), nullptr));
    if (!tree) return XCB_WINDOW_NONE;
    if (tree->parent == root() || tree->parent == XCB_WINDOW_NONE) return current;
    current = tree->parent;
  }
  return XCB_WINDOW_NONE;
}

std::vector<XcbCaptureConnection::StackedWindow> XcbCaptureConnection::viewableTopLevels() {
  std::vector<StackedWindow> stack;
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root()), nullptr));
  if (!tree) return stack;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  // Every request first, then every reply: one round trip for the whole stack.
  std::vector<xcb_get_window_attributes_cookie_t> attributeCookies(static_cast<size_t>(count));
  std::vector<xcb_get_geometry_cookie_t> geometryCookies(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    attributeCookies[size_t(i)] = xcb_get_window_attributes(m_connection, children[i]);
    geometryCookies[size_t(i)] = xcb_get_geometry(m_connection, children[i]);
  }
  for (int i = 0; i < count; ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, attributeCookies[size_t(i)], nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(m_connection, geometryCookies[size_t(i)], nullptr));
    if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
      continue;
    stack.push_back({children[i],
                     QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width),
                     geometry->depth});
  }
  return stack;
}

void XcbCaptureConnection::requestCursor() {
  if (!m_hasXfixes) return;
  // A sprite asked for by a frame that was never read is of no use to this one.
  if (m_cursorRequested) xcb_discard_reply(m_connection, m_cursorCookie.sequence);
  m_cursorCookie = xcb_xfixes_get_cursor_image(m_connection);
  m_cursorRequested = true;
}

XcbCaptureConnection::CursorPlace XcbCaptureConnection::fetchCursor() {
  if (!m_hasXfixes) {
    sync();
    return {};
  }
  if (!m_cursorRequested) requestCursor();
  m_cursorRequested = false;
  m_cursorFetched = true;
  m_cursorPlace = {};
  Reply<xcb_xfixes_get_cursor_image_reply_t> cursor(
      xcb_xfixes_get_cursor_image_reply(m_connection, m_cursorCookie, nullptr));
  if (!cursor || cursor->width == 0 || cursor->height == 0) return m_cursorPlace;
  if (m_cursorSprite.isNull() || cursor->cursor_serial != m_cursorSerial ||
      m_cursorSprite.size() != QSize(cursor->width, cursor->height)) {
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
    QImage sprite(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cursor->height; ++y)
      std::memcpy(sprite.scanLine(y), pixels + size_t(y) * cursor->width, size_t(cursor->width) * 4);
    m_cursorSprite = sprite;
    m_cursorSerial = cursor->cursor_serial;
  }
  m_cursorPlace = {QRect(QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot), m_cursorSprite.size()),
                   cursor->cursor_serial, true};
  return m_cursorPlace;
}

void XcbCaptureConnection::drawCursor(QImage& image, const QPoint& origin) {
  if (!m_hasXfixes) return;
  if (!m_cursorFetched || m_cursorRequested) fetchCursor();
  m_cursorFetched = false;
  if (!m_cursorPlace.shown) return;
  const QPoint at = m_cursorPlace.rect.topLeft() - origin;
  if (!QRect(at, m_cursorSprite.size()).intersects(image.rect())) return;
  QPainter painter(&image);
  painter.drawImage(at, m_cursorSprite);
}

void XcbCaptureConnection::sync() {
  Reply<xcb_get_input_focus_reply_t> answer(
      xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

xcb_atom_t XcbCaptureConnection::rootPixmapAtom() {
  if (m_rootPixmapAtomKnown) return m_rootPixmapAtom;
  const char name[] = "_XROOTPMAP_ID";
  Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, sizeof(name) - 1, name), nullptr));
  m_rootPixmapAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
  m_rootPixmapAtomKnown = true;
  return m_rootPixmapAtom;
}

QImage XcbCaptureConnection::namedRootPixmap(const char* property, const QRect& rect) {
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (qstrcmp(property, "_XROOTPMAP_ID") == 0) {
    atom = rootPixmapAtom();
  } else {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 1, uint16_t(qstrlen(property)), property), nullptr));
    if (reply) atom = reply->atom;
  }
  if (atom == XCB_ATOM_NONE) return {};
  Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, root(), atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
  if (!value || xcb_get_property_value_length(value.get()) < 4) return {};
  const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(value.get()));
  return getImage(pixmap, m_screen->root_depth, rect, nullptr);
}

// The server never says what a window's background is, but paints it: a child of the root whose
// background is its parent's shows the root's own where it is cleared. It is redirected, so it is
// read from its own pixels, takes no input, and lies beneath every window. The redirection is
// automatic (the server draws it where it shows: the root's background over the root's own):
// only one client may redirect a window by hand, and a compositing manager that starts while we
// hold it would be refused every window of the root.
QImage XcbCaptureConnection::rootsOwnBackground(const QRect& rect) {
  if (!m_hasComposite || !m_hasXfixes) return {};
  if (m_backgroundWindow == XCB_WINDOW_NONE) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    const uint32_t values[] = {XCB_BACK_PIXMAP_PARENT_RELATIVE, 1};
    const QRect screen = screenRect();
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(), 0, 0, uint16_t(screen.width()),
                      uint16_t(screen.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_composite_redirect_window(m_connection, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    const xcb_xfixes_region_t none = xcb_generate_id(m_connection);
    xcb_xfixes_create_region(m_connection, none, 0, nullptr);
    xcb_xfixes_set_window_shape_region(m_connection, window, XCB_SHAPE_SK_INPUT, 0, 0, none);
    xcb_xfixes_destroy_region(m_connection, none);
    const uint32_t bottom = XCB_STACK_MODE_BELOW;
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &bottom);
    xcb_map_window(m_connection, window);
    m_backgroundWindow = window;
  }
  // Painted now, so that a background changed since shows.
  xcb_clear_area(m_connection, 0, m_backgroundWindow, int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                 uint16_t(rect.height()));
  return getImage(m_backgroundWindow, m_screen->root_depth, rect, nullptr);
}

QImage XcbCaptureConnection::rootBackground(const QRect& rect) {
  for (const char* property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    const QImage pixels = namedRootPixmap(property, rect);
    if (!pixels.isNull()) return pixels;
  }
  const QImage own = rootsOwnBackground(rect);
  if (!own.isNull()) return own;
  QImage background(rect.size(), QImage::Format_RGB32);
  background.fill(Qt::black);
  return background;
}

bool XcbCaptureConnection::readBeneath(xcb_drawable_t drawable, const QRect& rect) {
  const size_t bytes = size_t(rect.width()) * size_t(rect.height()) * 4;
  if (!m_beneathSegment || m_beneathSegment->size < bytes) {
    if (m_beneathSegment) detachShmSegment(*m_beneathSegment);
    // Its pages are all made resident up front (see createShmSegment), so it is sized to what is
    // read, not to the screen: a control bar's strip is a small fraction of a frame. It grows
    // twofold (up to a screen), so a bar moved over ever bigger windows makes few new segments.
    const QRect screen = screenRect();
    const size_t screenBytes = size_t(screen.width()) * size_t(screen.height()) * 4;
    const size_t grown = m_beneathSegment ? std::min(2 * m_beneathSegment->size, screenBytes) : 0;
    m_beneathSegment = createShmSegment(std::max({bytes, grown, size_t(256) * 1024}));
    if (!m_beneathSegment) return false;
  }
  return readInto(drawable, rect, *m_beneathSegment);
}

void XcbCaptureConnection::copyBeneath(QImage& image, const QPoint& imageOrigin, const QRect& read, const QRegion& shows,
                                       bool blend) {
  const auto* source = static_cast<const uchar*>(m_beneathSegment->address);
  const qsizetype sourceStride = qsizetype(read.width()) * 4;
  if (blend) {
    // Translucent pixels lie over what is beneath them, as the server shows them.
    const QImage pixels(source, read.width(), read.height(), sourceStride, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setClipRegion(shows.translated(-imageOrigin));
    painter.drawImage(read.topLeft() - imageOrigin, pixels);
    return;
  }
  // Opaque pixels go straight in: a row copy per rectangle costs less than a painter.
  for (const QRect& part : shows) {
    const QRect in = part.intersected(read);
    for (int y = in.top(); y <= in.bottom(); ++y)
      std::memcpy(image.scanLine(y - imageOrigin.y()) + size_t(in.left() - imageOrigin.x()) * 4,
                  source + (y - read.top()) * sourceStride + qsizetype(in.left() - read.left()) * 4,
                  size_t(in.width()) * 4);
  }
}

void XcbCaptureConnection::paintOver(QImage& image, const QRect& rect, const std::vector<StackedWindow>& stack,
                                     const QList<xcb_window_t>& excludedTops) {
  if (excludedTops.isEmpty()) return;
  QRegion hole;
  for (const StackedWindow& top : stack)
    if (excludedTops.contains(top.window)) hole += top.outer.intersected(rect);
  if (hole.isEmpty()) return;
  prepareRedirect();
  if (!m_redirected) return;  // without pixmaps there is nothing to paint over with

  // From the top down: what of the hole each window beneath shows. Only that is read, and a
  // window whose share lies all under opaque windows above it is not read at all.
  struct Layer {
    const StackedWindow* top;
    QRegion shows;
    xcb_pixmap_t pixmap;
    xcb_void_cookie_t named;
    bool naming;  // named this frame, its answer still to be checked
  };
  std::vector<Layer> layers;
  QRegion open = hole;
  for (auto it = stack.rbegin(); it != stack.rend() && !open.isEmpty(); ++it) {
    if (excludedTops.contains(it->window)) continue;
    const QRegion shows = open.intersected(it->outer);
    if (shows.isEmpty()) continue;
    layers.push_back({&*it, shows, XCB_NONE, {}, false});
    if (it->depth != 32) open -= it->outer;  // a translucent window lets the ones below show through
  }
  std::vector<xcb_window_t> beneath;
  for (const Layer& layer : layers) beneath.push_back(layer.top->window);
  if (m_damage) {
    // The frame was just read, and the server sent what was drawn before that read ahead of its
    // answer: nothing drawn beneath the hole since our last read means the kept pixels are current.
    takeQueuedDamage();
    if (open.isEmpty() && !m_damage->drawnWithin(hole) && restoreKept(image, rect, hole, beneath)) return;
    m_damage->watch(beneath);
    m_damage->reset();
  }
  // Every pixmap named first, then every answer: one round trip for all of them.
  for (Layer& layer : layers) {
    layer.pixmap = keptPixmapOf(layer.top->window);
    if (layer.pixmap != XCB_NONE) continue;
    layer.pixmap = xcb_generate_id(m_connection);
    layer.named = xcb_composite_name_window_pixmap_checked(m_connection, layer.top->window, layer.pixmap);
    layer.naming = true;
  }
  for (Layer& layer : layers) {
    if (!layer.naming) continue;
    Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, layer.named));
    if (error) layer.pixmap = XCB_NONE;
    else if (m_damage) m_namedPixmaps.emplace_back(layer.top->window, layer.pixmap);
  }

  const QPoint origin = rect.topLeft();
  if (!open.isEmpty()) paintRootBackground(image, origin, open);
  bool whole = open.isEmpty();
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if (it->pixmap == XCB_NONE) {
      whole = false;
      continue;
    }
    const QRect read = it->shows.boundingRect();
    if (usableDepth(it->top->depth) && readBeneath(it->pixmap, read.translated(-it->top->outer.topLeft())))
      copyBeneath(image, origin, read, it->shows, it->top->depth == 32);
    else
      whole = false;
    if (!m_damage) xcb_free_pixmap(m_connection, it->pixmap);
  }
  // Only a hole filled from the windows alone is kept: the wallpaper is not watched.
  if (m_damage) {
    if (whole) keep(image, rect, hole, std::move(beneath));
    else m_kept = {};
  }
}

void XcbCaptureConnection::keepBeneathAcrossFrames() {
  if (!m_damage && isConnected()) m_damage = std::make_unique<BeneathDamageTracker>(m_connection);
}

void XcbCaptureConnection::forgetBeneath() {
  if (isConnected())
    for (const auto& [window, pixmap] : m_namedPixmaps) xcb_free_pixmap(m_connection, pixmap);
  m_namedPixmaps.clear();
  m_kept = {};
}

xcb_generic_event_t* XcbCaptureConnection::pollEvent() {
  if (!m_heldEvents.empty()) {
    xcb_generic_event_t* event = m_heldEvents.front();
    m_heldEvents.pop_front();
    return event;
  }
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    if (!takeDamage(event)) return event;
    std::free(event);
  }
  return nullptr;
}

bool XcbCaptureConnection::takeDamage(const xcb_generic_event_t* event) {
  return (m_damage && m_damage->handle(event)) || (m_screenDamage && m_screenDamage->handle(event));
}

void XcbCaptureConnection::takeQueuedDamage() {
  while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
    if (takeDamage(event)) std::free(event);
    else m_heldEvents.push_back(event);
  }
}

void XcbCaptureConnection::watchScreen(xcb_window_t window) {
  if (!m_screenDamage && isConnected())
    m_screenDamage = std::make_unique<ScreenDamageWatch>(m_connection, window == XCB_WINDOW_NONE ? root() : window);
}

bool XcbCaptureConnection::screenDrawnWithin(const QRect& area) {
  if (!m_screenDamage || !m_screenDamage->available()) return true;
  // Events the connection has read already, without a read of its own.
  takeQueuedDamage();
  // And what is still in the socket.
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
    if (takeDamage(event)) std::free(event);
    else m_heldEvents.push_back(event);
  }
  return m_screenDamage->drawnWithin(area);
}

void XcbCaptureConnection::resetScreenDrawn() {
  if (m_screenDamage) m_screenDamage->reset();
}

bool XcbCaptureConnection::beneathDrawn() {
  if (!m_damage || m_kept.pixels.isNull()) return true;
  takeQueuedDamage();
  return m_damage->drawnWithin(m_kept.hole);
}

xcb_pixmap_t XcbCaptureConnection::keptPixmapOf(xcb_window_t window) const {
  for (const auto& [named, pixmap] : m_namedPixmaps)
    if (named == window) return pixmap;
  return XCB_NONE;
}

bool XcbCaptureConnection::restoreKept(QImage& image, const QRect& rect, const QRegion& hole,
                                       const std::vector<xcb_window_t>& beneath) {
  if (m_kept.pixels.isNull() || m_kept.rect != rect || m_kept.hole != hole || m_kept.beneath != beneath) return false;
  const QRect area = hole.boundingRect();
  for (const QRect& part : hole)
    for (int y = part.top(); y <= part.bottom(); ++y)
      std::memcpy(image.scanLine(y - rect.top()) + size_t(part.left() - rect.left()) * 4,
                  m_kept.pixels.constScanLine(y - area.top()) + size_t(part.left() - area.left()) * 4,
                  size_t(part.width()) * 4);
  return true;
}

void XcbCaptureConnection::keep(const QImage& image, const QRect& rect, const QRegion& hole,
                                std::vector<xcb_window_t> beneath) {
  const QRect area = hole.boundingRect();
  if (m_kept.pixels.size() != area.size()) m_kept.pixels = QImage(area.size(), QImage::Format_RGB32);
  for (int y = area.top(); y <= area.bottom(); ++y)
    std::memcpy(m_kept.pixels.scanLine(y - area.top()),
                image.constScanLine(y - rect.top()) + size_t(area.left() - rect.left()) * 4, size_t(area.width()) * 4);
  m_kept.rect = rect;
  m_kept.hole = hole;
  m_kept.beneath = std::move(beneath);
}

void XcbCaptureConnection::paintRootBackground(QImage& image, const QPoint& origin, const QRegion& part) {
  const QRect read = part.boundingRect();
  const xcb_atom_t atom = rootPixmapAtom();
  if (atom != XCB_ATOM_NONE) {
    Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, root(), atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (property && xcb_get_property_value_length(property.get()) >= 4) {
      const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(property.get()));
      if (usableDepth(m_screen->root_depth) && readBeneath(pixmap, read)) {
        copyBeneath(image, origin, read, part, false);
        return;
      }
    }
  }
  // No wallpaper: the root shows black.
  for (const QRect& r : part)
    for (int y = r.top(); y <= r.bottom(); ++y)
      std::memset(image.scanLine(y - origin.y()) + size_t(r.left() - origin.x()) * 4, 0, size_t(r.width()) * 4);
}

void XcbCaptureConnection::prepareRedirect() {
  if (m_redirected || !m_hasComposite || !isConnected()) return;
  Reply<xcb_generic_error_t> error(xcb_request_check(
      m_connection, xcb_composite_redirect_subwindows_checked(m_connection, root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
  m_redirected = !error;
  if (m_redirected) m_redirectClock.start();
}
