#include "recording/engine/sck/pip/camera_pip_core.h"

#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"

#include <algorithm>

namespace CameraPiPCore {

Snapshot currentLayout(const AppSettings& settings) {
  Snapshot snapshot;
  snapshot.normalizedX = settings.cameraPiPNormalizedX();
  snapshot.normalizedY = settings.cameraPiPNormalizedY();
  snapshot.sizePreset = settings.cameraSizePreset();
  const QSizeF size = cameraSize(snapshot.sizePreset);
  snapshot.pipWidth = size.width();
  snapshot.pipHeight = size.height();
  snapshot.mirrorEnabled = settings.cameraMirrorEnabled();
  snapshot.safeMargin = settings.cameraSafeMargin();
  return snapshot;
}

QRectF placement(const QRectF& container, const QSizeF& size, double normalizedX, double normalizedY) {
  return QRectF(container.x() + (container.width() - size.width()) * normalizedX,
                container.y() + (container.height() - size.height()) * normalizedY, size.width(), size.height());
}

double cornerRadius(double pipWidth, double pipHeight) {
  if (!(pipWidth > 0) || !(pipHeight > 0)) {
    qlog(QStringLiteral("⚠️ AppSettings: Invalid PiP dimensions for corner radius, using default"));
    return 12;
  }
  return std::max(std::min(pipWidth, pipHeight) * 0.075, 4.0);
}

QRectF toRows(const QRectF& yUpRect, double frameHeight) {
  return QRectF(yUpRect.x(), frameHeight - yUpRect.y() - yUpRect.height(), yUpRect.width(), yUpRect.height());
}

namespace {
double normalisedAxis(double stored, double offset, double freeSpace) {
  if (!(freeSpace > 0)) return stored;
  const double value = std::min(offset / freeSpace, 1.0);
  return value >= 0 ? value : 0.0;  // NaN too
}
}  // namespace

void storeNormalizedPosition(const QRectF& windowFrame, const QRectF& visible, AppSettings& settings) {
  const double x = normalisedAxis(settings.cameraPiPNormalizedX(), windowFrame.x() - visible.x(),
                                  visible.width() - windowFrame.width());
  const double y = normalisedAxis(settings.cameraPiPNormalizedY(), windowFrame.y() - visible.y(),
                                  visible.height() - windowFrame.height());
  settings.setCameraPiPNormalizedX(x);
  settings.setCameraPiPNormalizedY(y);
}

}  // namespace CameraPiPCore
