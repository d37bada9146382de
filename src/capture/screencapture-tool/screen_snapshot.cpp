#include "capture/screencapture-tool/screen_snapshot.h"

#include "platform/capture/portal/desktop_screenshot_request.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

int g_endingPipe[2] = {-1, -1};
void onEnding(int number) {
  const char byte = char(number);
  [[maybe_unused]] const ssize_t written = ::write(g_endingPipe[1], &byte, 1);
}

// Ended by a signal while it asks the desktop for its picture (the application quits and ends its
// tools; a terminal closes), the tool withdraws its request, waits a moment for what the desktop
// still writes for it (a desktop goes on with a request it was told to drop) and takes that away,
// puts back the user's files moved out of the desktop's way, and then ends by that signal as before.
class SettledWhenEnded {
 public:
  // Within what the application gives a tool it ends (see ScreenshotManager::endToolsNow).
  static constexpr int kDesktopWriteWaitMs = 2500;

  SettledWhenEnded() {
    if (::pipe2(g_endingPipe, O_CLOEXEC) != 0) return;
    m_watch = std::thread([] {
      char number = 0;
      ssize_t got = 0;
      while ((got = ::read(g_endingPipe[0], &number, 1)) < 0 && errno == EINTR) {
      }
      if (got != 1) return;
      PortalRequest::withdrawAll();
      const QDeadlineTimer deadline(kDesktopWriteWaitMs);
      while (DesktopScreenshotRequest::openCount() > 0 && !deadline.hasExpired()) QThread::msleep(20);
      DesktopScreenshotRequest::settleForExit();
      ::signal(number, SIG_DFL);
      ::raise(number);
    });
    struct sigaction action {};
    action.sa_handler = onEnding;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &action, &m_before[i]);
  }
  ~SettledWhenEnded() {
    if (!m_watch.joinable()) return;
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &m_before[i], nullptr);
    ::close(g_endingPipe[1]);
    m_watch.join();
    ::close(g_endingPipe[0]);
  }
  SettledWhenEnded(const SettledWhenEnded&) = delete;
  SettledWhenEnded& operator=(const SettledWhenEnded&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};
  struct sigaction m_before[3] {};
  std::thread m_watch;
};

}  // namespace

std::optional<ScreenSnapshot> ScreenSnapshot::grab(StillFailure* failure) {
  // The desktop's picture is asked for off this (the interface) thread, which waits: the tool
  // shows nothing until it has it.
  std::optional<StillPicture> desktop;
  {
    const SettledWhenEnded settled;
    std::thread reader([&desktop] {
      StillSource& source = StillSource::forSession();
      desktop = source.desktop(source.answerTimeoutMs());
    });
    reader.join();
  }
  // The tool asks the desktop for nothing more: what a request unanswered in time may still get
  // from the desktop is the application's to take (by the request's record), and nothing of the
  // user's stays aside while it waits.
  DesktopScreenshotRequest::settleForExit();
  if (desktop) {
    if (!desktop->ok()) {
      if (failure) *failure = desktop->failure.value_or(StillFailure{});
      return std::nullopt;
    }
    ScreenSnapshot snapshot;
    snapshot.m_image = desktop->image.convertToFormat(QImage::Format_RGB32);
    snapshot.m_bounds = QRect(QPoint(0, 0), snapshot.m_image.size());
    return snapshot;
  }

  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return std::nullopt;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (!screen) return std::nullopt;
  if (screen->root_depth != 24 && screen->root_depth != 32) return std::nullopt;
  int bitsPerPixel = 0;
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
    if (it.data->depth == screen->root_depth) bitsPerPixel = it.data->bits_per_pixel;
  if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;

  const int width = screen->width_in_pixels;
  const int height = screen->height_in_pixels;
  xcb_get_image_cookie_t cookie =
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, uint16_t(width), uint16_t(height), ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
  if (!reply) return std::nullopt;
  const int length = xcb_get_image_data_length(reply);
  if (length < width * height * 4) {
    std::free(reply);
    return std::nullopt;
  }
  // Little-endian 32-bit pixels are B, G, R, X in memory: QImage's RGB32 layout. The copy frees
  // the reply and forces the unused byte to opaque.
  QImage wrapped(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32);
  ScreenSnapshot snapshot;
  snapshot.m_image = wrapped.convertToFormat(QImage::Format_RGB32).copy();
  std::free(reply);
  snapshot.m_bounds = QRect(0, 0, width, height);
  return snapshot;
}

QImage ScreenSnapshot::crop(const QRect& area) const {
  const QRect clipped = area.intersected(m_bounds);
  if (clipped.isEmpty()) return {};
  const QPoint origin = clipped.topLeft() - m_bounds.topLeft();
  // A view of the snapshot's own pixels: no copy of what may be a whole 4K desktop.
  return QImage(m_image.constScanLine(origin.y()) + size_t(origin.x()) * 4, clipped.width(), clipped.height(),
                m_image.bytesPerLine(), m_image.format());
}
