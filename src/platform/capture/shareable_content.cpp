#include "platform/capture/shareable_content.h"
#include "platform/capture/randr_monitors.h"
#include "platform/capture/x11_client_pid.h"
#include "platform/capture/xcb_reply.h"
#include "platform/desktop/desktop_entries.h"
#include "platform/foundation/scheduler.h"

#include <QHash>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using quillora::xcb::Reply;

struct ContentAtoms {
  xcb_atom_t clientListStacking = XCB_ATOM_NONE, clientList = XCB_ATOM_NONE, netWmName = XCB_ATOM_NONE,
             utf8 = XCB_ATOM_NONE, pid = XCB_ATOM_NONE, frameExtents = XCB_ATOM_NONE, windowType = XCB_ATOM_NONE,
             typeDock = XCB_ATOM_NONE, typeDesktop = XCB_ATOM_NONE, typeNotification = XCB_ATOM_NONE;

  explicit ContentAtoms(xcb_connection_t* c) {
    const std::pair<xcb_atom_t*, const char*> names[] = {
        {&clientListStacking, "_NET_CLIENT_LIST_STACKING"},
        {&clientList, "_NET_CLIENT_LIST"},
        {&netWmName, "_NET_WM_NAME"},
        {&utf8, "UTF8_STRING"},
        {&pid, "_NET_WM_PID"},
        {&frameExtents, "_NET_FRAME_EXTENTS"},
        {&windowType, "_NET_WM_WINDOW_TYPE"},
        {&typeDock, "_NET_WM_WINDOW_TYPE_DOCK"},
        {&typeDesktop, "_NET_WM_WINDOW_TYPE_DESKTOP"},
        {&typeNotification, "_NET_WM_WINDOW_TYPE_NOTIFICATION"},
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [slot, name] : names) cookies.push_back(xcb_intern_atom(c, 0, uint16_t(strlen(name)), name));
    for (size_t i = 0; i < cookies.size(); ++i) {
      Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
      if (reply) *names[i].first = reply->atom;
    }
  }
};

std::vector<quint32> readCardinals(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  std::vector<quint32> values;
  if (property == XCB_ATOM_NONE) return values;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 65536), nullptr));
  if (!reply || reply->format != 32) return values;
  const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
  values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
  return values;
}

QByteArray propertyBytes(xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 8) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
}

QString classPart(const QByteArray& wmClass) {
  const QList<QByteArray> parts = wmClass.split('\0');
  return parts.size() >= 2 ? QString::fromLocal8Bit(parts.at(1)) : QString();
}

// One window's properties, all requested before any reply is read.
struct WindowCookies {
  xcb_get_window_attributes_cookie_t attributes;
  xcb_get_geometry_cookie_t geometry;
  xcb_translate_coordinates_cookie_t origin;
  xcb_get_property_cookie_t extents, netName, name, pid, wmClass, type;
};

WindowCookies requestWindow(xcb_connection_t* c, xcb_window_t root, xcb_window_t w, const ContentAtoms& a) {
  auto property = [&](xcb_atom_t atom, xcb_atom_t type, uint32_t length) {
    return xcb_get_property(c, 0, w, atom, type, 0, length);
  };
  return {xcb_get_window_attributes(c, w),
          xcb_get_geometry(c, w),
          xcb_translate_coordinates(c, w, root, 0, 0),
          property(a.frameExtents, XCB_ATOM_CARDINAL, 4),
          property(a.netWmName, a.utf8, 1024),
          property(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 1024),
          property(a.pid, XCB_ATOM_CARDINAL, 1),
          property(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
          property(a.windowType, XCB_ATOM_ATOM, 32)};
}

// The mapped override-redirect children of the root that this process made, top-most first.
std::vector<quint32> ownOverrideRedirectWindows(xcb_connection_t* c, xcb_window_t root, xcb_atom_t pidAtom) {
  std::vector<quint32> own;
  if (pidAtom == XCB_ATOM_NONE) return own;
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return own;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> attributeCookies;
  attributeCookies.reserve(size_t(count));
  for (int i = 0; i < count; ++i) attributeCookies.push_back(xcb_get_window_attributes(c, children[i]));
  std::vector<xcb_window_t> candidates;
  for (int i = 0; i < count; ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributeCookies[size_t(i)], nullptr));
    if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
      candidates.push_back(children[i]);
  }
  std::vector<xcb_get_property_cookie_t> pidCookies;
  pidCookies.reserve(candidates.size());
  for (xcb_window_t w : candidates) pidCookies.push_back(xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
  const qint32 self = qint32(::getpid());
  for (size_t i = 0; i < candidates.size(); ++i) {
    Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, pidCookies[i], nullptr));
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4 &&
        *static_cast<const qint32*>(xcb_get_property_value(pid.get())) == self)
      own.push_back(candidates[i]);
  }
  std::reverse(own.begin(), own.end());  // the tree lists bottom-most first
  return own;
}

struct ApplicationKey {
  qint32 pid;
  QString windowClass;
  bool operator==(const ApplicationKey& o) const { return pid == o.pid && windowClass == o.windowClass; }
};
size_t qHash(const ApplicationKey& key, size_t seed = 0) { return qHashMulti(seed, key.pid, key.windowClass); }

}  // namespace

ShareableContent ShareableContent::read(xcb_connection_t* c) {
  ShareableContent content;
  if (!c || xcb_connection_has_error(c)) return content;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!screen) return content;
  for (const RandrMonitor& monitor : RandrMonitors::query(c))
    content.displays.append({monitor.displayID, monitor.name, monitor.geometry, monitor.primary});

  const ContentAtoms atoms(c);
  std::vector<quint32> bottomToTop = readCardinals(c, screen->root, atoms.clientListStacking, XCB_ATOM_WINDOW);
  if (bottomToTop.empty()) bottomToTop = readCardinals(c, screen->root, atoms.clientList, XCB_ATOM_WINDOW);
  // Our own unmanaged windows on screen (the region kill switch, overlays) stand above the managed
  // ones; without them a capture could not find, and so not leave out, what it must exclude.
  std::vector<quint32> topFirst = ownOverrideRedirectWindows(c, screen->root, atoms.pid);
  topFirst.insert(topFirst.end(), bottomToTop.rbegin(), bottomToTop.rend());
  std::vector<WindowCookies> cookies;
  cookies.reserve(topFirst.size());
  for (quint32 id : topFirst) cookies.push_back(requestWindow(c, screen->root, id, atoms));

  const QList<DesktopEntry> entries = DesktopEntries::all();
  QHash<QString, std::optional<DesktopEntry>> entryForClass;
  QHash<ApplicationKey, int> applicationIndex;
  for (size_t i = 0; i < cookies.size(); ++i) {
    const xcb_window_t id = topFirst[i];
    const WindowCookies& k = cookies[i];
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, k.attributes, nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, k.geometry, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, k.origin, nullptr));
    Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, k.extents, nullptr));
    Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c, k.netName, nullptr));
    Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c, k.name, nullptr));
    Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, k.pid, nullptr));
    Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, k.wmClass, nullptr));
    Reply<xcb_get_property_reply_t> type(xcb_get_property_reply(c, k.type, nullptr));
    if (!attributes || !geometry || !origin) continue;  // gone meanwhile

    ShareableWindow window;
    window.windowID = id;
    window.isOnScreen = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    if (extents && extents->format == 32 && xcb_get_property_value_length(extents.get()) >= 16) {
      const auto* e = static_cast<const quint32*>(xcb_get_property_value(extents.get()));
      frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    }
    window.frame = frame;
    QByteArray title = propertyBytes(netName.get());
    if (title.isEmpty()) title = propertyBytes(name.get());
    if (!title.isEmpty()) window.title = QString::fromUtf8(title);
    if (type && type->format == 32) {
      const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(type.get()));
      const int count = xcb_get_property_value_length(type.get()) / 4;
      for (int t = 0; t < count && window.kind == ShareableWindow::Kind::normal; ++t) {
        if (types[t] == atoms.typeDock) window.kind = ShareableWindow::Kind::dock;
        else if (types[t] == atoms.typeDesktop) window.kind = ShareableWindow::Kind::desktop;
        else if (types[t] == atoms.typeNotification) window.kind = ShareableWindow::Kind::notification;
      }
    }
    window.windowClass = classPart(propertyBytes(wmClass.get()));
    qint32 processID = 0;
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
      processID = *static_cast<const qint32*>(xcb_get_property_value(pid.get()));
    if (processID <= 0) processID = X11ClientPid::ofWindow(c, id);  // the client that made it

    if (processID != 0 || !window.windowClass.isEmpty()) {
      if (!entryForClass.contains(window.windowClass))
        entryForClass.insert(window.windowClass, window.windowClass.isEmpty()
                                                     ? std::nullopt
                                                     : DesktopEntries::forWindowClass(window.windowClass, &entries));
      const std::optional<DesktopEntry>& entry = entryForClass.value(window.windowClass);
      const ApplicationKey key{processID, processID != 0 ? QString() : window.windowClass};
      auto found = applicationIndex.constFind(key);
      if (found == applicationIndex.constEnd()) {
        ShareableApplication application;
        application.processID = processID;
        application.windowClass = window.windowClass;
        application.bundleIdentifier = entry ? entry->id : window.windowClass;
        application.applicationName = entry && !entry->name.isEmpty() ? entry->name : window.windowClass;
        found = applicationIndex.insert(key, int(content.applications.size()));
        content.applications.append(application);
      }
      const ShareableApplication& owner = content.applications.at(*found);
      ShareableWindow::Owner windowOwner{owner.processID, owner.applicationName, std::nullopt};
      if (!owner.bundleIdentifier.isEmpty()) windowOwner.bundleIdentifier = owner.bundleIdentifier;
      window.owningApplication = windowOwner;
    }
    content.windows.append(window);
  }
  return content;
}

const ShareableDisplay* ShareableContent::display(quint32 displayID) const {
  for (const ShareableDisplay& d : displays)
    if (d.displayID == displayID) return &d;
  return nullptr;
}

const ShareableWindow* ShareableContent::window(quint32 windowID) const {
  for (const ShareableWindow& w : windows)
    if (w.windowID == windowID) return &w;
  return nullptr;
}

namespace {

// One read on a thread of its own, bounded: when the server does not answer in time, the
// reader's socket is shut down, every pending request fails at once and the thread ends.
struct ContentRead {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  int socket = -1;
  std::optional<ShareableContent> content;
  QString error;
};

std::optional<ShareableContent> boundedRead(int timeoutMs, QString* error) {
  auto state = std::make_shared<ContentRead>();
  std::thread reader([state] {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      std::lock_guard lock(state->mutex);
      state->error = QStringLiteral("no connection to the X server");
      state->finished = true;
      state->done.notify_all();
      return;
    }
    {
      std::lock_guard lock(state->mutex);
      state->socket = xcb_get_file_descriptor(c);
    }
    ShareableContent content = ShareableContent::read(c);
    const bool broken = xcb_connection_has_error(c) != 0;
    std::lock_guard lock(state->mutex);
    state->socket = -1;
    xcb_disconnect(c);
    if (broken) state->error = QStringLiteral("the X server connection failed while reading");
    else state->content = std::move(content);
    state->finished = true;
    state->done.notify_all();
  });
  std::unique_lock lock(state->mutex);
  const bool inTime = state->done.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                           [&] { return state->finished; });
  if (!inTime) {
    if (state->socket >= 0) ::shutdown(state->socket, SHUT_RDWR);
    lock.unlock();
    reader.detach();  // ends as soon as its requests fail; it holds its own state
    if (error) *error = QStringLiteral("the X server did not answer within %1 ms").arg(timeoutMs);
    return std::nullopt;
  }
  lock.unlock();
  reader.join();
  if (!state->content && error) *error = state->error;
  return state->content;
}

}  // namespace

std::optional<ShareableContent> ShareableContent::fetchBlocking(int timeoutMs, QString* error) {
  return boundedRead(timeoutMs, error);
}

void ShareableContent::fetch(Completion completion, int timeoutMs) {
  std::thread([completion = std::move(completion), timeoutMs]() mutable {
    QString error;
    std::optional<ShareableContent> content = boundedRead(timeoutMs, &error);
    Scheduler::main().async([completion = std::move(completion), content = std::move(content), error]() mutable {
      completion(std::move(content), error);
    });
  }).detach();
}

X11WindowOwner windowOwnerOf(quint32 windowID) {
  X11WindowOwner owner{std::nullopt, QStringLiteral("Unknown"), 0};
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) || windowID == 0) {
    xcb_disconnect(c);
    return owner;
  }
  const ContentAtoms atoms(c);
  auto pidCookie = xcb_get_property(c, 0, windowID, atoms.pid, XCB_ATOM_CARDINAL, 0, 1);
  auto classCookie = xcb_get_property(c, 0, windowID, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
  auto attributesCookie = xcb_get_window_attributes(c, windowID);
  Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, pidCookie, nullptr));
  Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, classCookie, nullptr));
  Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
  if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
    owner.processID = *static_cast<const qint32*>(xcb_get_property_value(pid.get()));
  if (attributes && owner.processID <= 0) owner.processID = X11ClientPid::ofWindow(c, windowID);
  xcb_disconnect(c);
  if (!attributes) return owner;  // no such window
  const QString windowClass = classPart(propertyBytes(wmClass.get()));
  if (windowClass.isEmpty()) {
    owner.ownerName = QString();
    return owner;
  }
  const std::optional<DesktopEntry> entry = DesktopEntries::forWindowClass(windowClass);
  owner.bundleIdentifier = entry ? entry->id : windowClass;
  owner.ownerName = entry && !entry->name.isEmpty() ? entry->name : windowClass;
  return owner;
}
