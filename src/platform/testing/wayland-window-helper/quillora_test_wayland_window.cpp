// A native Wayland window of one solid colour, for the capture tests of the Wayland session: a
// client of the compositor's own, not of XWayland, so that only the desktop can read its pixels.
//
//   quillora-test-wayland-window RRGGBB WIDTH HEIGHT TITLE
//
// The compositor places it (xdg-shell windows cannot place themselves); it has no decorations,
// so the window is exactly WIDTH x HEIGHT of the colour. Prints "ready" once its first frame is
// painted, then lives until it is terminated (SIGTERM ends it at once: the compositor drops the
// window with the connection).
#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>

namespace {

class ColourWindow : public QRasterWindow {
 public:
  explicit ColourWindow(QColor colour) : m_colour(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(QRect(QPoint(0, 0), size()), m_colour);
    if (m_announced) return;
    m_announced = true;
    // After this paint has been handed to the compositor.
    QTimer::singleShot(0, this, [] {
      std::printf("ready\n");
      std::fflush(stdout);
    });
  }

 private:
  QColor m_colour;
  bool m_announced = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s RRGGBB WIDTH HEIGHT TITLE\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "wayland");
  qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
  QGuiApplication app(argc, argv);
  const QColor colour(QStringLiteral("#") + QString::fromLatin1(argv[1]));
  const int width = QString::fromLatin1(argv[2]).toInt();
  const int height = QString::fromLatin1(argv[3]).toInt();
  if (!colour.isValid() || width <= 0 || height <= 0) {
    std::fprintf(stderr, "bad colour or size\n");
    return 2;
  }
  ColourWindow window(colour);
  window.setTitle(QString::fromLocal8Bit(argv[4]));
  window.resize(width, height);
  window.setMinimumSize(window.size());
  window.setMaximumSize(window.size());
  window.show();
  return app.exec();
}
