#include "markup/views/screen_color_sampler.h"

#include "platform/capture/still_capture_worker.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/foundation/scheduler.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <memory>
#include <utility>

namespace screen_color_sampler_detail {

// One monitor's frozen picture. Bypasses the window manager so that it covers panels and docks,
// and grabs the keyboard so that Escape reaches it wherever focus was.
class FrozenScreenWindow : public QWidget {
 public:
  FrozenScreenWindow(const ScreenColorSampler::Shot& shot, std::function<void(std::optional<QColor>)> done)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::X11BypassWindowManagerHint),
        m_image(shot.image),
        m_done(std::move(done)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("screenColorSamplerWindow"));
    setCursor(Qt::CrossCursor);
    setGeometry(shot.geometry);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(rect(), m_image);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    // The window may be scaled against the grab (fractional scaling): map back to grab pixels.
    const int x = width() > 0 ? p.x() * m_image.width() / width() : p.x();
    const int y = height() > 0 ? p.y() * m_image.height() / height() : p.y();
    if (!m_image.valid(x, y)) return;
    QColor color = m_image.pixelColor(x, y);
    color.setAlpha(255);
    m_done(color);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) m_done(std::nullopt);
  }

 private:
  QImage m_image;
  std::function<void(std::optional<QColor>)> m_done;
};

}  // namespace screen_color_sampler_detail

ScreenColorSampler::ScreenColorSampler(QObject* parent) : QObject(parent) {}

ScreenColorSampler::~ScreenColorSampler() {
  m_completion = nullptr;  // the owner is going away: nobody is left to tell
  for (const QPointer<QWidget>& window : m_windows) {
    if (window) window->close();
  }
}

void ScreenColorSampler::begin(Completion completion) {
  if (m_completion) finish(std::nullopt);
  m_completion = std::move(completion);
  const quint64 generation = ++m_generation;
  QPointer<ScreenColorSampler> self(this);
  auto answered = std::make_shared<std::atomic_bool>(false);
  auto deliver = [self, generation, answered](const QList<Shot>& shots) {
    if (answered->exchange(true) || !self || self->m_generation != generation || !self->m_completion) return;
    if (shots.isEmpty()) {
      self->finish(std::nullopt);
    } else {
      self->show(shots);
    }
  };
  Scheduler::main().after(kGrabTimeoutMs, [deliver] { deliver({}); }, this);
  QRect fallback;
  if (QScreen* screen = QGuiApplication::primaryScreen()) fallback = screen->virtualGeometry();
  StillCaptureWorker::shared().post([deliver, fallback](XcbStillCapture& capture) {
    QList<Shot> shots;
    std::vector<QRect> areas;
    for (const RandrMonitor& monitor : capture.monitors()) areas.push_back(monitor.geometry);
    if (areas.empty() && fallback.isValid()) areas.push_back(fallback);
    for (const QRect& area : areas) {
      QImage image = capture.grabScreenRect(area, false, {});
      if (!image.isNull()) shots.append({area, image});
    }
    Scheduler::main().async([deliver, shots] { deliver(shots); });
  });
}

void ScreenColorSampler::show(const QList<Shot>& shots) {
  QPointer<ScreenColorSampler> self(this);
  const quint64 generation = m_generation;
  for (const Shot& shot : shots) {
    auto* window = new screen_color_sampler_detail::FrozenScreenWindow(shot, [self, generation](std::optional<QColor> c) {
      if (self && self->m_generation == generation) self->finish(c);
    });
    m_windows.append(window);
    window->show();
    window->raise();
    window->activateWindow();
    window->grabKeyboard();
  }
}

void ScreenColorSampler::finish(std::optional<QColor> color) {
  ++m_generation;
  const QList<QPointer<QWidget>> windows = std::exchange(m_windows, {});
  for (const QPointer<QWidget>& window : windows) {
    if (!window) continue;
    window->releaseKeyboard();
    window->close();
  }
  if (Completion completion = std::exchange(m_completion, nullptr)) completion(color);
}
