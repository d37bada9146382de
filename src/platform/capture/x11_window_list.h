#pragma once

#include "platform/desktop/running_applications.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

// The window server's list of windows, read from the X server over a connection of the reading
// thread's own (never the interface thread's), so a slow server stalls no drawing.
//
// Managed windows come from _NET_CLIENT_LIST_STACKING, minimised ones included; top-level windows
// the window manager does not manage (override-redirect, at least 50 × 50, mapped) follow at
// layer 25. Layers as the capture rules know them: a desktop window −1, a window kept above 3, a
// dock 20, a notification 101, anything else 0.
struct WindowServerWindow {
  quint32 id = 0;
  QRect frame;            // the client area in root coordinates (y down), without decorations
  QString title;          // _NET_WM_NAME, else WM_NAME
  qint32 pid = 0;         // _NET_WM_PID, else the X-Resource client's; 0 when unknown
  QString windowClass;    // the class part of WM_CLASS
  std::optional<double> alpha;  // _NET_WM_WINDOW_OPACITY / 0xffffffff, when set
  int layer = 0;
  bool managed = true;
  bool onScreen = true;   // mapped and not minimised
  bool skipsTaskbar = false;
  // The owner as RunningApplications names it.
  std::optional<QString> ownerBundleIdentifier;
  QString ownerName;
  QString ownerIconName;
};

struct WindowServerSnapshot {
  QList<WindowServerWindow> windows;  // top-most first
  QList<RunningApplication> applications;

  const RunningApplication* application(qint32 pid) const;
  const WindowServerWindow* window(quint32 id) const;
  // The windows on screen (the counterpart of the on-screen window list), top-most first.
  QList<WindowServerWindow> onScreenWindows() const;
};

namespace X11WindowList {

// A fresh read. Empty without an X server.
WindowServerSnapshot read();
// A read shared by the callers of the last `maxAgeMs` milliseconds, so that rules applied per
// window do not read the server once per window.
std::shared_ptr<const WindowServerSnapshot> recent(int maxAgeMs = 250);
// Forgets the shared read (after our own windows changed, and in tests).
void invalidateRecent();
// The window's _NET_WM_ICON closest to `size` pixels, scaled to fit; null when it has none.
QImage windowIcon(quint32 id, int size);

}  // namespace X11WindowList
