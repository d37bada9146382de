#include "recording/overlays/views/resizable_window_view.h"

#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

ResizableWindowView::ResizableWindowView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_layout(new QVBoxLayout(this)) {
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  setMouseTracking(true);
  QCoreApplication::instance()->installEventFilter(this);
}

ResizableWindowView::~ResizableWindowView() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void ResizableWindowView::setHostedContentView(QWidget* content) {
  if (m_hosted) {
    m_layout->removeWidget(m_hosted);
    m_hosted->deleteLater();
  }
  m_hosted = content;
  if (!content) return;
  content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  content->setMinimumSize(0, 0);
  m_layout->addWidget(content);
  content->setGeometry(rect());
}

void ResizableWindowView::refreshHostedLayout() {
  m_layout->invalidate();
  m_layout->activate();
  if (m_hosted && m_hosted->geometry() != rect()) m_hosted->setGeometry(rect());
}

std::optional<ResizableOverlayGeometry::Edge> ResizableWindowView::resizeEdge(const QPoint& viewPoint) const {
  return ResizableOverlayGeometry::edgeAt(QPointF(viewPoint), QSizeF(size()));
}

bool ResizableWindowView::isResizeEdge(const QPoint& windowPoint) const {
  const QWidget* top = window();
  return resizeEdge(mapFrom(top, windowPoint)).has_value();
}

bool ResizableWindowView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::Leave)
    return QObject::eventFilter(watched, event);
  // Each mouse event is seen first for the native window: that sighting decides.
  QWidget* top = window();
  if (!watched->isWindowType() || !top || watched != top->windowHandle()) return QObject::eventFilter(watched, event);
  if (type == QEvent::Leave) {
    if (!m_isUserResizing) top->unsetCursor();
    return false;
  }
  return handleWindowMouse(event);
}

bool ResizableWindowView::handleWindowMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint global = mouse->globalPosition().toPoint();
  const QPoint viewPoint = mapFromGlobal(global);
  QWidget* top = window();
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (mouse->button() != Qt::LeftButton) return false;
      const auto edge = resizeEdge(viewPoint);
      if (!edge) return false;
      m_resizeEdge = edge;
      m_isUserResizing = true;
      m_initialMouseLocation = global;
      m_initialWindowFrame = top->geometry();
      top->setCursor(Qt::ClosedHandCursor);
      return true;
    }
    case QEvent::MouseMove: {
      if (!m_isUserResizing) {
        updateHoverCursor(viewPoint);
        return false;
      }
      const QPointF delta = QPointF(global - m_initialMouseLocation);
      const QRectF frame = ResizableOverlayGeometry::resizedFrame(*m_resizeEdge, QRectF(m_initialWindowFrame), delta,
                                                                  QPointF(viewPoint), height());
      top->setGeometry(frame.toRect());
      refreshHostedLayout();
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!m_isUserResizing || mouse->button() != Qt::LeftButton) return false;
      finishResize();
      return true;
    default:
      return false;
  }
}

void ResizableWindowView::finishResize() {
  m_isUserResizing = false;
  m_resizeEdge.reset();
  QWidget* top = window();
  top->unsetCursor();
  const QSizeF size = ResizableOverlayGeometry::clampedSize(QSizeF(top->size()));
  m_settings.setRecordingOverlayWidth(size.width());
  m_settings.setRecordingOverlayHeight(size.height());
  qlog(QStringLiteral("💾 MobilityCoreRecordingOverlay: Saved overlay size: %1x%2")
           .arg(size.width(), 0, 'f', 1)
           .arg(size.height(), 0, 'f', 1));
}

void ResizableWindowView::updateHoverCursor(const QPoint& viewPoint) {
  QWidget* top = window();
  if (!top->isVisible()) return;
  const auto edge = resizeEdge(viewPoint);
  if (!edge) top->unsetCursor();
  else if (*edge == ResizableOverlayGeometry::Edge::left || *edge == ResizableOverlayGeometry::Edge::right)
    top->setCursor(Qt::SizeHorCursor);
  else top->setCursor(Qt::SizeVerCursor);
}
