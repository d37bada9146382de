#include "platform/capture/screen_damage_watch.h"
#include "platform/capture/xcb_reply.h"

std::optional<uint8_t> damageEventBase(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_damage_id);
  if (!extension || !extension->present) return std::nullopt;
  quillora::xcb::Reply<xcb_damage_query_version_reply_t> version(
      xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1), nullptr));
  if (!version) return std::nullopt;
  return extension->first_event;
}

ScreenDamageWatch::ScreenDamageWatch(xcb_connection_t* connection, xcb_window_t root) : m_connection(connection) {
  const std::optional<uint8_t> eventBase = damageEventBase(m_connection);
  if (!eventBase) return;
  m_eventBase = *eventBase;
  m_damage = xcb_generate_id(m_connection);
  // One event each time the drawn area's bounding box grows: a moving screen sends a few per
  // read, a still one none.
  const xcb_void_cookie_t created =
      xcb_damage_create_checked(m_connection, m_damage, root, XCB_DAMAGE_REPORT_LEVEL_BOUNDING_BOX);
  quillora::xcb::Reply<xcb_generic_error_t> error(xcb_request_check(m_connection, created));
  m_available = !error;
  if (!m_available) m_damage = XCB_NONE;
}

ScreenDamageWatch::~ScreenDamageWatch() {
  if (m_damage == XCB_NONE || xcb_connection_has_error(m_connection)) return;
  xcb_damage_destroy(m_connection, m_damage);
  xcb_flush(m_connection);
}

bool ScreenDamageWatch::handle(const xcb_generic_event_t* event) {
  if (!m_available || (event->response_type & 0x7f) != m_eventBase + XCB_DAMAGE_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
  if (notify->damage != m_damage) return false;
  m_drawn |= QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
  return true;
}

bool ScreenDamageWatch::drawnWithin(const QRect& area) const {
  return !m_available || m_drawnEverywhere || m_drawn.intersects(area);
}

void ScreenDamageWatch::reset() {
  m_drawn = QRect();
  m_drawnEverywhere = false;
  // A request only, no round trip: the server empties the region before it serves the read
  // that follows on this connection.
  if (m_available) xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
}
