#include "tools/floating_toolkit/views/floating_panel.h"

#include "platform/desktop/x11_application_connection.h"
#include "ui/windows/views/all_workspaces_keeper.h"

#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace floating_panel_detail {

std::vector<xcb_atom_t> panelStatesOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t stateAtom) {
  std::vector<xcb_atom_t> states;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    states.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return states;
}

}  // namespace floating_panel_detail

using namespace floating_panel_detail;

FloatingPanel::FloatingPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FloatingToolkitPanel"));
  setWindowTitle(QStringLiteral("Quillora Toolkit"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_X11DoNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
  setMinimumSize(52, 44);
  setMaximumSize(10000, 10000);
  winId();
  keepOnAllWorkspaces(this);
  // The window's own filter runs after the application's (which applies the taskbar choice to
  // every window): the panel stays out of the taskbar whatever that choice.
  if (QWindow* window = windowHandle()) window->installEventFilter(this);
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched == windowHandle()) writeWindowStates();
  return QWidget::eventFilter(watched, event);
}

// Written on the unmapped window; Qt adds its own (above) to what it finds there.
void FloatingPanel::writeWindowStates() {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c) return;
  const xcb_atom_t stateAtom = X11ApplicationConnection::atom(c, "_NET_WM_STATE");
  if (stateAtom == XCB_NONE) return;
  const auto id = xcb_window_t(winId());
  std::vector<xcb_atom_t> states = panelStatesOf(c, id, stateAtom);
  for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_SKIP_PAGER"}) {
    const xcb_atom_t atom = X11ApplicationConnection::atom(c, name);
    if (atom != XCB_NONE && std::find(states.begin(), states.end(), atom) == states.end()) states.push_back(atom);
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.data());
  xcb_flush(c);
}

bool FloatingPanel::hasWindowState(QWidget* window, const char* stateName) {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c || !window) return false;
  const xcb_atom_t stateAtom = X11ApplicationConnection::atom(c, "_NET_WM_STATE");
  const xcb_atom_t wanted = X11ApplicationConnection::atom(c, stateName);
  const std::vector<xcb_atom_t> states = panelStatesOf(c, xcb_window_t(window->winId()), stateAtom);
  return wanted != XCB_NONE && std::find(states.begin(), states.end(), wanted) != states.end();
}
