#include "platform/capture/x11_region_composer.h"
#include "platform/capture/xcb_reply.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <xcb/composite.h>

namespace {
using quillora::xcb::Reply;
}  // namespace

X11RegionComposer::X11RegionComposer() = default;

X11RegionComposer::~X11RegionComposer() {
  if (!m_x.isConnected()) return;
  for (Entry& entry : m_stack) forgetPixmap(entry);
  if (m_segment) m_x.detachShmSegment(*m_segment);
}

bool X11RegionComposer::isConnected() const { return m_x.isConnected(); }

// Events first, then the tree: a window that comes or goes in between shows up in both and is
// taken once.
void X11RegionComposer::snapshot() {
  xcb_connection_t* c = m_x.connection();
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, m_x.root(), XCB_CW_EVENT_MASK, &mask);
  m_x.prepareRedirect();
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_x.root()), nullptr));
  if (!tree) return;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> attributeCookies(static_cast<size_t>(count));
  std::vector<xcb_get_geometry_cookie_t> geometryCookies(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    attributeCookies[size_t(i)] = xcb_get_window_attributes(c, children[i]);
    geometryCookies[size_t(i)] = xcb_get_geometry(c, children[i]);
  }
  for (int i = 0; i < count; ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributeCookies[size_t(i)], nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookies[size_t(i)], nullptr));
    if (!attributes || !geometry || indexOf(children[i]) >= 0) continue;
    Entry entry;
    entry.window = children[i];
    entry.outer = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                        geometry->height + 2 * geometry->border_width);
    entry.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    entry.unreadable = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    entry.depth = geometry->depth;
    m_stack.push_back(entry);
  }
}

int X11RegionComposer::indexOf(xcb_window_t window) const {
  for (size_t i = 0; i < m_stack.size(); ++i)
    if (m_stack[i].window == window) return int(i);
  return -1;
}

void X11RegionComposer::forgetPixmap(Entry& entry) {
  if (entry.pixmap != XCB_NONE) xcb_free_pixmap(m_x.connection(), entry.pixmap);
  entry.pixmap = XCB_NONE;
}

void X11RegionComposer::raiseAbove(xcb_window_t window, xcb_window_t sibling, bool toBottom) {
  const int from = indexOf(window);
  if (from < 0) return;
  Entry entry = m_stack[size_t(from)];
  m_stack.erase(m_stack.begin() + from);
  if (toBottom) {
    m_stack.insert(m_stack.begin(), entry);
    return;
  }
  const int below = sibling == XCB_WINDOW_NONE ? -1 : indexOf(sibling);
  if (sibling != XCB_WINDOW_NONE && below < 0) {
    m_stack.push_back(entry);  // an unknown sibling: on top, where new windows go
    return;
  }
  m_stack.insert(m_stack.begin() + (below + 1), entry);
}

void X11RegionComposer::handle(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
      if (e->parent != m_x.root() || indexOf(e->window) >= 0) break;
      Entry entry;
      entry.window = e->window;
      entry.outer = QRect(e->x, e->y, e->width + 2 * e->border_width, e->height + 2 * e->border_width);
      m_stack.push_back(entry);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      const int i = indexOf(e->window);
      if (i >= 0) {
        forgetPixmap(m_stack[size_t(i)]);
        m_stack.erase(m_stack.begin() + i);
      }
      m_topOf.clear();
      break;
    }
    case XCB_MAP_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
      const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
      const xcb_window_t window = mapped ? reinterpret_cast<const xcb_map_notify_event_t*>(event)->window
                                         : reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
      const int i = indexOf(window);
      if (i < 0) break;
      m_stack[size_t(i)].mapped = mapped;
      m_stack[size_t(i)].unreadable = false;
      forgetPixmap(m_stack[size_t(i)]);  // a mapped window gets new storage
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (e->event != m_x.root()) break;
      const int i = indexOf(e->window);
      if (i < 0) break;
      Entry& entry = m_stack[size_t(i)];
      const QRect outer(e->x, e->y, e->width + 2 * e->border_width, e->height + 2 * e->border_width);
      if (outer.size() != entry.outer.size()) forgetPixmap(entry);
      entry.outer = outer;
      raiseAbove(e->window, e->above_sibling, e->above_sibling == XCB_WINDOW_NONE);
      break;
    }
    case XCB_GRAVITY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_gravity_notify_event_t*>(event);
      const int i = indexOf(e->window);
      if (i >= 0) m_stack[size_t(i)].outer.moveTopLeft(QPoint(e->x, e->y));
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
      if (e->place == XCB_PLACE_ON_TOP)
        raiseAbove(e->window, m_stack.empty() ? xcb_window_t(XCB_WINDOW_NONE) : m_stack.back().window, false);
      else
        raiseAbove(e->window, XCB_WINDOW_NONE, true);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
      m_topOf.clear();
      const int i = indexOf(e->window);
      if (e->parent != m_x.root()) {
        if (i >= 0) {
          forgetPixmap(m_stack[size_t(i)]);
          m_stack.erase(m_stack.begin() + i);
        }
      } else if (i < 0) {
        Entry entry;
        entry.window = e->window;
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_x.connection(), xcb_get_geometry(m_x.connection(), e->window), nullptr));
        if (geometry)
          entry.outer = QRect(e->x, e->y, geometry->width + 2 * geometry->border_width,
                              geometry->height + 2 * geometry->border_width);
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_x.connection(), xcb_get_window_attributes(m_x.connection(), e->window), nullptr));
        entry.mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        m_stack.push_back(entry);
      }
      break;
    }
    default:
      break;
  }
}

void X11RegionComposer::drainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(m_x.connection())) {
    handle(event);
    std::free(event);
  }
}

bool X11RegionComposer::ensurePixmap(Entry& entry) {
  if (entry.unreadable) return false;
  if (entry.pixmap != XCB_NONE) return true;
  xcb_connection_t* c = m_x.connection();
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  Reply<xcb_generic_error_t> failure(xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, entry.window, pixmap)));
  if (failure) {
    // Input-only windows have no pixmap: not asked again until the window is mapped anew.
    entry.unreadable = true;
    return false;
  }
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
  if (!geometry || !m_x.usableDepth(geometry->depth)) {
    xcb_free_pixmap(c, pixmap);
    entry.unreadable = true;
    return false;
  }
  entry.pixmap = pixmap;
  entry.depth = geometry->depth;
  return true;
}

bool X11RegionComposer::read(const Entry& entry, const QRect& part, QImage& into, const QPoint& at) {
  const size_t bytes = size_t(part.width()) * size_t(part.height()) * 4;
  if (!m_segment || m_segment->size < bytes) {
    if (m_segment) m_x.detachShmSegment(*m_segment);
    m_segment = m_x.createShmSegment(std::max<size_t>(bytes, 256 * 256 * 4));
  }
  const QImage::Format format = entry.depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  QPainter painter(&into);
  if (m_segment) {
    if (!m_x.readInto(entry.pixmap, part.translated(-entry.outer.topLeft()), *m_segment)) return false;
    const QImage pixels(static_cast<const uchar*>(m_segment->address), part.width(), part.height(), part.width() * 4, format);
    painter.drawImage(at, pixels);
    return true;
  }
  const QImage pixels = m_x.getImage(entry.pixmap, entry.depth, part.translated(-entry.outer.topLeft()));
  if (pixels.isNull()) return false;
  painter.drawImage(at, pixels);
  return true;
}

xcb_window_t X11RegionComposer::topLevel(xcb_window_t window) {
  if (indexOf(window) >= 0) return window;
  const auto known = m_topOf.constFind(window);
  if (known != m_topOf.constEnd()) return *known;
  const xcb_window_t top = m_x.topLevelOf(window);  // once, until a window is reparented
  m_topOf.insert(window, top);
  return top;
}

QImage X11RegionComposer::compose(const QRect& rect, const QList<quint32>& excludedWindows, QString* error) {
  if (!m_x.isConnected()) {
    if (error) *error = QStringLiteral("no connection to the X server");
    return {};
  }
  if (!m_x.hasComposite()) {
    if (error) *error = QStringLiteral("the X server has no Composite extension");
    return {};
  }
  if (!m_started) {
    snapshot();
    m_started = true;
  }
  drainEvents();
  const QRect area = rect.intersected(m_x.screenRect());
  if (area.isEmpty()) {
    if (error) *error = QStringLiteral("the area lies outside the screen");
    return {};
  }
  QList<xcb_window_t> excluded;
  for (quint32 window : excludedWindows)
    if (const xcb_window_t top = topLevel(window); top != XCB_WINDOW_NONE) excluded << top;

  QImage image = m_x.rootBackground(area).convertToFormat(QImage::Format_RGB32);
  for (Entry& entry : m_stack) {
    if (!entry.mapped || excluded.contains(entry.window) || entry.window == m_x.backgroundWindow()) continue;
    const QRect part = entry.outer.intersected(area);
    if (part.isEmpty() || !ensurePixmap(entry)) continue;
    if (!read(entry, part, image, part.topLeft() - area.topLeft())) forgetPixmap(entry);  // named again next time
  }
  if (!m_x.isConnected()) {
    if (error) *error = QStringLiteral("the connection to the X server broke");
    return {};
  }
  return image;
}
