#pragma once

#include <QRegion>
#include <unordered_map>
#include <vector>

#include <xcb/damage.h>
#include <xcb/xcb.h>

// Whether the windows beneath our excluded windows were drawn into since they were last read
// (XDamage), so that a stream can keep what it read the frame before instead of reading again.
// The server reports each newly drawn rectangle once; reset() hands the drawn area back before a
// read, so that anything drawn after it is reported again. Not thread-safe: one per connection.
class BeneathDamageTracker {
 public:
  // Without the extension, available() is false and everything counts as drawn.
  explicit BeneathDamageTracker(xcb_connection_t* connection);
  ~BeneathDamageTracker();
  BeneathDamageTracker(const BeneathDamageTracker&) = delete;
  BeneathDamageTracker& operator=(const BeneathDamageTracker&) = delete;

  bool available() const { return m_available; }
  // Takes a damage event of a watched window; false for any other event.
  bool handle(const xcb_generic_event_t* event);
  // Watches exactly these windows from now on; a newly watched one counts as drawn all over.
  void watch(const std::vector<xcb_window_t>& windows);
  // Whether something was drawn into a watched window within `area` (root coordinates) since the
  // last reset().
  bool drawnWithin(const QRegion& area) const;
  // Forgets what was drawn, here and on the server: call it right before the windows are read.
  void reset();

 private:
  xcb_connection_t* m_connection;
  bool m_available = false;
  uint8_t m_eventBase = 0;
  std::unordered_map<xcb_window_t, xcb_damage_damage_t> m_damages;
  QRegion m_drawn;
  bool m_drawnEverywhere = true;
};
