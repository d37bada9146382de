// A native Wayland window of one solid colour, for the capture tests of the Wayland session: a
// client of the compositor's own, not of XWayland, so that only the desktop can read its pixels.
//
//   quillora-test-wayland-window RRGGBB WIDTH HEIGHT TITLE [COUNTER_FPS [SHADOW]]
//
// The compositor places it (xdg-shell windows cannot place themselves); it has no decorations,
// so the window is exactly WIDTH x HEIGHT of the colour. With SHADOW (pixels), a client-side
// shadow as GTK draws one surrounds that: the surface is SHADOW larger on each side, transparent
// at its edge and half-transparent black next to the colour. With COUNTER_FPS it draws a new frame
// at most that many times a second (each a whole interval after the last), each with the next number in a frame counter band across its top
// (platform/testing/frame_counter_band.h), from 1. Prints "ready" once its first frame is
// painted, then lives until it is terminated (SIGTERM ends it at once: the compositor drops the
// window with the connection).
#include "platform/testing/frame_counter_band.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

class ColourWindow : public QRasterWindow {
 public:
  ColourWindow(QColor colour, int counterFps, int shadow)
      : m_colour(colour), m_counterIntervalMs(counterFps > 0 ? 1000 / counterFps : 0), m_shadow(shadow) {
    if (shadow > 0) {
      QSurfaceFormat format = requestedFormat();
      format.setAlphaBufferSize(8);
      setFormat(format);
    }
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_next, &QTimer::timeout, this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect body = QRect(QPoint(0, 0), size()).adjusted(m_shadow, m_shadow, -m_shadow, -m_shadow);
    if (m_shadow > 0) {
      painter.setCompositionMode(QPainter::CompositionMode_Source);
      painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
      const int inner = std::max(1, m_shadow / 3);
      painter.fillRect(body.adjusted(-inner, -inner, inner, inner), QColor(0, 0, 0, 128));
      painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.fillRect(body, m_colour);
    painter.translate(body.topLeft());
    if (m_counterIntervalMs > 0) {
      FrameCounterBand::draw(painter, ++m_counter);
      // The next frame a whole interval after this one, however late this one came: two frames
      // close together (a loaded machine's timer catching up) would be one picture on the
      // desktop, whose screen casts send at most so many pictures a second. The update itself
      // waits for the compositor's frame callback of this frame, so every frame is shown.
      m_next.start(m_counterIntervalMs);
    }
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
  int m_counterIntervalMs = 0;
  int m_shadow = 0;
  QTimer m_next;
  quint32 m_counter = 0;
  bool m_announced = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::fprintf(stderr, "usage: %s RRGGBB WIDTH HEIGHT TITLE [COUNTER_FPS [SHADOW]]\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "wayland");
  // A counting window draws its next frame only once the compositor has shown the last (its
  // frame callback): a busy compositor that shows a frame late must not have another drawn over
  // it unseen. Qt's own wait gives up after a tenth of a second.
  qputenv("QT_WAYLAND_FRAME_CALLBACK_TIMEOUT", "600000");
  qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
  QGuiApplication app(argc, argv);
  const QColor colour(QStringLiteral("#") + QString::fromLatin1(argv[1]));
  const int width = QString::fromLatin1(argv[2]).toInt();
  const int height = QString::fromLatin1(argv[3]).toInt();
  if (!colour.isValid() || width <= 0 || height <= 0) {
    std::fprintf(stderr, "bad colour or size\n");
    return 2;
  }
  // A counter rate of 0 draws no counter.
  const int counterFps = argc >= 6 ? QString::fromLatin1(argv[5]).toInt() : 0;
  const int shadow = argc == 7 ? QString::fromLatin1(argv[6]).toInt() : 0;
  if (counterFps < 0 || shadow < 0 ||
      (counterFps > 0 && (width < FrameCounterBand::kWidth || height < FrameCounterBand::kHeight))) {
    std::fprintf(stderr, "bad counter rate, or the window is too small for the counter\n");
    return 2;
  }
  ColourWindow window(colour, counterFps, shadow);
  window.setTitle(QString::fromLocal8Bit(argv[4]));
  window.resize(width + 2 * shadow, height + 2 * shadow);
  window.setMinimumSize(window.size());
  window.setMaximumSize(window.size());
  window.show();
  return app.exec();
}
