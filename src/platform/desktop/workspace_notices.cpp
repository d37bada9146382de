#include "platform/desktop/workspace_notices.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

struct WorkspaceReplyFree {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using WorkspaceReply = std::unique_ptr<T, WorkspaceReplyFree>;

xcb_atom_t workspaceAtom(xcb_connection_t* c, const char* name) {
  WorkspaceReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<quint32> workspaceCardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                        xcb_atom_t type) {
  WorkspaceReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr));
  if (!reply || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
  quint32 value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), 4);
  return value;
}

}  // namespace

NotificationCenter& WorkspaceNotices::center() {
  static NotificationCenter workspace;
  return workspace;
}

void WorkspaceNotices::start() {
  static WorkspaceNotices* notices = nullptr;
  if (notices || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  notices = new WorkspaceNotices(center(), NotificationCenter::defaultCenter(), QCoreApplication::instance());
  if (QGuiApplication::platformName() == QLatin1String("xcb")) notices->startX11();
}

WorkspaceNotices::WorkspaceNotices(NotificationCenter& workspace, NotificationCenter& defaults, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_defaults(defaults) {
  watchApplicationAndScreens();
}

WorkspaceNotices::~WorkspaceNotices() {
  if (m_thread.joinable()) {
    m_stop = true;
    const quint64 one = 1;
    if (::write(m_wakeFd, &one, sizeof one) < 0) {
      // The thread also wakes on its next X event; nothing else to do.
    }
    m_thread.join();
  }
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void WorkspaceNotices::watchApplicationAndScreens() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    m_defaults.post(state == Qt::ApplicationActive ? kApplicationDidBecomeActive : kApplicationDidResignActive);
  });
  const auto screensChanged = [this] { m_defaults.post(kScreenParametersDidChange); };
  const auto watchScreen = [this, screensChanged](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, screensChanged);
  };
  for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
  connect(app, &QGuiApplication::screenAdded, this, [screensChanged, watchScreen](QScreen* screen) {
    watchScreen(screen);
    screensChanged();
  });
  connect(app, &QGuiApplication::screenRemoved, this, screensChanged);
}

bool WorkspaceNotices::startX11() {
  if (m_thread.joinable()) return true;
  m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wakeFd < 0) return false;
  m_thread = std::thread([this] { run(m_wakeFd); });
  return true;
}

// The watcher's own connection and thread: every property read is a round trip, kept off the
// interface thread; the notices go back to the main thread.
void WorkspaceNotices::run(int wakeFd) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    qlog(QStringLiteral("⚠️ WorkspaceNotices: no X display; application activations are not watched"));
    return;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t activeWindow = workspaceAtom(c, "_NET_ACTIVE_WINDOW");
  const xcb_atom_t currentDesktop = workspaceAtom(c, "_NET_CURRENT_DESKTOP");
  const xcb_atom_t wmPid = workspaceAtom(c, "_NET_WM_PID");
  const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);

  std::optional<quint32> lastActive = workspaceCardinal(c, root, activeWindow, XCB_ATOM_WINDOW);
  // 0: no known process.
  quint32 lastPid = lastActive ? workspaceCardinal(c, *lastActive, wmPid, XCB_ATOM_CARDINAL).value_or(0) : 0;
  std::optional<quint32> lastDesktop = workspaceCardinal(c, root, currentDesktop, XCB_ATOM_CARDINAL);
  NotificationCenter* workspace = &m_workspace;
  while (!m_stop) {
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (m_stop || xcb_connection_has_error(c)) break;
    bool activeChanged = false;
    bool desktopChanged = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == root && notify->atom == activeWindow) activeChanged = true;
        if (notify->window == root && notify->atom == currentDesktop) desktopChanged = true;
      }
      std::free(event);
    }
    if (activeChanged) {
      const std::optional<quint32> active = workspaceCardinal(c, root, activeWindow, XCB_ATOM_WINDOW);
      if (active && *active != 0 && active != lastActive) {
        // Another window of the same application is no change of application.
        const std::optional<quint32> pid = workspaceCardinal(c, *active, wmPid, XCB_ATOM_CARDINAL);
        if (!pid || *pid != lastPid) {
          QVariantMap info{{QStringLiteral("windowID"), *active}};
          if (pid) info.insert(QStringLiteral("pid"), int(*pid));
          Scheduler::main().async([workspace, info] { workspace->post(kDidActivateApplication, {}, info); });
        }
        lastPid = pid.value_or(0);
      }
      lastActive = active;
    }
    if (desktopChanged) {
      const std::optional<quint32> desktop = workspaceCardinal(c, root, currentDesktop, XCB_ATOM_CARDINAL);
      if (desktop != lastDesktop)
        Scheduler::main().async([workspace] { workspace->post(kActiveSpaceDidChange); });
      lastDesktop = desktop;
    }
  }
  xcb_disconnect(c);
}
