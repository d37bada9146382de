#include "platform/capture/capture_stream_exclusions.h"
#include "platform/capture/x11_client_pid.h"
#include "platform/capture/xcb_reply.h"

#include <cstring>

namespace {

using quillora::xcb::Reply;

xcb_atom_t internExclusionAtom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The managed client windows owned by the applications: by process id, or by window class for
// an application whose windows give no process id.
QList<quint32> applicationWindows(XcbCaptureConnection& x, const QList<ShareableApplication>& applications) {
  QList<quint32> owned;
  xcb_connection_t* c = x.connection();
  const xcb_atom_t clientList = internExclusionAtom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t pidAtom = internExclusionAtom(c, "_NET_WM_PID");
  if (clientList == XCB_ATOM_NONE) return owned;
  Reply<xcb_get_property_reply_t> list(
      xcb_get_property_reply(c, xcb_get_property(c, 0, x.root(), clientList, XCB_ATOM_WINDOW, 0, 65536), nullptr));
  if (!list || list->format != 32) return owned;
  const auto* clients = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
  const int count = xcb_get_property_value_length(list.get()) / 4;
  std::vector<xcb_get_property_cookie_t> pidCookies, classCookies;
  for (int i = 0; i < count; ++i) {
    pidCookies.push_back(xcb_get_property(c, 0, clients[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1));
    classCookies.push_back(xcb_get_property(c, 0, clients[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
  }
  std::vector<qint32> processIDs(size_t(count), 0);
  std::vector<Reply<xcb_get_property_reply_t>> classes;
  for (int i = 0; i < count; ++i) {
    Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c, pidCookies[size_t(i)], nullptr));
    classes.emplace_back(xcb_get_property_reply(c, classCookies[size_t(i)], nullptr));
    if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
      processIDs[size_t(i)] = *static_cast<const qint32*>(xcb_get_property_value(pid.get()));
  }
  // The same owners the shareable content names: for windows without _NET_WM_PID, their client's.
  X11ClientPid::fillUnknown(c, std::vector<xcb_window_t>(clients, clients + count), processIDs);
  for (int i = 0; i < count; ++i) {
    const qint32 processID = processIDs[size_t(i)];
    const Reply<xcb_get_property_reply_t>& wmClass = classes[size_t(i)];
    QString windowClass;
    if (wmClass && wmClass->format == 8) {
      const QList<QByteArray> parts =
          QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                     xcb_get_property_value_length(wmClass.get()))
              .split('\0');
      if (parts.size() >= 2) windowClass = QString::fromLocal8Bit(parts.at(1));
    }
    for (const ShareableApplication& application : applications) {
      const bool byProcess = application.processID != 0 && processID == application.processID;
      const bool byClass = application.processID == 0 && processID == 0 && !application.windowClass.isEmpty() &&
                           windowClass == application.windowClass;
      if (byProcess || byClass) {
        owned << clients[i];
        break;
      }
    }
  }
  return owned;
}

}  // namespace

void StreamExclusions::refresh(XcbCaptureConnection& x, const QList<quint32>& windows,
                               const QList<ShareableApplication>& applications) {
  m_tops.clear();
  m_stack.clear();
  QList<quint32> excluded = windows;
  if (!applications.isEmpty()) excluded += applicationWindows(x, applications);
  for (quint32 window : excluded) {
    const xcb_window_t top = x.topLevelOf(window);
    if (top != XCB_WINDOW_NONE && !m_tops.contains(top)) m_tops << top;
  }
  if (!m_tops.isEmpty()) m_stack = x.viewableTopLevels();
}

bool StreamExclusions::meets(const QRect& rect) const {
  for (const auto& window : m_stack)
    if (m_tops.contains(window.window) && window.outer.intersects(rect)) return true;
  return false;
}
