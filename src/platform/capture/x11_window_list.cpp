#include "platform/capture/x11_window_list.h"

#include "platform/capture/x11_client_pid.h"
#include "platform/capture/xcb_reply.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <xcb/xcb.h>

namespace {

using quillora::xcb::Reply;

enum WindowListAtom {
  kClientListStacking, kNetWmName, kUtf8String, kNetWmPid, kOpacity, kWindowType, kTypeDesktop, kTypeDock,
  kTypeNotification, kNetWmState, kStateAbove, kStateHidden, kStateSkipTaskbar, kNetWmIcon, kAtomCount
};

const char* const kAtomNames[kAtomCount] = {
    "_NET_CLIENT_LIST_STACKING", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "_NET_WM_WINDOW_OPACITY",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_ICON"};

// One connection per reading thread, with its atoms interned once.
struct WindowListConnection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_NONE;
  xcb_atom_t atoms[kAtomCount] = {};

  ~WindowListConnection() {
    if (c) xcb_disconnect(c);
  }
  bool ensure() {
    if (c && !xcb_connection_has_error(c)) return true;
    if (c) xcb_disconnect(c);
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      c = nullptr;
      return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    root = screen ? screen->root : XCB_NONE;
    xcb_intern_atom_cookie_t cookies[kAtomCount];
    for (int i = 0; i < kAtomCount; ++i) cookies[i] = xcb_intern_atom(c, 0, uint16_t(strlen(kAtomNames[i])), kAtomNames[i]);
    for (int i = 0; i < kAtomCount; ++i) {
      Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
      atoms[i] = reply ? reply->atom : XCB_NONE;
    }
    return root != XCB_NONE;
  }
};

thread_local WindowListConnection t_connection;

xcb_get_property_cookie_t askProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                      uint32_t length = 1024) {
  return xcb_get_property(c, 0, w, property, type, 0, length);
}

QByteArray textOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 8) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

std::vector<quint32> cardinalsOf(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
  return std::vector<quint32>(data, data + xcb_get_property_value_length(reply.get()) / 4);
}

// Every request for one window goes out before any reply is read: one round trip per batch.
struct WindowRequests {
  xcb_window_t window;
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
  xcb_translate_coordinates_cookie_t origin;
  xcb_get_property_cookie_t netName, name, wmClass, pid, opacity, type, state;
};

WindowRequests ask(WindowListConnection& x, xcb_window_t w) {
  xcb_connection_t* c = x.c;
  return {w,
          xcb_get_window_attributes(c, w),
          xcb_get_geometry(c, w),
          xcb_translate_coordinates(c, w, x.root, 0, 0),
          askProperty(c, w, x.atoms[kNetWmName], x.atoms[kUtf8String]),
          askProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING),
          askProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
          askProperty(c, w, x.atoms[kNetWmPid], XCB_ATOM_CARDINAL, 1),
          askProperty(c, w, x.atoms[kOpacity], XCB_ATOM_CARDINAL, 1),
          askProperty(c, w, x.atoms[kWindowType], XCB_ATOM_ATOM, 32),
          askProperty(c, w, x.atoms[kNetWmState], XCB_ATOM_ATOM, 32)};
}

struct ReadWindow {
  WindowServerWindow window;
  bool exists = false;
  bool viewable = false;
  bool overrideRedirect = false;
};

ReadWindow collect(WindowListConnection& x, const WindowRequests& r) {
  xcb_connection_t* c = x.c;
  ReadWindow out;
  WindowServerWindow& w = out.window;
  w.id = r.window;
  Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, r.attributes, nullptr));
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, r.geometry, nullptr));
  Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, r.origin, nullptr));
  const QByteArray netName = textOf(c, r.netName);
  const QByteArray name = textOf(c, r.name);
  const QByteArray wmClass = textOf(c, r.wmClass);
  const std::vector<quint32> pid = cardinalsOf(c, r.pid);
  const std::vector<quint32> opacity = cardinalsOf(c, r.opacity);
  const std::vector<quint32> types = cardinalsOf(c, r.type);
  const std::vector<quint32> states = cardinalsOf(c, r.state);
  if (!attributes || !geometry || !origin) return out;
  out.exists = true;
  out.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  out.overrideRedirect = attributes->override_redirect;
  w.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
  w.title = !netName.isEmpty() ? QString::fromUtf8(netName) : QString::fromLatin1(name);
  const QList<QByteArray> classParts = wmClass.split('\0');
  if (classParts.size() >= 2) w.windowClass = QString::fromLocal8Bit(classParts.at(1));
  if (!pid.empty()) w.pid = qint32(pid.front());
  if (!opacity.empty()) w.alpha = double(opacity.front()) / double(0xffffffffu);
  const auto has = [](const std::vector<quint32>& list, xcb_atom_t atom) {
    return atom != XCB_NONE && std::find(list.begin(), list.end(), atom) != list.end();
  };
  const bool hidden = has(states, x.atoms[kStateHidden]);
  w.skipsTaskbar = has(states, x.atoms[kStateSkipTaskbar]);
  if (has(types, x.atoms[kTypeDesktop])) w.layer = -1;
  else if (has(types, x.atoms[kTypeNotification])) w.layer = 101;
  else if (has(types, x.atoms[kTypeDock])) w.layer = 20;
  else if (has(states, x.atoms[kStateAbove])) w.layer = 3;
  w.onScreen = out.viewable && !hidden;
  return out;
}

template <typename Each>
void readBatched(WindowListConnection& x, const std::vector<xcb_window_t>& windows, Each each) {
  constexpr size_t kBatch = 64;
  for (size_t start = 0; start < windows.size(); start += kBatch) {
    std::vector<WindowRequests> requests;
    for (size_t i = start; i < std::min(windows.size(), start + kBatch); ++i) requests.push_back(ask(x, windows[i]));
    for (const WindowRequests& r : requests) each(collect(x, r));
  }
}

QMutex g_recentLock;
std::shared_ptr<const WindowServerSnapshot> g_recent;
QElapsedTimer g_recentAge;

}  // namespace

const RunningApplication* WindowServerSnapshot::application(qint32 pid) const {
  for (const RunningApplication& app : applications)
    if (app.processIdentifier == pid) return &app;
  return nullptr;
}

const WindowServerWindow* WindowServerSnapshot::window(quint32 id) const {
  for (const WindowServerWindow& w : windows)
    if (w.id == id) return &w;
  return nullptr;
}

QList<WindowServerWindow> WindowServerSnapshot::onScreenWindows() const {
  QList<WindowServerWindow> shown;
  for (const WindowServerWindow& w : windows)
    if (w.onScreen) shown << w;
  return shown;
}

namespace X11WindowList {

WindowServerSnapshot read() {
  WindowServerSnapshot snapshot;
  WindowListConnection& x = t_connection;
  if (!x.ensure()) return snapshot;
  xcb_connection_t* c = x.c;
  const xcb_get_property_cookie_t stackingCookie =
      askProperty(c, x.root, x.atoms[kClientListStacking], XCB_ATOM_WINDOW, 16384);
  const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(c, x.root);
  std::vector<quint32> stacking = cardinalsOf(c, stackingCookie);
  std::vector<xcb_window_t> rootChildren;
  if (Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, treeCookie, nullptr)}) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    rootChildren.assign(children, children + xcb_query_tree_children_length(tree.get()));
  }
  const std::vector<xcb_window_t> managed(stacking.rbegin(), stacking.rend());  // top-most first
  const QSet<quint32> managedSet(stacking.begin(), stacking.end());
  readBatched(x, managed, [&](const ReadWindow& read) {
    if (read.exists) snapshot.windows << read.window;
  });
  // Unmanaged top-levels, top-most first; without a window manager every mapped child is one.
  std::vector<xcb_window_t> unmanaged;
  for (auto it = rootChildren.rbegin(); it != rootChildren.rend(); ++it)
    if (!managedSet.contains(*it)) unmanaged.push_back(*it);
  const bool noWindowManager = stacking.empty();
  readBatched(x, unmanaged, [&](const ReadWindow& read) {
    if (!read.exists || !read.viewable) return;
    if (!noWindowManager && !read.overrideRedirect) return;  // the window manager's own frames
    WindowServerWindow w = read.window;
    if (!noWindowManager) {
      if (w.frame.width() < 50 || w.frame.height() < 50) return;
      w.layer = 25;
      w.managed = false;
    }
    w.onScreen = true;
    snapshot.windows << w;
  });
  // Windows that do not name their process: the X server knows the client that made them.
  std::vector<xcb_window_t> ids;
  std::vector<qint32> pids;
  for (const WindowServerWindow& w : snapshot.windows) {
    ids.push_back(w.id);
    pids.push_back(w.pid);
  }
  X11ClientPid::fillUnknown(c, ids, pids);
  for (qsizetype i = 0; i < snapshot.windows.size(); ++i) snapshot.windows[i].pid = pids[size_t(i)];
  QList<WindowOwnerFacts> owners;
  for (const WindowServerWindow& w : snapshot.windows) owners << WindowOwnerFacts{w.pid, w.windowClass, w.managed, w.skipsTaskbar};
  const QList<DesktopEntry> entries = DesktopEntries::all();
  snapshot.applications = RunningApplications::fromWindowOwners(owners, entries);
  QHash<QString, RunningApplications::Identity> byClass;  // pid-less windows, named by their class
  for (WindowServerWindow& w : snapshot.windows) {
    if (const RunningApplication* app = snapshot.application(w.pid)) {
      w.ownerBundleIdentifier = app->bundleIdentifier;
      w.ownerName = app->localizedName;
      w.ownerIconName = app->iconName;
      continue;
    }
    if (w.windowClass.isEmpty()) continue;
    auto found = byClass.find(w.windowClass);
    if (found == byClass.end()) found = byClass.insert(w.windowClass, RunningApplications::identify(0, w.windowClass, entries));
    w.ownerBundleIdentifier = found->bundleIdentifier;
    w.ownerName = found->name;
    w.ownerIconName = found->iconName;
  }
  return snapshot;
}

std::shared_ptr<const WindowServerSnapshot> recent(int maxAgeMs) {
  {
    QMutexLocker lock(&g_recentLock);
    if (g_recent && g_recentAge.isValid() && g_recentAge.elapsed() <= maxAgeMs) return g_recent;
  }
  auto fresh = std::make_shared<const WindowServerSnapshot>(read());
  QMutexLocker lock(&g_recentLock);
  g_recent = fresh;
  g_recentAge.start();
  return fresh;
}

void invalidateRecent() {
  QMutexLocker lock(&g_recentLock);
  g_recent.reset();
}

QImage windowIcon(quint32 id, int size) {
  WindowListConnection& x = t_connection;
  if (!x.ensure() || x.atoms[kNetWmIcon] == XCB_NONE) return {};
  const std::vector<quint32> data =
      cardinalsOf(x.c, askProperty(x.c, id, x.atoms[kNetWmIcon], XCB_ATOM_CARDINAL, 1u << 20));
  // width, height, then width × height ARGB pixels, repeated per size; take the smallest ≥ size.
  size_t best = data.size();
  quint32 bestWidth = 0, bestHeight = 0;
  for (size_t at = 0; at + 2 <= data.size();) {
    const quint32 width = data[at], height = data[at + 1];
    const size_t count = size_t(width) * height;
    if (width == 0 || height == 0 || at + 2 + count > data.size()) break;
    const bool better = best == data.size() || (std::max(width, height) >= quint32(size)
                                                    ? std::max(bestWidth, bestHeight) < quint32(size) ||
                                                          std::max(width, height) < std::max(bestWidth, bestHeight)
                                                    : std::max(width, height) > std::max(bestWidth, bestHeight));
    if (better) {
      best = at;
      bestWidth = width;
      bestHeight = height;
    }
    at += 2 + count;
  }
  if (best == data.size()) return {};
  QImage image(int(bestWidth), int(bestHeight), QImage::Format_ARGB32);
  for (quint32 y = 0; y < bestHeight; ++y)
    std::memcpy(image.scanLine(int(y)), &data[best + 2 + size_t(y) * bestWidth], bestWidth * 4);
  return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace X11WindowList
