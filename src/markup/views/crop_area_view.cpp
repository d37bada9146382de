#include "markup/views/crop_area_view.h"

#include "platform/foundation/scheduler.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

namespace crop_geo = CropAreaGeometry;

CropAreaView::CropAreaView(QWidget* parent) : CropAreaView(Scheduler::main(), parent) {}

CropAreaView::CropAreaView(Scheduler& scheduler, QWidget* parent) : QWidget(parent), m_scheduler(scheduler) {
  setObjectName(QStringLiteral("cropArea"));
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_TranslucentBackground);
}

void CropAreaView::setCropRect(const QRectF& rect) {
  const QRectF sane = crop_geo::sanitized(rect, m_imageSize);
  if (sane == m_cropRect) return;
  m_cropRect = sane;
  update();
}

void CropAreaView::setImageSize(QSizeF size) {
  m_imageSize = size;
  m_cropRect = crop_geo::sanitized(m_cropRect, m_imageSize);
  update();
}

void CropAreaView::setZoomScale(double zoomScale) {
  m_zoomScale = crop_geo::safeZoom(zoomScale);
  update();
}

QRectF CropAreaView::viewRect() const { return CropAreaGeometry::viewRect(m_cropRect, m_zoomScale); }

void CropAreaView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPointF p = event->position();
  m_activeHandle = crop_geo::handleAt(p, viewRect());
  m_dragStartImagePoint = p / m_zoomScale;
  m_dragStartRect = m_cropRect;
}

void CropAreaView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_activeHandle || !m_dragStartImagePoint || !m_dragStartRect) return;
  const QPointF q = event->position() / m_zoomScale;
  crop_geo::DragStep step{*m_activeHandle, *m_dragStartRect, m_imageSize, m_zoomScale, m_aspectRatio,
                m_snapEnabled && !event->modifiers().testFlag(Qt::ControlModifier)};
  m_cropRect = crop_geo::dragResult(step, q.x() - m_dragStartImagePoint->x(), q.y() - m_dragStartImagePoint->y());
  update();
  QPointer<CropAreaView> self(this);
  const QRectF rect = m_cropRect;
  m_scheduler.async([self, rect] {
    if (self) emit self->cropRectChanged(rect);
  });
}

void CropAreaView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (m_dragStartRect && m_activeHandle && m_cropRect != *m_dragStartRect) {
    QPointer<CropAreaView> self(this);
    const QRectF before = *m_dragStartRect;
    m_scheduler.async([self, before] {
      if (self) emit self->dragEnded(before);
    });
  }
  m_activeHandle.reset();
  m_dragStartImagePoint.reset();
  m_dragStartRect.reset();
}

void CropAreaView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF r = viewRect();
  // Only the outside is shaded. Clearing the inside instead would clear the window's own
  // pixels, where the image below was already painted: the crop would show black.
  QPainterPath outside;
  outside.setFillRule(Qt::OddEvenFill);
  outside.addRect(QRectF(rect()));
  outside.addRect(r.intersected(QRectF(rect())));
  painter.fillPath(outside, QColor::fromRgbF(0, 0, 0, 0.45f));
  painter.setRenderHint(QPainter::Antialiasing);
  drawThirdsGrid(painter, r);
  painter.save();
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(r);
  painter.restore();
  drawHandles(painter, r);
  if (m_activeHandle) drawSizeLabel(painter, r);
}

void CropAreaView::drawThirdsGrid(QPainter& painter, const QRectF& r) {
  painter.save();
  painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.35f), 0.5));
  for (int i = 1; i <= 2; ++i) {
    const double x = r.left() + r.width() * i / 3;
    const double y = r.top() + r.height() * i / 3;
    painter.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    painter.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
  painter.restore();
}

void CropAreaView::drawHandles(QPainter& painter, const QRectF& r) {
  painter.save();
  painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap));
  constexpr double arm = 18, bar = 11;
  const struct {
    QPointF corner;
    double sx, sy;
  } corners[] = {{r.topLeft(), 1, 1}, {{r.right(), r.top()}, -1, 1}, {{r.left(), r.bottom()}, 1, -1},
                 {r.bottomRight(), -1, -1}};
  for (const auto& c : corners) {
    painter.drawLine(c.corner, c.corner + QPointF(c.sx * arm, 0));
    painter.drawLine(c.corner, c.corner + QPointF(0, c.sy * arm));
  }
  const QPointF mid = r.center();
  painter.drawLine(QPointF(mid.x() - bar, r.top()), QPointF(mid.x() + bar, r.top()));
  painter.drawLine(QPointF(mid.x() - bar, r.bottom()), QPointF(mid.x() + bar, r.bottom()));
  painter.drawLine(QPointF(r.left(), mid.y() - bar), QPointF(r.left(), mid.y() + bar));
  painter.drawLine(QPointF(r.right(), mid.y() - bar), QPointF(r.right(), mid.y() + bar));
  painter.restore();
}

void CropAreaView::drawSizeLabel(QPainter& painter, const QRectF& r) {
  painter.save();
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(11);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  const auto whole = [](double v) { return std::isfinite(v) ? QString::number(qint64(std::trunc(v))) : QStringLiteral("0"); };
  const QString text = whole(m_cropRect.width()) + QStringLiteral(" × ") + whole(m_cropRect.height());
  const QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
  const QSizeF box(textSize.width() + 14, textSize.height() + 6);
  const QRectF bounds(rect());
  const double x = std::max(2.0, std::min(bounds.right() - box.width() - 2, r.center().x() - box.width() / 2));
  const double y = r.bottom() + 6 + box.height() <= bounds.bottom() ? r.bottom() + 6
                                                                   : std::max(2.0, r.top() - 6 - box.height());
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(x, y), box), 4, 4);
  painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.78f));
  painter.setPen(Qt::white);
  painter.drawText(QRectF(QPointF(x + 7, y + 3), textSize), Qt::AlignLeft | Qt::AlignTop, text);
  painter.restore();
}
