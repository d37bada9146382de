#include "platform/desktop/x11_primary_selection.h"

#include "platform/desktop/x11_application_connection.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace x11_primary_selection_detail {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t selectionAtom(xcb_connection_t* c, const char* name) {
  XcbReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_NONE);
}

// Waits for the owner's answer to one conversion request; false when time runs out first.
bool awaitSelectionNotify(xcb_connection_t* c, const QElapsedTimer& clock, int timeoutMs,
                          xcb_selection_notify_event_t* answer) {
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      const bool notify = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
      if (notify) *answer = *reinterpret_cast<xcb_selection_notify_event_t*>(event);
      std::free(event);
      if (notify) return true;
    }
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0 || xcb_connection_has_error(c)) return false;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&fd, 1, int(left));
  }
}

}  // namespace x11_primary_selection_detail

using namespace x11_primary_selection_detail;

namespace X11PrimarySelection {

std::optional<QString> read(int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return std::nullopt;
  }
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(c, xcb_disconnect);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) return std::nullopt;
  XcbReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, XCB_ATOM_PRIMARY), nullptr));
  if (!owner || owner->owner == XCB_NONE) return std::nullopt;

  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t property = selectionAtom(c, "QUILLORA_SELECTION");
  // UTF-8 first; a Latin-1 STRING from owners that offer nothing else.
  for (const xcb_atom_t target : {selectionAtom(c, "UTF8_STRING"), xcb_atom_t(XCB_ATOM_STRING)}) {
    if (target == XCB_NONE || property == XCB_NONE) continue;
    xcb_convert_selection(c, window, XCB_ATOM_PRIMARY, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_selection_notify_event_t answer{};
    if (!awaitSelectionNotify(c, clock, timeoutMs, &answer)) return std::nullopt;
    if (answer.property == XCB_NONE) continue;
    XcbReply<xcb_get_property_reply_t> value(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4 * 1024 * 1024), nullptr));
    // An incremental transfer (a selection of several hundred kilobytes) is not taken.
    if (!value || value->format != 8 || (value->type != target && value->type != XCB_ATOM_STRING)) continue;
    const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(value.get())),
                           xcb_get_property_value_length(value.get()));
    return value->type == XCB_ATOM_STRING && target == XCB_ATOM_STRING ? QString::fromLatin1(bytes)
                                                                        : QString::fromUtf8(bytes);
  }
  return std::nullopt;
}

}  // namespace X11PrimarySelection

namespace X11Bell {

void ring() {
  xcb_connection_t* c = X11ApplicationConnection::connection();
  if (!c) return;
  xcb_bell(c, 0);
  xcb_flush(c);
}

}  // namespace X11Bell
