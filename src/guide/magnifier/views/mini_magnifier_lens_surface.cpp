#include "guide/magnifier/views/mini_magnifier_lens_surface.h"

#include "guide/magnifier/mini_magnifier_layout.h"
#include "guide/magnifier/mini_magnifier_session.h"
#include "guide/magnifier/views/mini_magnifier_render_bridge.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace mini_magnifier_lens_surface_detail {

constexpr int kZoomSteps = 15;
constexpr double kBarRadius = 12;
constexpr int kRowTitleWidth = 32;
constexpr int kRowValueWidth = 40;
constexpr int kRowSpacing = 6;

QSlider* makeLensSlider(const QString& title, const QString& help, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setAccessibleName(title);
  slider->setToolTip(help);
  slider->setCursor(Qt::ArrowCursor);
  slider->setFocusPolicy(Qt::NoFocus);
  slider->setAttribute(Qt::WA_MacSmallSize);
  return slider;
}

int zoomIndex(double zoom) {
  return int(std::lround((zoom - MiniMagnifierSession::kMinimumZoom) / MiniMagnifierSession::kZoomStep));
}

// Size steps of 10 from 120, and the top end 224 itself.
int snappedDiameter(int value) {
  if (value >= int(MiniMagnifierSession::kMaximumDiameter)) return int(MiniMagnifierSession::kMaximumDiameter);
  const int base = int(MiniMagnifierSession::kMinimumDiameter);
  const int snapped = base + int(std::lround((value - base) / MiniMagnifierSession::kDiameterStep)) * 10;
  return std::min(snapped, int(MiniMagnifierSession::kMaximumDiameter));
}

QString diameterText(double diameter) { return QString::number(std::lround(diameter)); }

}  // namespace mini_magnifier_lens_surface_detail

using namespace mini_magnifier_lens_surface_detail;

MiniMagnifierLensSurface::MiniMagnifierLensSurface(MiniMagnifierSession& session, MiniMagnifierRenderBridge& bridge,
                                                   QWidget* parent)
    : QWidget(parent), m_session(session), m_bridge(bridge) {
  setObjectName(QStringLiteral("MiniMagnifierLens"));
  setAccessibleName(QStringLiteral("Mini magnifier"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  m_zoom = makeLensSlider(QStringLiteral("Zoom"), QStringLiteral("Zoom level, 1.5× to 5×"), this);
  m_zoom->setRange(0, kZoomSteps - 1);
  m_zoom->setPageStep(1);
  m_size = makeLensSlider(QStringLiteral("Size"), QStringLiteral("Magnifier size, 120 to 224 points"), this);
  m_size->setRange(int(MiniMagnifierSession::kMinimumDiameter), int(MiniMagnifierSession::kMaximumDiameter));
  m_size->setSingleStep(10);
  m_size->setPageStep(10);
  syncSliders();
  connect(m_zoom, &QSlider::valueChanged, this, [this](int index) {
    m_session.setMagnification(MiniMagnifierSession::kMinimumZoom + MiniMagnifierSession::kZoomStep * index);
  });
  connect(m_size, &QSlider::valueChanged, this, [this](int value) {
    const int snapped = snappedDiameter(value);
    if (snapped != value) {
      m_size->setValue(snapped);
      return;
    }
    m_session.setLensDiameter(snapped);
  });
  connect(&m_session, &MiniMagnifierSession::magnificationChanged, this, [this] {
    syncSliders();
    update();
  });
  connect(&m_session, &MiniMagnifierSession::lensDiameterChanged, this, &MiniMagnifierLensSurface::syncSliders);
  connect(&m_bridge, &MiniMagnifierRenderBridge::sampleChanged, this, qOverload<>(&QWidget::update));
}

void MiniMagnifierLensSurface::syncSliders() {
  const QSignalBlocker zoomBlocker(m_zoom);
  const QSignalBlocker sizeBlocker(m_size);
  m_zoom->setValue(zoomIndex(m_session.magnification()));
  m_zoom->setAccessibleDescription(m_session.magnificationLabel());
  m_size->setValue(int(std::lround(m_session.lensDiameter())));
  m_size->setAccessibleDescription(diameterText(m_session.lensDiameter()));
  update();
}

MiniMagnifierAssemblyGeometry MiniMagnifierLensSurface::assembly() const {
  const QSizeF size = m_bridge.containerSize();
  const MiniMagnifierLayout layout(size, m_session.lensDiameter());
  return layout.assemblyGeometry(m_session.resolvedCenter(size), size);
}

void MiniMagnifierLensSurface::relayout() {
  const MiniMagnifierAssemblyGeometry assembly = this->assembly();
  // Whole pixels for the widget; the fraction is kept as an offset so the lens sits exactly.
  const QPoint origin(int(std::floor(assembly.frame.x())), int(std::floor(assembly.frame.y())));
  m_frameOffset = assembly.frame.topLeft() - QPointF(origin);
  m_lens = assembly.lens;
  m_bar = assembly.bar;
  const QSize size(std::max(1, int(std::ceil(assembly.frame.width() + m_frameOffset.x()))),
                   std::max(1, int(std::ceil(assembly.frame.height() + m_frameOffset.y()))));
  setGeometry(QRect(origin, size));
  QRegion mask(lensRect().toAlignedRect(), QRegion::Ellipse);
  const bool hasBar = barRect().width() > 0 && barRect().height() > 0;
  if (hasBar) {
    QPainterPath bar;
    bar.addRoundedRect(barRect(), kBarRadius, kBarRadius);
    mask += QRegion(bar.toFillPolygon().toPolygon());
  }
  setMask(mask);
  m_zoom->setVisible(hasBar);
  m_size->setVisible(hasBar);
  if (hasBar) {
    const QRect bar = barRect().toRect().adjusted(8, 5, -8, -5);
    const int rowHeight = std::max(1, (bar.height() - 2) / 2);
    const int sliderWidth = std::max(1, bar.width() - kRowTitleWidth - kRowValueWidth - 2 * kRowSpacing);
    const int x = bar.x() + kRowTitleWidth + kRowSpacing;
    m_zoom->setGeometry(x, bar.y(), sliderWidth, rowHeight);
    m_size->setGeometry(x, bar.y() + rowHeight + 2, sliderWidth, rowHeight);
  }
  update();
}

QRectF MiniMagnifierLensSurface::lensRect() const { return m_lens.translated(m_frameOffset); }
QRectF MiniMagnifierLensSurface::barRect() const {
  return m_bar.isNull() ? QRectF() : m_bar.translated(m_frameOffset);
}

bool MiniMagnifierLensSurface::inLens(const QPointF& point) const {
  const QRectF lens = lensRect();
  if (lens.width() <= 1) return false;
  const QPointF offset = point - lens.center();
  const double radius = lens.width() / 2;
  return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void MiniMagnifierLensSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF lens = lensRect();
  const double d = lens.width();
  QPainterPath circle;
  circle.addEllipse(lens);
  painter.save();
  painter.setClipPath(circle);
  painter.fillPath(circle, palette().window());
  // A sample made for another size or zoom is not shown; the next capture replaces it.
  const auto& sample = m_bridge.sample();
  if (sample && std::abs(sample->diameter - d) < 0.5 && std::abs(sample->zoom - m_session.magnification()) < 0.001) {
    const QRectF target(lens.topLeft() + sample->placement.topLeft(),
                        QSizeF(std::max(1.0, sample->placement.width()), std::max(1.0, sample->placement.height())));
    painter.drawPixmap(target, sample->image, QRectF(sample->image.rect()));
  }
  painter.restore();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 255, 255, int(0.92 * 255)), 2));
  painter.drawEllipse(lens.adjusted(1, 1, -1, -1));
  painter.setPen(QPen(QColor(0, 0, 0, int(0.38 * 255)), 1));
  painter.drawEllipse(lens.adjusted(0.5, 0.5, -0.5, -0.5));

  const QRectF bar = barRect();
  if (bar.width() <= 0 || bar.height() <= 0) return;
  QColor fill = palette().window().color();
  fill.setAlphaF(0.86f);
  QColor outline = palette().windowText().color();
  outline.setAlphaF(0.14f);
  painter.setBrush(fill);
  painter.setPen(QPen(outline, 0.75));
  painter.drawRoundedRect(bar.adjusted(0.375, 0.375, -0.375, -0.375), kBarRadius, kBarRadius);
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  const QRect inner = bar.toRect().adjusted(8, 5, -8, -5);
  const int rowHeight = std::max(1, (inner.height() - 2) / 2);
  const QString values[2] = {m_session.magnificationLabel(), diameterText(m_session.lensDiameter())};
  const QString titles[2] = {QStringLiteral("Zoom"), QStringLiteral("Size")};
  for (int row = 0; row < 2; ++row) {
    const int y = inner.y() + row * (rowHeight + 2);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRect(inner.x(), y, kRowTitleWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, titles[row]);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(inner.right() - kRowValueWidth + 1, y, kRowValueWidth, rowHeight),
                     Qt::AlignRight | Qt::AlignVCenter, values[row]);
  }
}

void MiniMagnifierLensSurface::mousePressEvent(QMouseEvent* event) {
  // The bar between its sliders takes the click but starts nothing.
  if (event->button() != Qt::LeftButton || !inLens(event->position())) {
    event->accept();
    return;
  }
  m_dragStartPointer = event->globalPosition();
  m_session.fitCenter(m_bridge.containerSize());
  m_session.markLensMoved();
  m_dragStartCenter = m_session.center();
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void MiniMagnifierLensSurface::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragStartPointer || !m_dragStartCenter) {
    setCursor(lensRect().contains(event->position()) ? Qt::OpenHandCursor : Qt::ArrowCursor);
    return;
  }
  // Widget coordinates grow downwards like the content's: the lens follows the pointer's offset.
  const QPointF target = *m_dragStartCenter + (event->globalPosition() - *m_dragStartPointer);
  m_session.moveLens(target, m_bridge.containerSize());
  m_bridge.scheduleCapture();
  event->accept();
}

void MiniMagnifierLensSurface::mouseReleaseEvent(QMouseEvent* event) {
  m_dragStartPointer.reset();
  m_dragStartCenter.reset();
  setCursor(lensRect().contains(event->position()) ? Qt::OpenHandCursor : Qt::ArrowCursor);
  event->accept();
}

MiniMagnifierLensShadow::MiniMagnifierLensShadow(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_NoSystemBackground);
}

void MiniMagnifierLensShadow::place(const QRectF& lens, const QRectF& bar) {
  const QRectF all = bar.isNull() ? lens : lens.united(bar);
  const QRect area = all.toAlignedRect().adjusted(-kReach, -kReach, kReach, kReach);
  setGeometry(area);
  m_lens = lens.translated(-QPointF(area.topLeft()));
  m_bar = bar.isNull() ? QRectF() : bar.translated(-QPointF(area.topLeft()));
  update();
}

void MiniMagnifierLensShadow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // A blur drawn as rings of falling opacity: the lens's deeper (0.26, radius 7, 3 down), the
  // bar's lighter (0.12, radius 3, 1 down).
  const auto soft = [&painter](const QRectF& shape, double corner, double opacity, int radius, double drop) {
    for (int i = radius; i >= 1; --i) {
      const double alpha = opacity * (1.0 - double(i) / (radius + 1)) / radius * 2;
      painter.setBrush(QColor(0, 0, 0, int(std::clamp(alpha, 0.0, 1.0) * 255)));
      const QRectF grown = shape.adjusted(-i, -i, i, i).translated(0, drop);
      if (corner < 0) painter.drawEllipse(grown);
      else painter.drawRoundedRect(grown, corner + i, corner + i);
    }
  };
  if (!m_bar.isNull()) soft(m_bar, kShadowBarCorner, 0.12, 3, 1);
  soft(m_lens, -1, 0.26, 7, 3);
}
