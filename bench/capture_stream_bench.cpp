// The display capture stream under load, for bench/capture-stream.
//
//   quillora_bench_capture_stream [--seconds 30] [--fps 60]      streams the display at the origin
//   quillora_bench_capture_stream --pattern SECONDS [RATE [PER_COUNT [LOG [still]]]]
//                                    shows a pattern moving RATE (60) times a second with a counter
//                                    that steps every PER_COUNT (4) of its pictures, each value's time on
//                                    screen written to LOG; SIGUSR1 makes it print "held N" (see runPattern)
//
// The stream's frames go to a serial queue that only counts them (as a sink that writes would
// first look at them), so what is measured is the capture itself. Prints one line:
//   delivered N late N exhausted N
#include "platform/capture/capture_stream.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

volatile std::sig_atomic_t g_heldAsked = 0;

void askHeld(int) { g_heldAsked = 1; }
// SIGUSR2 takes the pattern off the screen and puts it back: over everything, it would hide a
// desktop's own dialogs (GNOME's screen-share chooser) from whoever has to answer them.
volatile std::sig_atomic_t g_toggleAsked = 0;
void askToggle(int) { g_toggleAsked = 1; }

int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A full-screen window the server repaints `rate` times a second: moving bars, drawn by the X
// server (so the pattern costs this process almost nothing). Paced by absolute deadlines, so
// that it really changes `rate` times a second, and drawn under a server grab, so that a
// capture never sees half a picture (which would count as one more distinct frame).
// The benches play it at twice their capture rate, so a picture left on screen for longer than
// two of its frames (this process or the server starved of the processor) can be read twice by
// a capture that missed nothing; those holds are counted, and SIGUSR1 prints "held N" (so far),
// which tells a repeated frame the pattern caused from one the recorder did.
//
// A counter stands in the top-left corner, on top of the bars: COUNTER_BITS blocks of 48x48 pixels
// along the top edge, white for a one, most significant first, so that it survives the encoder
// and can be read back from a downscaled decode. It steps every `perCount` pictures: at twice the
// capture rate and 4 pictures a step, each value stays for two capture ticks, so that a recorder
// that keeps every tick keeps every value. How long each value really stayed (a starved pattern
// catches up in a burst) goes to `log` as "VALUE NANOSECONDS SINCE" once the next one is up, SINCE
// being when it went up on CLOCK_MONOTONIC: a bench charges a recorder only the values shown while
// it was recording.
constexpr int COUNTER_BITS = 20;
constexpr int COUNTER_BLOCK = 48;

//
// `still`: a still screen with a clock. The bars are drawn once; from then on only the counter
// strip is drawn, and only when its value steps (at rate 1 and perCount 1, once a second).
int runPattern(int seconds, int rate, int perCount, const char* logPath, bool still) {
  struct sigaction asked {};
  asked.sa_handler = askHeld;
  sigemptyset(&asked.sa_mask);
  sigaction(SIGUSR1, &asked, nullptr);
  struct sigaction toggle {};
  toggle.sa_handler = askToggle;
  sigemptyset(&toggle.sa_mask);
  sigaction(SIGUSR2, &toggle, nullptr);
  bool mapped = true;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {screen->black_pixel, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1920, 1080, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  xcb_map_window(c, window);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, 0, nullptr);
  const int64_t interval = 1'000'000'000 / std::clamp(rate, 1, 1000);
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  const int64_t end = int64_t(at.tv_sec) * 1'000'000'000 + at.tv_nsec + int64_t(seconds) * 1'000'000'000;
  int64_t shownNs = 0;
  long long held = 0;
  perCount = std::max(perCount, 1);
  FILE* log = logPath ? std::fopen(logPath, "w") : nullptr;
  int64_t counterSince = 0;
  for (int64_t frame = 0, next = end - int64_t(seconds) * 1'000'000'000; next < end; ++frame) {
    xcb_grab_server(c);
    const uint32_t black[] = {screen->black_pixel};
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, black);
    xcb_rectangle_t all{0, 0, 1920, 1080};
    if (!still || frame == 0) xcb_poly_fill_rectangle(c, window, gc, 1, &all);
    for (int bar = 0; bar < 8 && (!still || frame == 0); ++bar) {
      const uint32_t colour[] = {uint32_t(0x204060 + bar * 0x181010 + frame * 0x010203) & 0xffffff};
      xcb_change_gc(c, gc, XCB_GC_FOREGROUND, colour);
      xcb_rectangle_t r{int16_t((frame * 12 + bar * 240) % 1920), int16_t(bar * 135), 200, 120};
      xcb_poly_fill_rectangle(c, window, gc, 1, &r);
    }
    const int64_t counter = (frame / perCount) & ((1 << COUNTER_BITS) - 1);
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, black);
    xcb_rectangle_t strip{0, 0, COUNTER_BITS * COUNTER_BLOCK, COUNTER_BLOCK};
    const bool draw = !still || frame % perCount == 0;
    if (draw) xcb_poly_fill_rectangle(c, window, gc, 1, &strip);
    const uint32_t white[] = {screen->white_pixel};
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, white);
    for (int bit = 0; bit < COUNTER_BITS && draw; ++bit) {
      if (!((counter >> (COUNTER_BITS - 1 - bit)) & 1)) continue;
      xcb_rectangle_t block{int16_t(bit * COUNTER_BLOCK), 0, COUNTER_BLOCK, COUNTER_BLOCK};
      xcb_poly_fill_rectangle(c, window, gc, 1, &block);
    }
    xcb_ungrab_server(c);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The round trip's answer means the server has drawn it.
    const int64_t now = monotonicNs();
    if (shownNs && now - shownNs > 2 * interval) ++held;
    shownNs = now;
    if (frame % perCount == 0) {
      if (log && frame) std::fprintf(log, "%lld %lld %lld\n", static_cast<long long>(counter ? counter - 1 : (1 << COUNTER_BITS) - 1),
                                     static_cast<long long>(now - counterSince), static_cast<long long>(counterSince));
      counterSince = now;
    }
    if (g_toggleAsked) {
      g_toggleAsked = 0;
      mapped = !mapped;
      if (mapped) xcb_map_window(c, window);
      else xcb_unmap_window(c, window);
      xcb_flush(c);
    }
    if (g_heldAsked) {
      g_heldAsked = 0;
      if (log) std::fflush(log);
      std::printf("held %lld\n", held);
      std::fflush(stdout);
    }
    next += interval;
    at.tv_sec = time_t(next / 1'000'000'000);
    at.tv_nsec = long(next % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
  }
  if (log) std::fclose(log);
  xcb_disconnect(c);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Log::setStderrEnabled(false);
  int seconds = 30, fps = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--pattern"))
      return runPattern(std::atoi(argv[i + 1]), i + 2 < argc ? std::atoi(argv[i + 2]) : 60,
                        i + 3 < argc ? std::atoi(argv[i + 3]) : 4, i + 4 < argc ? argv[i + 4] : nullptr,
                        i + 5 < argc && !std::strcmp(argv[i + 5], "still"));
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--fps")) fps = std::atoi(argv[i + 1]);
  }
  const auto content = ShareableContent::fetchBlocking();
  if (!content) {
    std::fprintf(stderr, "capture-stream: no X server\n");
    return 1;
  }
  ShareableDisplay origin;
  for (const ShareableDisplay& display : content->displays)
    if (display.frame.topLeft() == QPoint(0, 0)) origin = display;
  CaptureStreamConfiguration configuration;
  configuration.fps = fps;
  SerialQueue queue(QStringLiteral("bench.capture.video"));
  std::atomic<int64_t> seen{0};
  CaptureStream stream(CaptureContentFilter::forDisplay(origin), configuration);
  stream.addStreamOutput(&queue, [&](const CaptureFrame& frame) {
    if (frame.sample.pixels.isNull()) return;
    volatile uint8_t first = frame.sample.pixels.data()[0];  // the consumer looks at the pixels
    (void)first;
    ++seen;
  });
  std::atomic<bool> started{false};
  QString error;
  stream.startCapture([&](const QString& e) {
    error = e;
    started = true;
  });
  QElapsedTimer wait;
  wait.start();
  while (!started && wait.elapsed() < 5000) QThread::msleep(5);
  if (!error.isEmpty() || !started) {
    std::fprintf(stderr, "capture-stream: %s\n", qPrintable(error));
    return 1;
  }
  QThread::sleep(static_cast<unsigned long>(seconds));
  std::atomic<bool> stopped{false};
  stream.stopCapture([&](const QString&) { stopped = true; });
  wait.restart();
  while (!stopped && wait.elapsed() < 5000) QThread::msleep(5);
  std::printf("delivered %lld late %lld exhausted %lld\n", static_cast<long long>(stream.deliveredFrames()),
              static_cast<long long>(stream.lateTicks()), static_cast<long long>(stream.poolExhaustedTicks()));
  return 0;
}
