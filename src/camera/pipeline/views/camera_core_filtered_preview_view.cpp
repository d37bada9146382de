#include "camera/pipeline/views/camera_core_filtered_preview_view.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>

CameraCoreFilteredPreviewView::CameraCoreFilteredPreviewView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(false);
}

CameraCoreFilteredPreviewView::~CameraCoreFilteredPreviewView() {
  if (m_dismantle) {
    auto dismantle = std::move(m_dismantle);
    dismantle(this);
  }
}

void CameraCoreFilteredPreviewView::presentPreviewImage(const QImage& image) {
  {
    QMutexLocker lock(&m_frameLock);
    m_latestImage = image;
  }
  if (QThread::currentThread() == thread()) return applyLatestImage();
  // One queued repaint at a time: it shows whatever frame is newest when it runs.
  if (m_updateQueued.exchange(true)) return;
  QPointer<CameraCoreFilteredPreviewView> self(this);
  QMetaObject::invokeMethod(this, [self] {
    if (!self) return;
    self->m_updateQueued = false;
    self->applyLatestImage();
  }, Qt::QueuedConnection);
}

QImage CameraCoreFilteredPreviewView::latestImage() const {
  QMutexLocker lock(&m_frameLock);
  return m_latestImage;
}

void CameraCoreFilteredPreviewView::clearImage() {
  {
    QMutexLocker lock(&m_frameLock);
    if (m_latestImage.isNull()) return;
    m_latestImage = QImage();
  }
  update();
}

void CameraCoreFilteredPreviewView::applyLatestImage() {
  if (width() > 0 && height() > 0) update();
}

void CameraCoreFilteredPreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage image = latestImage();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // Fill the view keeping the aspect; the overflow is cropped evenly on both sides.
  const double k = std::max(double(width()) / image.width(), double(height()) / image.height());
  const QSizeF shown(image.width() * k, image.height() * k);
  const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, image);
  ++m_paintedFrames;
}

void CameraCoreFilteredPreviewView::mousePressEvent(QMouseEvent* event) {
  if (m_drag.mouseDown(event->position(), QSizeF(size()), m_overlayInteractionTarget)) return event->accept();
  QWidget::mousePressEvent(event);
}

void CameraCoreFilteredPreviewView::mouseMoveEvent(QMouseEvent* event) {
  if (m_drag.mouseDragged(event->position(), QSizeF(size()), m_overlayInteractionTarget)) return event->accept();
  QWidget::mouseMoveEvent(event);
}

void CameraCoreFilteredPreviewView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_drag.mouseUp()) return event->accept();
  QWidget::mouseReleaseEvent(event);
}
