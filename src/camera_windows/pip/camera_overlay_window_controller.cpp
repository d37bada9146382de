#include "camera_windows/pip/camera_overlay_window_controller.h"

#include "camera_windows/pip/camera_overlay_capture_service.h"
#include "camera/model/camera_picture_aspect.h"
#include "recording/engine/sck/pip/camera_pip_core.h"
#include "camera/pipeline/camera_core_preview_presenting.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"
#include "ui/windows/views/all_workspaces_keeper.h"
#include "ui/windows/views/quillora_borderless_window_movement_controller.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>

CameraOverlayBubbleWindow::CameraOverlayBubbleWindow(CameraOverlayCaptureService& service, double cornerRadius,
                                                     bool mirrored)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_service(service),
      m_cornerRadius(cornerRadius),
      m_mirrored(mirrored) {
  setObjectName(QStringLiteral("CameraOverlayBubble"));
  setWindowTitle(QStringLiteral("Camera"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::NoFocus);
  connect(&m_service, &CameraOverlayCaptureService::frameAvailable, this, [this] {
    if (const std::optional<PixelBuffer> frame = m_service.latestFrame()) {
      m_frame = makePreviewImage(*frame);
      update();
    }
  });
  // The camera went away: no last picture stays behind.
  connect(&m_service, &CameraOverlayCaptureService::cameraChanged, this, [this] {
    m_frame = QImage();
    update();
  });
}

void CameraOverlayBubbleWindow::setContent(double cornerRadius, bool mirrored) {
  m_cornerRadius = cornerRadius;
  m_mirrored = mirrored;
  update();
}

void CameraOverlayBubbleWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
  painter.setClipPath(clip);
  if (m_frame.isNull()) {
    painter.fillRect(rect(), QColor(0, 0, 0, 200));
    if (showsNoCameraNotice()) {
      // No camera to show: say so rather than show an empty bubble.
      QFont font = painter.font();
      font.setPixelSize(std::clamp(height() / 7, 11, 18));
      font.setWeight(QFont::DemiBold);
      painter.setFont(font);
      painter.setPen(QColor(255, 255, 255, 235));
      // Other cameras connected: the chosen one is what is missing (and waited for).
      const bool otherCameras = m_service.cameraDevice(std::nullopt) != nullptr;
      painter.drawText(QRectF(rect()).adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap,
                       otherCameras ? QStringLiteral("Camera disconnected") : QStringLiteral("No camera connected"));
    }
    return;
  }
  if (m_mirrored) {
    painter.translate(width(), 0);
    painter.scale(-1, 1);
  }
  // The picture fills the bubble and its overflow is cropped, as in the recorded picture-in-picture.
  const double aspect = height() > 0 ? double(width()) / height() : CameraPictureAspect::kPictureInPicture;
  painter.drawImage(QRectF(rect()), m_frame, QRectF(CameraPictureAspect::fillSource(m_frame.size(), aspect)));
}

bool CameraOverlayBubbleWindow::showsNoCameraNotice() const { return m_frame.isNull() && !m_service.videoInput(); }

void CameraOverlayBubbleWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && handleRect().contains(event->position().toPoint())) {
    m_resizing = true;
    m_lastResizePoint = event->globalPosition().toPoint();
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void CameraOverlayBubbleWindow::mouseMoveEvent(QMouseEvent* event) {
  if (!m_resizing) return QWidget::mouseMoveEvent(event);
  const QPoint now = event->globalPosition().toPoint();
  const QPoint delta = now - m_lastResizePoint;
  m_lastResizePoint = now;
  if (!delta.isNull()) emit resizeDragged(delta.x(), delta.y());
}

void CameraOverlayBubbleWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_resizing) return QWidget::mouseReleaseEvent(event);
  mouseMoveEvent(event);
  m_resizing = false;
}

CameraOverlayWindowController::CameraOverlayWindowController(CameraOverlayCaptureService& service,
                                                             AppSettings& settings, QObject* parent)
    : QObject(parent), m_service(service), m_settings(settings) {
  const QSizeF size = cameraSize(settings.cameraSizePreset());
  const QPointF origin =
      initialOrigin(settings.cameraPositionPreset(), size, settings.cameraSafeMargin(), primaryScreen());
  m_window = new CameraOverlayBubbleWindow(service, CameraPiPCore::cornerRadius(size.width(), size.height()),
                                           settings.cameraMirrorEnabled());
  m_window->setGeometry(QRectF(origin, size).toRect());
  connect(m_window, &CameraOverlayBubbleWindow::resizeDragged, this,
          [this](int dx, int dy) { resizeBy(dx, dy); });
  keepOnAllWorkspaces(m_window);
  QuilloraBorderlessWindowMovementController::shared().registerWindow(m_window, true);
  // Installed after the mover's filter, so this one sees the release first: the drop is
  // aligned and stored even when the mover ends its drag on it.
  qApp->installEventFilter(this);
}

CameraOverlayWindowController::~CameraOverlayWindowController() {
  qApp->removeEventFilter(this);
  if (m_excludedWindowId) CaptureExclusionRegistry::shared().unregisterWindow(m_excludedWindowId);
  if (m_window) {
    QuilloraBorderlessWindowMovementController::shared().unregisterWindow(m_window);
    m_window->hide();
    m_window->deleteLater();
  }
}

QScreen* CameraOverlayWindowController::primaryScreen() {
  if (QScreen* screen = QGuiApplication::screenAt(QPoint(0, 0))) return screen;
  return QGuiApplication::primaryScreen();
}

QPointF CameraOverlayWindowController::initialOrigin(const QString& preset, const QSizeF& size, double m,
                                                     QScreen* screen) {
  if (!screen) return QPointF(100, 100);
  const QRectF v = screen->availableGeometry();
  const double left = v.left() + m;
  const double right = v.x() + v.width() - size.width() - m;
  const double top = v.top() + m;
  const double bottom = v.y() + v.height() - size.height() - m;
  if (preset == QLatin1String("topLeft")) return {left, top};
  if (preset == QLatin1String("topRight")) return {right, top};
  if (preset == QLatin1String("bottomLeft")) return {left, bottom};
  return {right, bottom};
}

QRectF CameraOverlayWindowController::marginAlignedFrame(const QRectF& frame, const QRectF& v, double m) {
  QRectF f = frame;
  const double vRight = v.x() + v.width();
  const double vBottom = v.y() + v.height();
  if (std::abs(f.x() - (v.x() + m)) < kAlignmentDistance) f.moveLeft(v.x() + m);
  if (std::abs(f.x() + f.width() - (vRight - m)) < kAlignmentDistance) f.moveLeft(vRight - m - f.width());
  // The bottom line first, as the layout's origin lies at the bottom.
  if (std::abs(f.y() + f.height() - (vBottom - m)) < kAlignmentDistance) f.moveTop(vBottom - m - f.height());
  if (std::abs(f.y() - (v.y() + m)) < kAlignmentDistance) f.moveTop(v.y() + m);
  return f;
}

QRectF CameraOverlayWindowController::clampedToVisibleFrame(const QRectF& frame, const QRectF& v, double m) {
  QRectF f = frame;
  const double vRight = v.x() + v.width();
  const double vBottom = v.y() + v.height();
  if (f.x() + f.width() > vRight - m) f.moveLeft(vRight - f.width() - m);
  if (f.x() < v.x() + m) f.moveLeft(v.x() + m);
  if (f.y() < v.y() + m) f.moveTop(v.y() + m);
  if (f.y() + f.height() > vBottom - m) f.moveTop(vBottom - f.height() - m);
  return f;
}

namespace {
// Mirrors a rectangle about the horizontal centre line of `visible`: screen rows to the layout's
// upward y and back.
QRectF flippedIn(const QRectF& r, const QRectF& visible) {
  return QRectF(r.x(), 2 * visible.y() + visible.height() - r.y() - r.height(), r.width(), r.height());
}
}  // namespace

QRectF CameraOverlayWindowController::placedFrame(const QRectF& visible, const QSizeF& size, double nx, double ny) {
  return flippedIn(CameraPiPCore::placement(visible, size, nx, ny), visible);
}

void CameraOverlayWindowController::storePosition(const QRectF& frame, const QRectF& visible, AppSettings& settings) {
  CameraPiPCore::storeNormalizedPosition(flippedIn(frame, visible), visible, settings);
}

void CameraOverlayWindowController::setFrame(const QRectF& frame) {
  if (!m_window) return;
  m_window->setGeometry(QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height())));
  m_window->update();
}

void CameraOverlayWindowController::present(QScreen* screen, double margin, bool useStoredMargin) {
  if (!screen || !m_window) return;
  const QSizeF size = m_window->size();
  const double m = useStoredMargin ? m_settings.cameraSafeMargin() : margin;
  const CameraPiPCore::Snapshot layout = CameraPiPCore::currentLayout(m_settings);
  const QRectF visible = screen->availableGeometry();
  setFrame(marginAlignedFrame(placedFrame(visible, size, layout.normalizedX, layout.normalizedY), visible, m));
  m_window->show();
  m_window->raise();
  const auto id = static_cast<quint32>(m_window->winId());
  if (id != m_excludedWindowId) {
    if (m_excludedWindowId) CaptureExclusionRegistry::shared().unregisterWindow(m_excludedWindowId);
    m_excludedWindowId = id;
    CaptureExclusionRegistry::shared().registerWindow(id);
  }
}

void CameraOverlayWindowController::resizeBy(double dx, double dy) {
  if (!m_window) return;
  const QRectF old = m_window->geometry();
  const double width = std::max(kMinimumWidth, old.width() + dx);
  // Dragging the bottom-right handle down is the layout's negative upward movement.
  const double height = std::max(kMinimumHeight, old.height() - dy);
  QRectF frame(old.x(), old.y() + old.height() - height, width, height);
  if (QScreen* screen = m_window->screen())
    frame = marginAlignedFrame(frame, screen->availableGeometry(), m_settings.cameraSafeMargin());
  setFrame(frame);
}

void CameraOverlayWindowController::handleMouseUp() {
  if (!m_window || !m_window->isVisible()) return;
  QScreen* screen = m_window->screen();
  if (!screen) return;
  const QRectF visible = screen->availableGeometry();
  const QRectF frame = marginAlignedFrame(m_window->geometry(), visible, m_settings.cameraSafeMargin());
  setFrame(frame);
  storePosition(frame, visible, m_settings);
}

bool CameraOverlayWindowController::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    handleMouseUp();
  return false;
}
