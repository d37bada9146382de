// guide-panel-demo: the guide panels' pieces in a plain window registered with the window mover.
//
//   guide-panel-demo                      the screenshot-availability panel view
//   guide-panel-demo --stripes [--lens-on] [--zoom Z]
//                                         a magnifier host over 4-pixel stripes in a scroll area
//   guide-panel-demo --list --lens-on --seconds N
//                                         a long list under the lens for N seconds, then prints
//                                         "refreshes R p50 A p99 B" (interface-thread ms per refresh)
#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/magnifier/views/mini_magnifier_host.h"
#include "guide/magnifier/views/mini_magnifier_render_bridge.h"
#include "guide/panels/views/screenshot_availability_guide_view.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "settings/store/app_settings.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"
#include "web/browser/views/browser_launch_picker_panel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace guide_panel_demo_detail {

// Vertical stripes 4 pixels wide, each a different colour, so a pixel tells where it came from.
class StripesWidget : public QWidget {
 public:
  explicit StripesWidget(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("stripes"));
    setMinimumSize(1200, 2400);
  }
  static QColor stripeColour(int x, int y) {
    const int stripe = x / 4;
    const int band = y / 200;
    return QColor((stripe * 37) % 256, (stripe * 91 + band * 50) % 256, (stripe * 13 + 120) % 256);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QRect area = event->rect();
    for (int band = area.top() / 200; band * 200 <= area.bottom(); ++band)
      for (int x = (area.left() / 4) * 4; x <= area.right(); x += 4)
        painter.fillRect(QRect(x, band * 200, 4, 200), stripeColour(x, band * 200));
  }
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

}  // namespace guide_panel_demo_detail

using namespace guide_panel_demo_detail;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption stripes(QStringLiteral("stripes"), QStringLiteral("A lens host over stripes."));
  const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("A lens host over a long list."));
  const QCommandLineOption lensOn(QStringLiteral("lens-on"), QStringLiteral("Start with the lens on."));
  const QCommandLineOption zoom(QStringLiteral("zoom"), QStringLiteral("The lens zoom."), QStringLiteral("zoom"));
  const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Quit after this long and report."),
                                   QStringLiteral("seconds"));
  parser.addOptions({stripes, list, lensOn, zoom, seconds});
  parser.process(app);

  MiniMagnifierSession session;
  BrowserLaunchPickerPanelPinState pin;
  QWidget window;
  window.setObjectName(QStringLiteral("guidePanelDemo"));
  window.setWindowTitle(QStringLiteral("Guide panel demo"));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  MiniMagnifierHost* host = nullptr;
  if (parser.isSet(stripes) || parser.isSet(list)) {
    QWidget* content = nullptr;
    if (parser.isSet(stripes)) {
      auto* scroll = new QScrollArea;
      scroll->setObjectName(QStringLiteral("stripesScroll"));
      scroll->setWidget(new StripesWidget);
      content = scroll;
    } else {
      auto* rows = new QListWidget;
      rows->setObjectName(QStringLiteral("list"));
      for (int i = 0; i < 5000; ++i) rows->addItem(QStringLiteral("Row %1 of the list under the lens").arg(i));
      content = rows;
    }
    host = new MiniMagnifierHost(session, content);
    layout->addWidget(host);
    // The list is the benchmark's: 300 x 200 gives a 110-point lens, 44 points sampled at 2.5.
    window.resize(parser.isSet(list) ? QSize(300, 200) : QSize(600, 400));
  } else {
    auto* view = new ScreenshotAvailabilityGuideView(
        AppSettings::shared(), pin, session, [&pin] { pin.setPinned(!pin.isPinned()); }, [&app] { app.quit(); });
    host = view->magnifierHost();
    layout->addWidget(view);
    window.resize(1000, 700);
  }
  if (parser.isSet(zoom)) session.setMagnification(parser.value(zoom).toDouble());
  if (parser.isSet(lensOn)) session.setOn(true);

  QuilloraBorderlessWindowMovementController mover([] { return false; }, CaptureExclusionRegistry::shared());
  mover.registerWindow(&window, true);

  std::vector<double> refreshMs;
  host->bridge().setCaptureObserver([&refreshMs](qint64 nanoseconds) { refreshMs.push_back(double(nanoseconds) / 1e6); });
  if (parser.isSet(seconds)) {
    QTimer::singleShot(int(parser.value(seconds).toDouble() * 1000), &app, [&] {
      std::printf("refreshes %zu p50 %.3f p99 %.3f\n", refreshMs.size(), percentile(refreshMs, 0.5),
                  percentile(refreshMs, 0.99));
      std::fflush(stdout);
      app.quit();
    });
  }
  window.show();
  return app.exec();
}
