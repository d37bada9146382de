#include "platform/capture/x11_window_locator.h"
#include "platform/capture/x11_client_pid.h"
#include "platform/capture/xcb_reply.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

using quillora::xcb::Reply;

xcb_connection_t* connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  return screen ? screen->root : XCB_NONE;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

std::vector<quint32> cardinalList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  std::vector<quint32> values;
  if (property == XCB_NONE) return values;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return values;
  const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  values.assign(data, data + count);
  return values;
}

QString windowTitle(xcb_connection_t* c, xcb_window_t window) {
  const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  for (auto [property, type] : {std::pair{netName, utf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
    if (property == XCB_NONE) continue;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    if (reply && reply->format == 8 && xcb_get_property_value_length(reply.get()) > 0)
      return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
  }
  return {};
}

// WM_CLASS holds "instance\0class\0"; the class names the application.
QString windowClass(xcb_connection_t* c, xcb_window_t window) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
  if (!reply || reply->format != 8) return {};
  const QByteArray raw(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       xcb_get_property_value_length(reply.get()));
  const QList<QByteArray> parts = raw.split('\0');
  return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

std::optional<LocatedWindow> describe(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                                      bool skipOverrideRedirect) {
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  if (skipOverrideRedirect && attributes->override_redirect) return std::nullopt;
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) return std::nullopt;
  Reply<xcb_translate_coordinates_reply_t> origin(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
  if (!origin) return std::nullopt;
  QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
  // The decorations the window manager draws around the client: left, right, top, bottom.
  const auto extents = cardinalList(c, window, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
  if (extents.size() == 4)
    frame.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
  if (frame.isEmpty()) return std::nullopt;
  LocatedWindow located{window, frame, windowTitle(c, window)};
  const auto pid = cardinalList(c, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
  if (!pid.empty()) located.pid = qint32(pid.front());
  if (located.pid <= 0) located.pid = X11ClientPid::ofWindow(c, window);
  located.wmClass = windowClass(c, window);
  return located;
}

}  // namespace

namespace X11WindowLocator {

std::vector<LocatedWindow> visibleWindows() {
  std::vector<LocatedWindow> windows;
  xcb_connection_t* c = connection();
  if (!c) return windows;
  const xcb_window_t root = rootWindow(c);
  std::vector<quint32> bottomToTop = cardinalList(c, root, atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
  bool fromTree = false;
  if (bottomToTop.empty()) {
    // No EWMH window manager: the root's children in stacking order, without popups.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      bottomToTop.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    fromTree = true;
  }
  for (auto it = bottomToTop.rbegin(); it != bottomToTop.rend(); ++it)
    if (auto w = describe(c, root, *it, fromTree)) windows.push_back(*w);
  return windows;
}

std::optional<LocatedWindow> windowAt(const std::vector<LocatedWindow>& windows, const QPoint& point) {
  for (const auto& w : windows)
    if (w.frame.contains(point)) return w;
  return std::nullopt;
}

std::optional<LocatedWindow> window(quint32 id) {
  xcb_connection_t* c = connection();
  if (!c) return std::nullopt;
  return describe(c, rootWindow(c), id, false);
}

}  // namespace X11WindowLocator
