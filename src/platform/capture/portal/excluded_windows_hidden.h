#pragma once

#include <QList>

typedef struct xcb_connection_t xcb_connection_t;

// Our capture-excluded windows (CaptureExclusionRegistry) taken off the screen for as long as the
// object lives, for a capture the desktop takes itself: the portal's picture cannot be painted
// over afterwards the way X11 stills are, so the windows must not be there when it is taken.
// They are unmapped on a connection of our own (any thread) and mapped again afterwards; the
// toolkit sees an unmap and a map and repaints. Only windows that were on screen come back.
class ExcludedWindowsHidden {
 public:
  ExcludedWindowsHidden();
  ~ExcludedWindowsHidden();
  ExcludedWindowsHidden(const ExcludedWindowsHidden&) = delete;
  ExcludedWindowsHidden& operator=(const ExcludedWindowsHidden&) = delete;

  const QList<quint32>& hidden() const { return m_hidden; }

 private:
  xcb_connection_t* m_connection = nullptr;
  QList<quint32> m_hidden;
};
