#include "guide/magnifier/views/mini_magnifier_render_bridge.h"

#include "guide/magnifier/mini_magnifier_layout.h"
#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/magnifier/views/mini_magnifier_anchor_view.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>

MiniMagnifierRenderBridge::MiniMagnifierRenderBridge(QObject* parent) : QObject(parent) {}

MiniMagnifierRenderBridge::~MiniMagnifierRenderBridge() { detachScrollObservers(); }

void MiniMagnifierRenderBridge::setContentAnchor(MiniMagnifierAnchorView* anchor) {
  m_anchor = anchor;
  if (anchor) anchor->setBridge(this);
  if (m_timer) attachScrollObservers();
}

void MiniMagnifierRenderBridge::updateContainer(MiniMagnifierSession* session, const QSizeF& size) {
  if (size.width() <= 1 || size.height() <= 1) return;
  m_session = session;
  if (size != m_containerSize) {
    m_containerSize = size;
    emit containerSizeChanged(size);
  }
  if (!session) return;
  session->fitCenter(size);
  if (session->isOn()) {
    attachScrollObservers();
    scheduleCapture();
  }
}

void MiniMagnifierRenderBridge::start(MiniMagnifierSession* session) {
  m_session = session;
  if (!m_timer) {
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &MiniMagnifierRenderBridge::scheduleCapture);
    m_timer->start();
    attachScrollObservers();
  }
  scheduleCapture();
}

void MiniMagnifierRenderBridge::stop() {
  delete m_timer;
  m_timer = nullptr;
  detachScrollObservers();
  m_captureScheduled = false;
}

void MiniMagnifierRenderBridge::scheduleCapture() {
  if (!m_session || !m_session->isOn() || m_captureScheduled) return;
  m_captureScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // stop() in between withdraws the request.
        if (!m_captureScheduled) return;
        m_captureScheduled = false;
        capture();
      },
      Qt::QueuedConnection);
}

void MiniMagnifierRenderBridge::capture() {
  if (m_isCapturing || !m_session || !m_session->isOn() || !m_anchor || !m_content) return;
  QWidget* window = m_anchor->window();
  if (!window || !m_content->isVisible()) return;
  const MiniMagnifierLayout layout(m_containerSize, m_session->lensDiameter());
  if (!layout.isUsable()) return;
  m_isCapturing = true;
  QElapsedTimer clock;
  clock.start();
  const double d = layout.lensDiameter;
  const double zoom = std::max(1.0, m_session->magnification());
  const double side = std::max(d / zoom, kMinimumSourceSide);
  // The lens centre from the anchor's coordinates into the content's.
  const QPointF centerInAnchor = m_session->resolvedCenter(m_containerSize);
  const QPointF anchorInWindow = m_anchor->mapTo(window, QPoint(0, 0));
  const QPointF contentInWindow = m_content->mapTo(window, QPoint(0, 0));
  const QPointF c = centerInAnchor + anchorInWindow - contentInWindow;
  const QRectF anchorInContent(anchorInWindow - contentInWindow, QSizeF(m_anchor->size()));
  const QRectF contentBounds(QPointF(0, 0), QSizeF(m_content->size()));
  QRectF source(c.x() - side / 2, c.y() - side / 2, side, side);
  source = source.intersected(anchorInContent.normalized()).intersected(contentBounds).normalized();
  const QRect rounded = source.toAlignedRect().intersected(m_content->rect());
  if (rounded.width() < 1 || rounded.height() < 1) {
    m_isCapturing = false;
    return;
  }
  const QPixmap image = m_content->grab(rounded);
  ++m_captureCount;
  m_lastSource = rounded;
  if (!image.isNull()) {
    const QRectF r(rounded);
    const double dx = r.center().x() - c.x();
    const double dy = r.center().y() - c.y();
    const double radius = d / 2;
    MiniMagnifierSample sample;
    sample.image = image;
    sample.placement = QRectF(radius + dx * zoom - r.width() * zoom / 2, radius + dy * zoom - r.height() * zoom / 2,
                              r.width() * zoom, r.height() * zoom);
    sample.diameter = d;
    sample.zoom = m_session->magnification();
    m_sample = sample;
    emit sampleChanged();
  }
  m_isCapturing = false;
  if (m_captureObserver) m_captureObserver(clock.nsecsElapsed());
}

void MiniMagnifierRenderBridge::attachScrollObservers() {
  if (m_didAttachScrollObservers || !m_anchor || !m_content || !m_anchor->window()) return;
  QWidget* window = m_anchor->window();
  const QRect anchorRect(m_anchor->mapTo(window, QPoint(0, 0)), m_anchor->size());
  if (anchorRect.width() <= 1 || anchorRect.height() <= 1) return;
  m_didAttachScrollObservers = true;
  for (QAbstractScrollArea* area : allScrollAreas(m_content)) {
    const QRect areaRect(area->mapTo(window, QPoint(0, 0)), area->size());
    if (!areaRect.intersects(anchorRect)) continue;
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
      m_scrollConnections << connect(bar, &QAbstractSlider::valueChanged, this,
                                     &MiniMagnifierRenderBridge::scheduleCapture);
  }
}

void MiniMagnifierRenderBridge::detachScrollObservers() {
  m_didAttachScrollObservers = false;
  for (const QMetaObject::Connection& connection : std::as_const(m_scrollConnections)) disconnect(connection);
  m_scrollConnections.clear();
}

QList<QAbstractScrollArea*> MiniMagnifierRenderBridge::allScrollAreas(QWidget* root) {
  QList<QAbstractScrollArea*> areas;
  if (!root) return areas;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(root)) areas << area;
  for (QObject* child : root->children())
    if (auto* widget = qobject_cast<QWidget*>(child)) areas << allScrollAreas(widget);
  return areas;
}
