#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

// The managed top-level windows as the user sees them, read once from the X server: EWMH's
// stacking list (top-most first), each with its frame rectangle in root coordinates (the window
// manager's decorations included).
struct LocatedWindow {
  quint32 id = 0;
  QRect frame;
  QString title;
  qint32 pid = 0;       // _NET_WM_PID, else the X-Resource client's; 0 when unknown
  QString wmClass;      // the class part of WM_CLASS (what the application calls itself)
};

namespace X11WindowLocator {

std::vector<LocatedWindow> visibleWindows();
// The top-most window whose frame holds the point.
std::optional<LocatedWindow> windowAt(const std::vector<LocatedWindow>& windows, const QPoint& point);
// One window by id, when it is viewable.
std::optional<LocatedWindow> window(quint32 id);

}  // namespace X11WindowLocator
