// Full-display still: capture + PNG encode + write, as the application does it.
//
//   quillora_bench_screenshot_still fill [PICTURE]  shows a busy full-screen picture (or the given
//                                                    picture file) until killed
//   quillora_bench_screenshot_still measure RUNS DIR  prints one line: "ms <median> <min> <max> bytes <size>"
//                                                    (the last still stays in DIR as still.png)
//
// Driven by bench/screenshot-still, which runs it on private X servers of each size.
#include "capture/screenshot/image_io_encoding.h"
#include "capture/screenshot/sck_still_capture.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QRasterWindow>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Gradients, panels and text: closer to a desktop than noise or a flat colour.
class BusyWindow : public QRasterWindow {
 public:
  explicit BusyWindow(QImage picture = {}) : m_picture(std::move(picture)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (!m_picture.isNull()) {
      painter.drawImage(QPoint(0, 0), m_picture);
      return;
    }
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, QColor(30, 60, 120));
    gradient.setColorAt(1, QColor(200, 120, 40));
    painter.fillRect(QRect(QPoint(0, 0), size()), gradient);
    QRandomGenerator random(42);
    for (int i = 0; i < 120; ++i) {
      const QRect panel(random.bounded(width()), random.bounded(height()), 80 + random.bounded(500),
                        40 + random.bounded(300));
      painter.fillRect(panel, QColor::fromRgb(random.generate() | 0xff000000));
      painter.setPen(Qt::black);
      painter.drawText(panel.adjusted(6, 6, -6, -6), Qt::TextWordWrap,
                       QStringLiteral("Quarterly report — draft %1. The quick brown fox jumps over the lazy dog.").arg(i));
    }
  }

 private:
  QImage m_picture;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  Log::setStderrEnabled(false);
  const QStringList args = app.arguments();
  if (args.value(1) == QLatin1String("fill")) {
    BusyWindow window(args.size() > 2 ? QImage(args.value(2)) : QImage());
    window.setFlag(Qt::FramelessWindowHint);
    window.setGeometry(app.primaryScreen()->geometry());
    window.show();
    return app.exec();
  }
  if (args.value(1) != QLatin1String("measure") || args.size() < 4) {
    std::fprintf(stderr, "usage: %s fill | measure RUNS DIR\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, args.value(2).toInt());
  const QString folder = args.value(3);
  XcbStillCapture connection;
  const std::vector<RandrMonitor> monitors = connection.monitors();
  if (monitors.empty()) {
    std::fprintf(stderr, "no RandR monitor\n");
    return 1;
  }
  std::vector<double> times;
  qint64 bytes = 0;
  for (int i = 0; i < runs; ++i) {
    const QString destination = QDir(folder).filePath(QStringLiteral("still.png"));
    QElapsedTimer timer;
    timer.start();
    const DisplayStillResult still = SCKDisplayStillCapture::captureOn(connection, monitors.front().displayID);
    if (!still.ok()) {
      std::fprintf(stderr, "capture failed: %s\n", qPrintable(still.error->description()));
      return 1;
    }
    const ImageSaveResult saved = ImageIOEncoding::saveImage(still.image, destination, ImageFormat::png, 100, 1.0);
    times.push_back(timer.nsecsElapsed() / 1e6);
    if (!saved.ok()) {
      std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error->description()));
      return 1;
    }
    bytes = QFileInfo(saved.path).size();
    if (i + 1 < runs) QFile::remove(saved.path);
  }
  std::sort(times.begin(), times.end());
  std::printf("ms %.1f %.1f %.1f bytes %lld\n", times[times.size() / 2], times.front(), times.back(),
              static_cast<long long>(bytes));
  return 0;
}
