#pragma once

#include <QRect>
#include <optional>

#include <xcb/damage.h>
#include <xcb/xcb.h>

// The Damage extension's first event once the server has agreed to speak it (it takes no damage
// request before the client said which version it speaks); nothing without the extension.
std::optional<uint8_t> damageEventBase(xcb_connection_t* connection);

// Whether anything was drawn on the screen since it was last read (XDamage on the root, which
// reports what is drawn into every window on it), so that a stream's tick with nothing new can
// hand on the picture before instead of reading and encoding the same pixels again. Drawing is
// reported as the bounding box it grows to; reset() right before a read hands the drawn area
// back, so that anything drawn after that is reported again. Not thread-safe: one per connection.
class ScreenDamageWatch {
 public:
  // Without the extension, available() is false and everything counts as drawn.
  ScreenDamageWatch(xcb_connection_t* connection, xcb_window_t root);
  ~ScreenDamageWatch();
  ScreenDamageWatch(const ScreenDamageWatch&) = delete;
  ScreenDamageWatch& operator=(const ScreenDamageWatch&) = delete;

  bool available() const { return m_available; }
  // Takes a damage event of the root's watch; false for any other event.
  bool handle(const xcb_generic_event_t* event);
  // Whether something was drawn within `area` (root coordinates) since the last reset().
  bool drawnWithin(const QRect& area) const;
  // Forgets what was drawn, here and on the server: call it right before the screen is read.
  void reset();

 private:
  xcb_connection_t* m_connection;
  bool m_available = false;
  uint8_t m_eventBase = 0;
  xcb_damage_damage_t m_damage = XCB_NONE;
  QRect m_drawn;
  bool m_drawnEverywhere = true;  // until the first reset: what the screen held is unknown
};
