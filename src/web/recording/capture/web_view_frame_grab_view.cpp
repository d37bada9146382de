#include "web/recording/capture/web_view_frame_grab_view.h"

#include "web/recording/capture/web_view_frame_rasterizer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace WebViewFrameGrab {

double captureScale(const QWidget* view) {
  std::optional<double> windowScale;
  if (view) {
    if (const QWidget* top = view->window(); top && top->windowHandle()) windowScale = top->windowHandle()->devicePixelRatio();
  }
  std::optional<double> screenScale;
  if (QScreen* screen = QGuiApplication::primaryScreen()) screenScale = screen->devicePixelRatio();
  return WebViewFrameRasterizer::captureScale(windowScale, screenScale);
}

QSize capturePixelSize(const QWidget* view) {
  // A view with nothing to show (never laid out, or squeezed to nothing) cannot be recorded.
  if (!view || view->width() <= 0 || view->height() <= 0) return QSize(0, 0);
  return WebViewFrameRasterizer::capturePixelSize(QSizeF(view->rect().size()), captureScale(view));
}

QImage grab(QWidget* view) {
  if (!view || view->width() <= 0 || view->height() <= 0) return {};
  return view->grab().toImage();
}

PixelBuffer renderViewLayer(QWidget* view, int width, int height) {
  if (!view || width <= 0 || height <= 0) return {};
  PixelBuffer buffer = WebViewFrameRasterizer::makeZeroedFrame(width, height, nullptr);
  if (buffer.isNull()) return {};
  const QRect bounds = view->rect();
  if (bounds.width() <= 0 || bounds.height() <= 0) return {};
  QImage target = WebViewFrameRasterizer::frameImage(buffer);
  QPainter painter(&target);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.scale(double(width) / bounds.width(), double(height) / bounds.height());
  view->render(&painter, QPoint(), QRegion(bounds), QWidget::DrawChildren);
  painter.end();
  return buffer;
}

std::optional<WebViewWindowPlacement> windowPlacement(QWidget* view) {
  if (!view || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  QWidget* top = view->window();
  QWindow* handle = top ? top->windowHandle() : nullptr;
  if (!handle) return std::nullopt;
  WebViewWindowPlacement placement;
  placement.window = quint32(handle->winId());
  const double scale = handle->devicePixelRatio() > 0 ? handle->devicePixelRatio() : 1.0;
  const QPointF origin = QPointF(view->mapTo(top, QPoint(0, 0))) * scale;
  const QSizeF size = QSizeF(view->size()) * scale;
  placement.rect = QRectF(origin, size).toAlignedRect();
  placement.covered = !view->isVisible() || !handle->isExposed() || view->width() <= 0 || view->height() <= 0;
  // Whatever lies on top at the view's corners and centre must be the view (or part of it).
  const QRect inner = view->rect().adjusted(1, 1, -1, -1);
  for (const QPoint& at : {inner.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
    if (placement.covered) break;
    QWidget* onTop = top->childAt(view->mapTo(top, at));
    if (!onTop) onTop = top;
    placement.covered = onTop != view && !view->isAncestorOf(onTop);
  }
  return placement;
}

PixelBuffer renderViewLayerEnsuringSize(QWidget* view, int width, int height) {
  if (!view || width <= 0 || height <= 0) return {};
  if (view->width() <= 0 || view->height() <= 0) {
    const double scale = captureScale(view);
    view->resize(qRound(width / scale), qRound(height / scale));
  }
  return renderViewLayer(view, width, height);
}

}  // namespace WebViewFrameGrab
