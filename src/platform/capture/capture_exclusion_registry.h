#pragma once

#include <QList>
#include <QMutex>
#include <functional>

// The application's own windows that must never appear in a capture (the floating toolkit, the
// magnifier, the region kill switch, ...). A window registers its X window id when it is shown
// and unregisters it when hidden or destroyed. Thread-safe.
//
// How captures honour it (one method, used by every still and frame grab of platform/capture):
// the excluded windows stay on screen and are painted over in the captured image with what lies
// beneath them, composited from the other top-level windows' Composite pixmaps in stacking order
// over the root background. Nothing is hidden or moved, so the user sees no flicker. For the
// pixmaps to hold what an excluded window covers, the capture connection redirects the root's
// children (automatic redirection: the server keeps drawing the screen itself) as soon as the
// first window registers, and keeps that for its lifetime.
//
// Each entry says what the window is, so that FloatingToolkitSCKExclusion can report the
// windows it expected to find but did not (a toolkit panel missing from the window list means a
// capture may show it).
enum class CaptureExclusionKind { panel, speech, magnifier, killSwitch, other };

struct CaptureExclusionEntry {
  quint32 windowId = 0;
  CaptureExclusionKind kind = CaptureExclusionKind::other;
  bool operator==(const CaptureExclusionEntry&) const = default;
};

class CaptureExclusionRegistry {
 public:
  static CaptureExclusionRegistry& shared();

  // Registering a window again keeps its one entry (with the kind given last).
  void registerWindow(quint32 windowId, CaptureExclusionKind kind = CaptureExclusionKind::other);
  void unregisterWindow(quint32 windowId);
  QList<quint32> windows() const;
  // A snapshot in registration order, for capture threads.
  QList<CaptureExclusionEntry> entries() const;
  bool isEmpty() const;

  // Called (on the registering thread) after each change; the capture worker uses it to prepare
  // redirection before the first grab that needs it. Returns a token for removeObserver.
  int addObserver(std::function<void()> observer);
  void removeObserver(int token);

 private:
  void notify();

  mutable QMutex m_lock;
  QList<CaptureExclusionEntry> m_entries;
  QList<std::pair<int, std::function<void()>>> m_observers;
  int m_nextToken = 1;
};
