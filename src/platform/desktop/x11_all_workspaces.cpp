#include "platform/desktop/x11_all_workspaces.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace X11AllWorkspaces {

void apply(QWindow* window) {
  if (!window) return;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  static xcb_atom_t desktopAtom = XCB_ATOM_NONE;
  if (desktopAtom == XCB_ATOM_NONE) {
    const char* name = "_NET_WM_DESKTOP";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) return;
    desktopAtom = reply->atom;
    std::free(reply);
  }
  const uint32_t all = 0xFFFFFFFFu;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), desktopAtom, XCB_ATOM_CARDINAL, 32, 1,
                      &all);
  xcb_flush(c);
}

}  // namespace X11AllWorkspaces
