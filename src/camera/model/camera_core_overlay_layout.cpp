#include "camera/model/camera_core_overlay_payload.h"

#include <algorithm>
#include <cmath>

double CameraCoreOverlayLayout::clampedSizePercent(double sizePercent) {
  return CameraCoreOverlayDocuments::clampedSizePercent(sizePercent);
}

QSizeF CameraCoreOverlayLayout::overlaySize(QSizeF imageSize, QSizeF canvasSize, double sizePercent) {
  if (!(imageSize.width() > 0) || !(imageSize.height() > 0) || !(canvasSize.width() > 0) || !(canvasSize.height() > 0))
    return {0, 0};
  const double height = clampedSizePercent(sizePercent) * canvasSize.height();
  const double width = height * imageSize.width() / imageSize.height();
  if (width > canvasSize.width()) return {canvasSize.width(), height * canvasSize.width() / width};
  return {width, height};
}

namespace {
// The largest origin that keeps an extent inside the unit, and the old coordinate limited to it.
double cameraOverlayPulledInside(double origin, double extent, double canvas) {
  const double maximum = 1 - extent / canvas;
  return std::min(std::max(maximum, 0.0), std::max(origin, 0.0));
}
}  // namespace

CameraCoreOverlayLayout CameraCoreOverlayLayout::clamped(QSizeF imageSize, QSizeF canvasSize) const {
  CameraCoreOverlayLayout result;
  result.sizePercent = clampedSizePercent(sizePercent);
  if (!(canvasSize.width() > 0) || !(canvasSize.height() > 0)) return result;
  const QSizeF size = overlaySize(imageSize, canvasSize, sizePercent);
  result.originNormalized = QPointF(cameraOverlayPulledInside(originNormalized.x(), size.width(), canvasSize.width()),
                                    cameraOverlayPulledInside(originNormalized.y(), size.height(), canvasSize.height()));
  return result;
}

QRectF CameraCoreOverlayLayout::frame(QSizeF imageSize, QSizeF canvasSize) const {
  return QRectF(QPointF(originNormalized.x() * canvasSize.width(), originNormalized.y() * canvasSize.height()),
                overlaySize(imageSize, canvasSize, sizePercent));
}

QRectF CameraCoreOverlayLayout::compositingFrame(QSizeF imageSize, QSizeF canvasSize) const {
  const QRectF top = frame(imageSize, canvasSize);
  return QRectF(top.x(), canvasSize.height() - top.y() - top.height(), top.width(), top.height());
}

CameraCoreOverlayPayload CameraCoreOverlayPayload::make(QImage image, QSizeF imagePixelSize,
                                                        CameraCoreOverlayLayout layout, double opacity) {
  CameraCoreOverlayPayload payload;
  payload.image = std::move(image);
  payload.imagePixelSize = imagePixelSize;
  payload.layout = layout;
  payload.opacity = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
  return payload;
}

namespace CameraCoreOverlayDocuments {

CameraCoreOverlayLayout layoutOf(const CameraCoreOverlayDocumentSlot& slot) {
  return {clampedSizePercent(slot.sizePercent), QPointF(slot.normalizedX, slot.normalizedY)};
}

void setLayout(CameraCoreOverlayDocumentSlot& slot, const CameraCoreOverlayLayout& layout) {
  slot.sizePercent = layout.sizePercent;
  slot.normalizedX = layout.originNormalized.x();
  slot.normalizedY = layout.originNormalized.y();
}

QPointF defaultOrigin(int index) {
  const CameraCoreOverlayDocumentSlot slot = defaultSlot(index);
  return {slot.normalizedX, slot.normalizedY};
}

CameraCoreOverlayLayout defaultLayout(int slotIndex, QSizeF imageSize, QSizeF canvasSize) {
  return CameraCoreOverlayLayout{CameraCoreOverlayLayout::defaultSizePercent, defaultOrigin(slotIndex)}.clamped(
      imageSize, canvasSize);
}

}  // namespace CameraCoreOverlayDocuments
