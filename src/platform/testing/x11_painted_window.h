#pragma once

#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

// A window of one colour on a connection of its own, placed without the window manager, that a
// test paints and moves the pointer over at moments it knows: each call returns once the server
// has done it (CLOCK_MONOTONIC nanoseconds, the clock frames are stamped with).
class X11PaintedWindow {
 public:
  X11PaintedWindow(const QRect& place, uint32_t rgb) : m_connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_connection)) return;
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = {rgb, 1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, int16_t(place.x()), int16_t(place.y()),
                      uint16_t(place.width()), uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      m_screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, m_window);
    done();
  }
  ~X11PaintedWindow() { xcb_disconnect(m_connection); }
  X11PaintedWindow(const X11PaintedWindow&) = delete;
  X11PaintedWindow& operator=(const X11PaintedWindow&) = delete;

  bool isShown() const { return m_screen && !xcb_connection_has_error(m_connection); }
  xcb_window_t id() const { return m_window; }

  int64_t paint(uint32_t rgb) {
    xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &rgb);
    xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
    return done();
  }
  // Moves the pointer to `at` in root coordinates.
  int64_t movePointer(const QPoint& at) {
    xcb_warp_pointer(m_connection, XCB_NONE, m_screen->root, 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    return done();
  }

 private:
  int64_t done() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }

  xcb_connection_t* m_connection;
  xcb_screen_t* m_screen = nullptr;
  xcb_window_t m_window = XCB_WINDOW_NONE;
};
