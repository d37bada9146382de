// Full-display still: capture + PNG encode + write, as the application does it.
//
//   quillora_bench_screenshot_still fill [PICTURE]  shows a busy full-screen picture (or the given
//                                                    picture file) until killed
//   quillora_bench_screenshot_still measure RUNS DIR [FORMAT]
//       prints one line: "ms <median> <min> <max> bytes <size> cpu <median CPU ms> save <median ms>
//       <median CPU ms>"
//       (the last still stays in DIR as still.<ext>). FORMAT is png (the default), jpeg, webp, avif
//       or heic, saved as the display engine saves them (quality 1.0, WebP quality 100); CPU time
//       counts the outside encoders the formats run. "ms" is the whole still (capture, encode,
//       write); "save" the encode and write alone, from the captured pixels in memory.
//   quillora_bench_screenshot_still encode PICTURE OUT [FORMAT]
//       a whole process that reads a picture file and saves it as a still is saved, for comparing
//       with an encoder tool run the same way; no X connection. A binary PPM is mapped, not decoded.
//       Prints "ms <wall ms> cpu <CPU ms>" of the reading, encoding and writing alone (the image
//       plugins loaded before).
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
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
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

// CPU time of this process and its finished children (the outside encoders), in milliseconds.
double cpuMilliseconds() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    total += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }
  return total;
}

// A binary PPM's pixels where the file lies in memory, mapped: the pixels are read once, by the
// encoder, as a still's are read from shared memory (Qt's reader converts each pixel, a cost that
// is no part of encoding). Mapped for the rest of the process.
QImage mapPpm(const QString& path) {
  auto* file = new QFile(path);
  if (!file->open(QIODevice::ReadOnly)) return {};
  const QByteArray head = file->peek(64);
  int at = 0;
  auto token = [&head, &at]() {
    QByteArray word;
    while (at < head.size()) {
      const char c = head[at++];
      if (c == '#') {
        while (at < head.size() && head[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        if (!word.isEmpty()) break;
      } else {
        word.append(c);
      }
    }
    return word;
  };
  if (token() != "P6") return {};
  const int width = token().toInt();
  const int height = token().toInt();
  if (width <= 0 || height <= 0 || token().toInt() != 255) return {};
  const qint64 rowBytes = qint64(width) * 3;
  if (file->size() < at + rowBytes * height) return {};
  const uchar* pixels = file->map(at, rowBytes * height);
  if (!pixels) return {};
  return QImage(pixels, width, height, qsizetype(rowBytes), QImage::Format_RGB888);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "encode") == 0) {
    // The image plugins are found without an application object; a window system is not needed.
    Log::setStderrEnabled(false);
    const std::optional<ImageFormat> format =
        ImageFormat::fromRawValue(argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("jpeg"));
    // The image plugins load with the rest of the start, as the application loads them once.
    ImageIOEncoding::writableTypeIdentifiers();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMilliseconds();
    const QString path = QString::fromLocal8Bit(argv[2]);
    QImage picture = path.endsWith(QLatin1String(".ppm")) ? mapPpm(path) : QImage();
    if (picture.isNull()) picture = QImage(path);
    if (!format || picture.isNull()) {
      std::fprintf(stderr, "cannot read %s or unknown format\n", argv[2]);
      return 2;
    }
    const ImageSaveResult saved = ImageIOEncoding::saveImage(picture, QString::fromLocal8Bit(argv[3]), *format, 100, 1.0);
    if (!saved.ok()) {
      std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error->description()));
      return 1;
    }
    std::printf("ms %.1f cpu %.1f\n", timer.nsecsElapsed() / 1e6, cpuMilliseconds() - cpuStart);
    return 0;
  }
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
    std::fprintf(stderr, "usage: %s fill | measure RUNS DIR [FORMAT]\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, args.value(2).toInt());
  const QString folder = args.value(3);
  const std::optional<ImageFormat> format = ImageFormat::fromRawValue(args.value(4, QStringLiteral("png")));
  if (!format) {
    std::fprintf(stderr, "unknown format %s\n", qPrintable(args.value(4)));
    return 2;
  }
  XcbStillCapture connection;
  const std::vector<RandrMonitor> monitors = connection.monitors();
  if (monitors.empty()) {
    std::fprintf(stderr, "no RandR monitor\n");
    return 1;
  }
  std::vector<double> times;
  std::vector<double> saves;
  std::vector<double> saveCpu;
  std::vector<double> cpu;
  qint64 bytes = 0;
  for (int i = 0; i < runs; ++i) {
    const QString destination = QDir(folder).filePath(QStringLiteral("still.") + format->fileExtension());
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMilliseconds();
    const DisplayStillResult still = SCKDisplayStillCapture::captureOn(connection, monitors.front().displayID);
    if (!still.ok()) {
      std::fprintf(stderr, "capture failed: %s\n", qPrintable(still.error->description()));
      return 1;
    }
    const qint64 captured = timer.nsecsElapsed();
    const double cpuCaptured = cpuMilliseconds();
    const ImageSaveResult saved = ImageIOEncoding::saveImage(still.image, destination, *format, 100, 1.0);
    times.push_back(timer.nsecsElapsed() / 1e6);
    saves.push_back((timer.nsecsElapsed() - captured) / 1e6);
    cpu.push_back(cpuMilliseconds() - cpuStart);
    saveCpu.push_back(cpuMilliseconds() - cpuCaptured);
    if (!saved.ok()) {
      std::fprintf(stderr, "save failed: %s\n", qPrintable(saved.error->description()));
      return 1;
    }
    bytes = QFileInfo(saved.path).size();
    if (i + 1 < runs) QFile::remove(saved.path);
  }
  const double middle = median(times);
  std::sort(times.begin(), times.end());
  std::printf("ms %.1f %.1f %.1f bytes %lld cpu %.1f save %.1f %.1f\n", middle, times.front(), times.back(),
              static_cast<long long>(bytes), median(cpu), median(saves), median(saveCpu));
  return 0;
}
