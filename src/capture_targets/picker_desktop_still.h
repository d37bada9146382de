#pragma once

#include "platform/capture/randr_monitors.h"
#include "platform/capture/still_source.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

namespace PortalRequest {
class Withdrawal;
}

// The one picture of the whole desktop a picker's thumbnails are cut from, where only the desktop
// can read its own pixels (a Wayland session, through its screenshot portal). Each request may
// cost the user a question (GNOME asks once whether screenshots are allowed), so a picker asks
// once per opening, before it shows (so that it is not in its own pictures), and every thumbnail
// of that opening is cut from the same answer; a refusal is kept, never asked again within the
// opening, while a request that failed otherwise (no answer in time) may be asked once more.
//
// Thread-safe: taken on a thread of its own, waited for on worker threads.
class PickerDesktopStill {
 public:
  // Blocks up to the bound, or until the withdrawal given is withdrawn; the desktop in X root
  // pixels, as StillSource::desktop gives it.
  using Taker = std::function<std::optional<StillPicture>(int timeoutMs, const std::shared_ptr<const PortalRequest::Withdrawal>&)>;

  // Whether this session's pickers are cut from a desktop still instead of reading the X server.
  static bool isWanted();

  // The displays as the desktop lays them out now; blocks briefly.
  using Layout = std::function<std::vector<RandrMonitor>()>;

  // none: the session's still source, and the X server's monitors
  explicit PickerDesktopStill(Taker taker = {}, Layout layout = {});
  ~PickerDesktopStill();
  PickerDesktopStill(const PickerDesktopStill&) = delete;
  PickerDesktopStill& operator=(const PickerDesktopStill&) = delete;

  // Asks the desktop now, unless it was asked already. Any thread.
  void start();
  // `done` once the answer is in, on the main thread (at once, queued, when it is in already).
  void whenTaken(std::function<void()> done);
  bool isTaken() const;
  // The answer, waiting for it up to `timeoutMs` (starting it if needed). Worker threads only.
  StillPicture wait(int timeoutMs);
  // The displays as they were laid out when the answer came: a display added, removed or moved
  // while the picker is open is cut by where it was in the picture, or not at all. Empty until
  // then.
  std::vector<RandrMonitor> layout() const;
  // How many times the desktop was asked.
  int requests() const;
  // The picker now shows over `area` (root pixels): at its showing, and again each time it moves
  // or is resized. An answer that comes after this may show the picker itself (the user allowed
  // it in a dialog beside the picker, or Refresh asked again), so every area the picker took
  // while the desktop was being asked is greyed in it. Main thread.
  void pickerShown(const QRect& area);
  // Asks the desktop again when its answer is in and was neither a picture nor a refusal (the
  // user's "no" stands for the opening); whether it asked. Any thread.
  bool askAgain();
  // The picker closed: a picture still to come is wanted by nobody, so its wait ends now (no
  // question to the user for it, no picture taken once another dialog goes), and it is never asked
  // for again. Any thread.
  void withdraw();
  bool isWithdrawn() const;
  // Why the answer holds no picture, in words for the picker's cards; none while it is pending or
  // when it has one.
  std::optional<QString> failureNotice() const;

  // The part of `desktop` (root pixels from the origin) inside `rect`, scaled to fit `maxPixels`;
  // null when none of it is in the picture.
  static QImage cut(const QImage& desktop, const QRect& rect, int maxPixels);

 private:
  struct State;
  std::shared_ptr<State> m_state;
};
