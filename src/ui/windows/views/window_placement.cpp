#include "ui/windows/views/window_placement.h"

#include "platform/foundation/window_frame_geometry.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QWidget>

namespace {

class FrameKeeper final : public QObject {
 public:
  explicit FrameKeeper(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
        if (!m_timer) {
          // The frame is reported a moment after the window is mapped; then the watch ends.
          m_timer = new QTimer(this);
          m_timer->setSingleShot(true);
          connect(m_timer, &QTimer::timeout, this, &QObject::deleteLater);
          m_timer->start(2000);
        }
        [[fallthrough]];
      case QEvent::Move:
      case QEvent::Resize:
        if (m_timer) QTimer::singleShot(0, this, [this] { fit(); });
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void fit() {
    if (!m_window || !m_window->isVisible() || m_fitting) return;
    const QScreen* screen = m_window->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = m_window->frameGeometry();
    if (area.isEmpty() || area.contains(frame)) return;
    m_fitting = true;
    const QSize margins = frame.size() - m_window->geometry().size();
    const QSize room = (area.size() - margins).expandedTo(QSize(1, 1));
    if (m_window->width() > room.width() || m_window->height() > room.height()) {
      m_window->setMinimumSize(m_window->minimumSize().boundedTo(room));
      m_window->resize(m_window->size().boundedTo(room));
    }
    const QSize outer = m_window->size() + margins;
    // A window's position is its frame's.
    m_window->move(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                   std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    m_fitting = false;
  }

  QPointer<QWidget> m_window;
  QTimer* m_timer = nullptr;
  bool m_fitting = false;
};

}  // namespace

namespace WindowPlacement {

void keepFrameInsideScreen(QWidget* window) {
  if (window) new FrameKeeper(window);
}

void centreOnScreen(QWidget* window, const QScreen* screen) {
  if (!window) return;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Never below what its layout needs either, where that is known already.
  const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
  const QRect frame = WindowFrameGeometry::fittedCentredFrame(QSizeF(window->size()), QSizeF(minimum),
                                                              QRectF(screen->availableGeometry()))
                          .toAlignedRect();
  window->resize(frame.size());
  window->move(frame.topLeft());
}

}  // namespace WindowPlacement
