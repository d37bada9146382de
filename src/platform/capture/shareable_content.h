#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

typedef struct xcb_connection_t xcb_connection_t;
class DesktopShareStream;

// A display that can be captured: a RandR monitor, in X root pixels.
struct ShareableDisplay {
  quint32 displayID = 0;
  QString name;
  QRect frame;
  bool primary = false;
  // Where only the desktop can read its pixels (a Wayland session): its stream of this display,
  // once the desktop shared it (capture_share.h); a capture stream of the display reads it.
  std::shared_ptr<DesktopShareStream> sharedStream;
  int width() const { return frame.width(); }
  int height() const { return frame.height(); }
};

// A running application as captures see it: the owner of some managed windows. Its identifier is
// its desktop-file id, else the class part of its windows' WM_CLASS.
struct ShareableApplication {
  qint32 processID = 0;  // 0 when its windows do not say (_NET_WM_PID missing)
  QString bundleIdentifier;
  QString applicationName;
  QString windowClass;   // the WM_CLASS class its windows carry
};

// A capturable window as the capture layer lists it (the counterpart of a shareable window).
struct ShareableWindow {
  // What the window is to the desktop (_NET_WM_WINDOW_TYPE): panels and docks, the desktop
  // (wallpaper) window, notification bubbles, everything else.
  enum class Kind { normal, dock, desktop, notification };
  struct Owner {
    qint32 processID = 0;
    QString applicationName;
    std::optional<QString> bundleIdentifier;
  };
  quint32 windowID = 0;
  QRectF frame;  // root pixels, the window manager's decorations included
  std::optional<QString> title;
  bool isOnScreen = false;
  std::optional<Owner> owningApplication;
  Kind kind = Kind::normal;
  QString windowClass;
  // A window the desktop picked in its own chooser and shares (capture_share.h): its stream.
  std::shared_ptr<DesktopShareStream> sharedStream;
};

// What a capture can show right now: the displays, the managed windows (top-most first, after
// this process's own unmanaged windows on screen) and the applications that own them.
struct ShareableContent {
  QList<ShareableDisplay> displays;
  QList<ShareableWindow> windows;
  QList<ShareableApplication> applications;

  // Read on the calling thread over the given connection (its first screen). Not on the
  // interface thread: every property is a round trip.
  static ShareableContent read(xcb_connection_t* connection);

  // Read on a worker thread with its own X connection. The completion runs exactly once, on the
  // main thread: with the content, or with none and the reason (no X server, or no answer
  // within `timeoutMs`; a late answer is dropped).
  using Completion = std::function<void(std::optional<ShareableContent> content, QString error)>;
  static void fetch(Completion completion, int timeoutMs = kDefaultTimeoutMs);
  // The same, waiting on the calling thread at most `timeoutMs`. Never on the interface thread.
  static std::optional<ShareableContent> fetchBlocking(int timeoutMs = kDefaultTimeoutMs, QString* error = nullptr);

  static constexpr int kDefaultTimeoutMs = 3000;

  const ShareableDisplay* display(quint32 displayID) const;
  const ShareableWindow* window(quint32 windowID) const;
};

// The owner of one window by id: its application's identifier (none when the window is unknown
// or says nothing of its owner) and the owner's name ("Unknown" when there is no such window).
// Opens a short connection of its own; never on the interface thread.
struct X11WindowOwner {
  std::optional<QString> bundleIdentifier;
  QString ownerName;
  qint32 processID = 0;
};
X11WindowOwner windowOwnerOf(quint32 windowID);
