#include "camera/engine/camera_core.h"

#include "camera/pipeline/camera_core_preview_presenting.h"

namespace {

int previewIndex(CameraCoreCameraSlot slot) { return slot == CameraCoreCameraSlot::primary ? 0 : 1; }
QString previewCameraNumber(CameraCoreCameraSlot slot) {
  return slot == CameraCoreCameraSlot::primary ? QStringLiteral("1") : QStringLiteral("2");
}

}  // namespace

void CameraCore::attachPreview(QObject* view) { attachPreviewFor(CameraCoreCameraSlot::primary, view); }
void CameraCore::attachSecondaryPreview(QObject* view) { attachPreviewFor(CameraCoreCameraSlot::secondary, view); }
void CameraCore::detachPreview(QObject* view) { detachPreviewFor(CameraCoreCameraSlot::primary, view); }
void CameraCore::detachSecondaryPreview(QObject* view) { detachPreviewFor(CameraCoreCameraSlot::secondary, view); }

void CameraCore::attachPreviewFor(CameraCoreCameraSlot slot, QObject* view) {
  if (!view || !dynamic_cast<CameraCorePreviewPresenting*>(view)) {
    log(slot == CameraCoreCameraSlot::primary
            ? QStringLiteral("attachPreview: view must conform to CameraCorePreviewPresenting")
            : QStringLiteral("attachSecondaryPreview: view must conform to CameraCorePreviewPresenting"));
    return;
  }
  const QPointer<QObject> guarded(view);
  const int index = previewIndex(slot);
  m_sessionQueue.sync([&] {
    m_attachedPreviewViews[index] = guarded;
    m_previewPresenters[index] = guarded;
  });
  log(QStringLiteral("Registered filtered preview consumer (Camera %1).").arg(previewCameraNumber(slot)));
}

void CameraCore::detachPreviewFor(CameraCoreCameraSlot slot, QObject* view) {
  const int index = previewIndex(slot);
  bool presenterCleared = false;
  m_sessionQueue.sync([&] {
    if (m_attachedPreviewViews[index].data() == view) m_attachedPreviewViews[index].clear();
    if (view && m_previewPresenters[index].data() == view) {
      m_previewPresenters[index].clear();
      presenterCleared = true;
    }
  });
  if (presenterCleared)
    log(QStringLiteral("Detached filtered preview consumer (Camera %1).").arg(previewCameraNumber(slot)));
}

void CameraCore::refreshPreviewPresenters() {
  m_sessionQueue.sync([this] { refreshPreviewPresentersLocked(); });
}

void CameraCore::refreshPreviewPresentersLocked() {
  for (int index = 0; index < 2; ++index)
    if (m_attachedPreviewViews[index] && dynamic_cast<CameraCorePreviewPresenting*>(m_attachedPreviewViews[index].data()))
      m_previewPresenters[index] = m_attachedPreviewViews[index];
}

bool CameraCore::hasPreviewPresenter(CameraCoreCameraSlot slot) {
  bool present = false;
  m_sessionQueue.sync([&] { present = !m_previewPresenters[previewIndex(slot)].isNull(); });
  return present;
}

void CameraCore::presentPreview(CameraCoreCameraSlot slot, const PixelBuffer& processed) {
  // Without a presenter no image is made at all.
  const QPointer<QObject> presenter = m_previewPresenters[previewIndex(slot)];
  if (presenter.isNull()) return;
  const QImage image = makePreviewImage(processed);
  if (image.isNull()) return;
  Scheduler::main().async([presenter, image] {
    if (auto* target = dynamic_cast<CameraCorePreviewPresenting*>(presenter.data())) target->presentPreviewImage(image);
  });
}
