#include "platform/capture/beneath_damage_tracker.h"
#include "platform/capture/screen_damage_watch.h"

#include <algorithm>

BeneathDamageTracker::BeneathDamageTracker(xcb_connection_t* connection) : m_connection(connection) {
  const std::optional<uint8_t> eventBase = damageEventBase(m_connection);
  if (!eventBase) return;
  m_eventBase = *eventBase;
  m_available = true;
}

BeneathDamageTracker::~BeneathDamageTracker() {
  if (xcb_connection_has_error(m_connection)) return;
  for (const auto& [window, damage] : m_damages) xcb_damage_destroy(m_connection, damage);
  xcb_flush(m_connection);
}

bool BeneathDamageTracker::handle(const xcb_generic_event_t* event) {
  if (!m_available || (event->response_type & 0x7f) != m_eventBase + XCB_DAMAGE_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
  if (std::none_of(m_damages.begin(), m_damages.end(), [&](const auto& watched) { return watched.second == notify->damage; }))
    return false;  // another watch's, or one let go of since
  // The rectangle is the window's own; the geometry places the window on the root.
  m_drawn += QRect(notify->geometry.x + notify->area.x, notify->geometry.y + notify->area.y, notify->area.width,
                   notify->area.height);
  return true;
}

void BeneathDamageTracker::watch(const std::vector<xcb_window_t>& windows) {
  if (!m_available) return;
  for (auto it = m_damages.begin(); it != m_damages.end();) {
    if (std::find(windows.begin(), windows.end(), it->first) != windows.end()) {
      ++it;
      continue;
    }
    xcb_damage_destroy(m_connection, it->second);
    it = m_damages.erase(it);
  }
  for (xcb_window_t window : windows) {
    if (m_damages.count(window)) continue;
    const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
    xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_DELTA_RECTANGLES);
    m_damages.emplace(window, damage);
    m_drawnEverywhere = true;  // what it held before it was watched is unknown
  }
}

bool BeneathDamageTracker::drawnWithin(const QRegion& area) const {
  return !m_available || m_drawnEverywhere || m_drawn.intersects(area);
}

void BeneathDamageTracker::reset() {
  m_drawn = QRegion();
  m_drawnEverywhere = false;
  // Requests only, no round trip: the server empties its regions before it serves the read
  // that follows on this connection.
  for (const auto& [window, damage] : m_damages) xcb_damage_subtract(m_connection, damage, XCB_NONE, XCB_NONE);
}
