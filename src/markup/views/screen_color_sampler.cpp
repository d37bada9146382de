#include "markup/views/screen_color_sampler.h"

#include "platform/capture/still_capture_worker.h"
#include "platform/capture/xcb_still_capture.h"
#include "platform/desktop/desktop_session.h"
#include "platform/desktop/portal_request.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"

#include <QDBusArgument>
#include <QThread>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <atomic>
#include <cmath>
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

// The desktop picker's answer, "color": red, green and blue from 0 to 1.
std::optional<QColor> pickedColour(const QVariant& value) {
  if (!value.canConvert<QDBusArgument>()) return std::nullopt;
  const QDBusArgument argument = value.value<QDBusArgument>();
  if (argument.currentSignature() != QLatin1String("(ddd)")) return std::nullopt;
  double red = -1, green = -1, blue = -1;
  argument.beginStructure();
  argument >> red >> green >> blue;
  argument.endStructure();
  for (const double channel : {red, green, blue})
    if (!std::isfinite(channel) || channel < 0 || channel > 1) return std::nullopt;
  return QColor::fromRgbF(float(red), float(green), float(blue));
}

}  // namespace screen_color_sampler_detail

ScreenColorSampler::ScreenColorSampler(QObject* parent) : QObject(parent) {}

ScreenColorSampler::~ScreenColorSampler() {
  m_completion = nullptr;  // the owner is going away: nobody is left to tell
  if (m_withdrawal) m_withdrawal->withdraw();
  for (const QPointer<QWidget>& window : m_windows) {
    if (window) window->close();
  }
}

void ScreenColorSampler::begin(Completion completion) {
  if (m_completion) finish(std::nullopt);
  m_completion = std::move(completion);
  const quint64 generation = ++m_generation;
  QPointer<ScreenColorSampler> self(this);
  if (DesktopSession::isWayland()) {
    beginWithTheDesktop(generation);
    return;
  }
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

void ScreenColorSampler::beginWithTheDesktop(quint64 generation) {
  // On Wayland only the desktop sees every window's pixels: its own picker (the portal's
  // PickColor) lets the user pick, for as long as the user takes. A cancel here withdraws it.
  auto withdrawal = std::make_shared<PortalRequest::Withdrawal>();
  m_withdrawal = withdrawal;
  QPointer<ScreenColorSampler> self(this);
  QThread* asking = QThread::create([self = std::move(self), generation, withdrawal]() mutable {
    const PortalRequest::Answer answer =
        PortalRequest::call(QStringLiteral("org.freedesktop.portal.Screenshot"), QStringLiteral("PickColor"), {QString()},
                            {}, kDesktopPickTimeoutMs, withdrawal);
    std::optional<QColor> colour;
    if (answer.ok()) colour = screen_color_sampler_detail::pickedColour(answer.results.value(QStringLiteral("color")));
    if (!colour && answer.outcome != PortalRequest::Answer::Outcome::cancelled &&
        answer.outcome != PortalRequest::Answer::Outcome::withdrawn)
      qlog(QStringLiteral("❌ Colour picker: the desktop picked no colour (%1)")
               .arg(answer.ok() ? QStringLiteral("its answer holds none") : answer.error));
    Scheduler::main().async([self = std::move(self), generation, colour] {
      if (self && self->m_generation == generation && self->m_completion) self->finish(colour);
    });
  });
  connect(asking, &QThread::finished, asking, &QObject::deleteLater);
  asking->start();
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
  if (const auto withdrawal = std::exchange(m_withdrawal, nullptr)) withdrawal->withdraw();
  const QList<QPointer<QWidget>> windows = std::exchange(m_windows, {});
  for (const QPointer<QWidget>& window : windows) {
    if (!window) continue;
    window->releaseKeyboard();
    window->close();
  }
  if (Completion completion = std::exchange(m_completion, nullptr)) completion(color);
}
