#include "history_windows/recent_capture_screenshot_zoom_view.h"

#include "history/recent_capture_screenshot_zoom_state.h"
#include "history_windows/capture_history_sheet_parts.h"
#include "history_windows/recent_capture_frames.h"
#include "history_windows/recent_capture_fullscreen_presenter.h"
#include "history_windows/recent_capture_playback_controls.h"
#include "ui/theme/informational_card_theme_context.h"
#include "ui/theme/views/themed_root.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

CenteredImageDocumentView::CenteredImageDocumentView(QWidget* parent) : QWidget(parent) {}

void CenteredImageDocumentView::setImage(const QImage& image) {
  m_image = image;
  update();
}

void CenteredImageDocumentView::setDisplaySize(const QSizeF& size) {
  m_displaySize = QSizeF(std::max(1.0, size.width()), std::max(1.0, size.height()));
}

void CenteredImageDocumentView::layoutDocument(const QSize& viewport) {
  const QSizeF s = m_displaySize;
  const QSizeF document(std::max(s.width(), double(viewport.width())), std::max(s.height(), double(viewport.height())));
  const QPointF origin(std::max(0.0, (document.width() - s.width()) * 0.5),
                       std::max(0.0, (document.height() - s.height()) * 0.5));
  const QSize documentSize = document.toSize();
  if (size() != documentSize) resize(documentSize);
  const QRectF imageRect(origin, s);
  if (imageRect != m_imageRect) {
    m_imageRect = imageRect;
    update();
  }
}

void CenteredImageDocumentView::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(m_imageRect, m_image);
}

ScreenshotImageScrollView::ScreenshotImageScrollView(QWidget* parent)
    : QScrollArea(parent), m_document(new CenteredImageDocumentView) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setWidgetResizable(false);
  setWidget(m_document);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setFocusPolicy(Qt::StrongFocus);
}

void ScreenshotImageScrollView::relayout() { m_document->layoutDocument(viewport()->size()); }

void ScreenshotImageScrollView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

void ScreenshotImageScrollView::requestZoom(double factor) {
  if (onZoomChange) onZoomChange(factor);
}

void ScreenshotImageScrollView::magnify(Qt::NativeGestureType phase, double magnification) {
  if (phase == Qt::BeginNativeGesture) {
    m_magnifyBaseScale = m_zoomScale;
    return;
  }
  if (phase != Qt::ZoomNativeGesture && phase != Qt::EndNativeGesture) return;
  const double next = RecentCaptureScreenshotZoomState::clamped(m_magnifyBaseScale * (1 + magnification));
  if (std::abs(next - m_zoomScale) > RecentCaptureScreenshotZoomState::kPinchThreshold) requestZoom(next);
  if (phase == Qt::EndNativeGesture) m_magnifyBaseScale = next;
}

void ScreenshotImageScrollView::smartMagnify() {
  const double next = m_zoomScale > RecentCaptureScreenshotZoomState::kZoomedInThreshold ? 1.0 : 1.25;
  requestZoom(next);
  m_magnifyBaseScale = next;
}

bool ScreenshotImageScrollView::handleGesture(QEvent* event) {
  if (event->type() != QEvent::NativeGesture) return false;
  auto* gesture = static_cast<QNativeGestureEvent*>(event);
  switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
    case Qt::EndNativeGesture:
      magnify(gesture->gestureType(), 0);
      return true;
    case Qt::ZoomNativeGesture: {
      // Qt reports each step's change; the pinch accumulates it over the base.
      const double total = (m_zoomScale / std::max(0.001, m_magnifyBaseScale)) * (1 + gesture->value()) - 1;
      magnify(Qt::ZoomNativeGesture, total);
      return true;
    }
    case Qt::SmartZoomNativeGesture:
      smartMagnify();
      return true;
    default: return false;
  }
}

bool ScreenshotImageScrollView::event(QEvent* event) {
  if (handleGesture(event)) return true;
  return QScrollArea::event(event);
}

bool ScreenshotImageScrollView::viewportEvent(QEvent* event) {
  if (handleGesture(event)) return true;
  if (event->type() == QEvent::Resize && onViewportResized) onViewportResized();
  return QScrollArea::viewportEvent(event);
}

void ScreenshotImageScrollView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Ctrl+wheel zooms like a pinch: a notch is a tenth.
    const double notches = event->angleDelta().y() / 120.0;
    const double next = RecentCaptureScreenshotZoomState::clamped(m_zoomScale * (1 + 0.1 * notches));
    if (std::abs(next - m_zoomScale) > RecentCaptureScreenshotZoomState::kPinchThreshold) requestZoom(next);
    m_magnifyBaseScale = next;
    event->accept();
    return;
  }
  const QSize clip = viewport()->size();
  const QSize document = m_document->size();
  if (document.width() > clip.width() + 0.5 || document.height() > clip.height() + 0.5) {
    QScrollArea::wheelEvent(event);
    return;
  }
  // The image fits: the enclosing view scrolls.
  event->ignore();
}

void ScreenshotImageScrollView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (onDoubleClick) onDoubleClick();
}

void ScreenshotImageScrollView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_zoomScale > RecentCaptureScreenshotZoomState::kZoomedInThreshold) {
    m_isPanning = true;
    m_panStartLocation = event->globalPosition().toPoint();
    m_panStartScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    event->accept();
    return;
  }
  QScrollArea::mousePressEvent(event);
}

void ScreenshotImageScrollView::mouseMoveEvent(QMouseEvent* event) {
  if (m_isPanning) {
    const QPoint delta = event->globalPosition().toPoint() - m_panStartLocation;
    horizontalScrollBar()->setValue(m_panStartScroll.x() - delta.x());  // clamped by the bars
    verticalScrollBar()->setValue(m_panStartScroll.y() - delta.y());
    event->accept();
    return;
  }
  QScrollArea::mouseMoveEvent(event);
}

void ScreenshotImageScrollView::mouseReleaseEvent(QMouseEvent* event) {
  if (m_isPanning) {
    m_isPanning = false;
    event->accept();
    return;
  }
  QScrollArea::mouseReleaseEvent(event);
}

RecentCaptureScreenshotZoomViewport::RecentCaptureScreenshotZoomViewport(const QImage& image,
                                                                         RecentCaptureScreenshotZoomState* zoomState,
                                                                         std::function<void()> onDoubleClick,
                                                                         QWidget* parent)
    : QWidget(parent), m_image(image), m_zoomState(zoomState), m_scroll(new ScreenshotImageScrollView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_scroll);
  setMinimumHeight(0);
  m_scroll->documentView()->setImage(image);
  m_scroll->onDoubleClick = std::move(onDoubleClick);
  // The fitted size follows the area the image is shown in, which is known only once laid out.
  m_scroll->onViewportResized = [this] { update(); };
  QPointer<RecentCaptureScreenshotZoomState> state = zoomState;
  m_scroll->onZoomChange = [state](double factor) {
    if (state) state->setZoom(factor);
  };
  if (zoomState)
    connect(zoomState, &RecentCaptureScreenshotZoomState::zoomScaleChanged, this,
            &RecentCaptureScreenshotZoomViewport::update);
  update();
}

QSizeF RecentCaptureScreenshotZoomViewport::displaySizeFor(const QSizeF& image, const QSizeF& offered,
                                                           double zoomScale) {
  QSizeF fitted = offered;
  if (image.width() > 0 && image.height() > 0 && offered.width() > 0 && offered.height() > 0) {
    const double scale = std::min(offered.width() / image.width(), offered.height() / image.height());
    fitted = image * scale;
  }
  return fitted * zoomScale;
}

QSizeF RecentCaptureScreenshotZoomViewport::displaySize() const { return m_scroll->documentView()->displaySize(); }

void RecentCaptureScreenshotZoomViewport::update() {
  const double zoom = m_zoomState ? m_zoomState->zoomScale() : 1.0;
  const QSizeF imageSize = m_image.isNull() ? QSizeF() : QSizeF(m_image.size()) / m_image.devicePixelRatio();
  m_scroll->documentView()->setDisplaySize(displaySizeFor(imageSize, QSizeF(m_scroll->viewport()->size()), zoom));
  m_scroll->setZoomScale(zoom);
  m_scroll->relayout();
}

void RecentCaptureScreenshotZoomViewport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

RecentCaptureScreenshotZoomControls::RecentCaptureScreenshotZoomControls(RecentCaptureScreenshotZoomState* zoomState,
                                                                         double maxZoom, const QColor& accentColor,
                                                                         bool showsFullscreenButton,
                                                                         std::function<void()> onFullscreen,
                                                                         QWidget* parent)
    : QWidget(parent), m_zoomState(zoomState), m_maxZoom(maxZoom) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  m_zoomOut = new CaptureSymbolButton(QStringLiteral("minus.magnifyingglass"), 16, accentColor, this);
  m_zoomOut->setAccessibleName(QStringLiteral("Zoom out"));
  m_label = new QLabel(this);
  m_label->setMinimumWidth(44);
  m_label->setAlignment(Qt::AlignCenter);
  QFont labelFont = font();
  labelFont.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  labelFont.setPixelSize(12);
  labelFont.setWeight(QFont::Medium);
  m_label->setFont(labelFont);
  m_zoomIn = new CaptureSymbolButton(QStringLiteral("plus.magnifyingglass"), 16, accentColor, this);
  m_zoomIn->setAccessibleName(QStringLiteral("Zoom in"));
  m_fit = new QPushButton(QStringLiteral("Fit"), this);
  m_fit->setFlat(true);
  m_fit->setAutoDefault(false);
  m_fit->setAccessibleName(QStringLiteral("Fit to window"));
  CaptureHistorySheetParts::useReadableTint(m_fit, accentColor);
  m_fit->setCursor(Qt::PointingHandCursor);

  row->addWidget(m_zoomOut);
  row->addWidget(m_label);
  row->addWidget(m_zoomIn);
  row->addStretch(1);
  row->addSpacing(8);
  row->addWidget(m_fit);
  if (showsFullscreenButton && onFullscreen) {
    m_fullscreen = new CaptureSymbolButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), 16, accentColor, this);
    m_fullscreen->setAccessibleName(QStringLiteral("Fullscreen"));
    m_fullscreen->setToolTip(QStringLiteral("Fullscreen preview"));
    connect(m_fullscreen, &CaptureSymbolButton::clicked, this, [onFullscreen] { onFullscreen(); });
    row->addWidget(m_fullscreen);
  }
  connect(m_zoomOut, &CaptureSymbolButton::clicked, this, [this] {
    if (m_zoomState) m_zoomState->zoomOut();
  });
  connect(m_zoomIn, &CaptureSymbolButton::clicked, this, [this] {
    if (m_zoomState) m_zoomState->zoomIn();
  });
  connect(m_fit, &QPushButton::clicked, this, [this] {
    if (m_zoomState) m_zoomState->zoomToFit();
  });
  if (zoomState)
    connect(zoomState, &RecentCaptureScreenshotZoomState::zoomScaleChanged, this,
            &RecentCaptureScreenshotZoomControls::refresh);
  refresh();
}

void RecentCaptureScreenshotZoomControls::refresh() {
  const double zoom = m_zoomState ? m_zoomState->zoomScale() : 1.0;
  m_zoomOut->setEnabled(zoom > 1);
  m_zoomIn->setEnabled(zoom < m_maxZoom);
  m_label->setText(RecentCaptureScreenshotZoomState::zoomLabel(zoom));
}

RecentCaptureScreenshotZoomPreview::RecentCaptureScreenshotZoomPreview(
    const QImage& image, std::optional<double> maxPreviewHeight, const QColor& accentColor, const QUuid& resetToken,
    RecentCaptureScreenshotZoomState* zoomState, std::function<void()> onFullscreen, QWidget* parent)
    : QWidget(parent), m_resetToken(resetToken), m_zoomState(zoomState), m_accent(accentColor) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  auto* frame = new RecentCaptureRoundedFrame(std::nullopt, this);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  m_viewport = new RecentCaptureScreenshotZoomViewport(image, zoomState, onFullscreen, frame);
  frameLayout->addWidget(m_viewport);
  if (maxPreviewHeight) frame->setFixedHeight(int(*maxPreviewHeight));
  stack->addWidget(frame, 1);

  auto* bar = new RecentCaptureControlsCard(accentColor, this);
  auto* barLayout = new QVBoxLayout(bar);
  barLayout->setContentsMargins(12, 10, 12, 10);
  m_controls = new RecentCaptureScreenshotZoomControls(zoomState, RecentCaptureScreenshotZoomState::kMaximum,
                                                       accentColor, true, onFullscreen, bar);
  barLayout->addWidget(m_controls);
  stack->addWidget(bar);

  if (zoomState) {
    connect(zoomState, &RecentCaptureScreenshotZoomState::zoomScaleChanged, this,
            [this] { emit scrollLockChanged(isScrollLocked()); });
  }
}

bool RecentCaptureScreenshotZoomPreview::isScrollLocked() const { return m_zoomState && m_zoomState->isZoomedIn(); }

void RecentCaptureScreenshotZoomPreview::setResetToken(const QUuid& token) {
  if (token == m_resetToken) return;
  m_resetToken = token;
  if (m_zoomState) m_zoomState->setZoom(1);
}

void RecentCaptureScreenshotZoomPreview::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // The full-screen window it opened goes with it.
  if (!event->spontaneous()) RecentCaptureFullscreenPresenter::dismissScreenshot();
}
