// The magnifier under load, for bench/magnifier.
//
//   quillora_bench_magnifier --pattern SECONDS   a full-screen pattern moving at 60 fps while the
//                                                pointer circles (XTest), not measured
//   quillora_bench_magnifier --seconds N         the magnifier at zoom 2, size 224, for N seconds;
//                                                prints "frames F intervals p50 P p99 Q" (ms)
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/app_settings.h"
#include "tools/magnifier/toolkit_magnifier_overlay_controller.h"
#include "tools/magnifier/toolkit_magnifier_state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class MovingPattern : public QRasterWindow {
 public:
  MovingPattern() {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    setGeometry(0, 0, 1920, 1080);
    m_clock.start();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int shift = int(m_clock.elapsed() / 16) % 64;
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
    for (int x = -64 + shift; x < width(); x += 32) painter.fillRect(x, 0, 16, height(), QColor(200, 40, 40));
    for (int y = -64 + shift; y < height(); y += 48) painter.fillRect(0, y, width(), 8, QColor(30, 60, 200));
  }

 private:
  QElapsedTimer m_clock;
};

int runPattern(int seconds) {
  MovingPattern pattern;
  pattern.show();
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  QElapsedTimer clock;
  clock.start();
  QTimer frame;
  frame.setTimerType(Qt::PreciseTimer);
  QObject::connect(&frame, &QTimer::timeout, [&] {
    pattern.update();
    // One turn every four seconds, radius 300 around the display's centre.
    const double angle = clock.elapsed() / 4000.0 * 2 * M_PI;
    const int x = int(960 + 300 * std::cos(angle)), y = int(540 + 300 * std::sin(angle));
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0);
    xcb_flush(c);
  });
  frame.start(16);
  QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
  const int status = QApplication::exec();
  xcb_disconnect(c);
  return status;
}

int runMagnifier(int seconds) {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  AppSettings settings(*defaults, center, Scheduler::main());
  ToolkitMagnifierState state(settings, Scheduler::main());
  state.setZoomLevel(2);
  state.setSize(224);
  ToolkitMagnifierOverlayController controller(state, Scheduler::main());
  std::vector<qint64> stamps;
  QElapsedTimer clock;
  ToolkitMagnifierRenderer& renderer = controller.renderer();
  auto inner = renderer.frameHandler;
  qint64 lastKey = 0;
  renderer.frameHandler = [&](const QImage& image) {
    if (!image.isNull() && image.cacheKey() != lastKey && clock.isValid()) stamps.push_back(clock.nsecsElapsed());
    lastKey = image.cacheKey();
    inner(image);
  };
  state.setEnabled(true);
  QTimer::singleShot(500, [&] { clock.start(); });  // the first frames settle the caches
  QTimer::singleShot(500 + seconds * 1000, qApp, &QCoreApplication::quit);
  QApplication::exec();
  state.setEnabled(false);
  std::vector<double> intervals;
  for (size_t i = 1; i < stamps.size(); ++i) intervals.push_back((stamps[i] - stamps[i - 1]) / 1e6);
  std::sort(intervals.begin(), intervals.end());
  auto at = [&](double q) { return intervals.empty() ? 0.0 : intervals[size_t(q * double(intervals.size() - 1))]; };
  std::printf("frames %zu intervals p50 %.2f p99 %.2f\n", stamps.size(), at(0.5), at(0.99));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--pattern") == 0) return runPattern(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--seconds") == 0) return runMagnifier(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: %s --pattern SECONDS | --seconds N\n", argv[0]);
  return 2;
}
