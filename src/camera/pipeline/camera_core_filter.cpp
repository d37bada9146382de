#include "camera/pipeline/camera_core_filter.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <mutex>

namespace {

// Looks get their own few threads: the shared pool may be busy with other work, and a frame
// must not wait behind it.
QThreadPool& cameraLookWorkers() {
  static QThreadPool* pool = [] {
    auto* created = new QThreadPool;
    created->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    created->setExpiryTimeout(-1);
    return created;
  }();
  return *pool;
}

constexpr int kMinimumRowsPerWorker = 64;

}  // namespace

QString displayName(CameraCoreFilterID id) {
  switch (id) {
    case CameraCoreFilterID::none: return QStringLiteral("None");
    case CameraCoreFilterID::grayscale: return QStringLiteral("Black & White");
    case CameraCoreFilterID::sepia: return QStringLiteral("Sepia");
    case CameraCoreFilterID::vintage: return QStringLiteral("Vintage");
    case CameraCoreFilterID::highContrast: return QStringLiteral("High Contrast");
    case CameraCoreFilterID::cool: return QStringLiteral("Cool");
    case CameraCoreFilterID::warm: return QStringLiteral("Warm");
    case CameraCoreFilterID::vivid: return QStringLiteral("Vivid");
    case CameraCoreFilterID::noir: return QStringLiteral("Noir");
  }
  return QStringLiteral("None");
}

const std::vector<CameraCoreFilterID>& allCameraCoreFilterIDs() {
  static const std::vector<CameraCoreFilterID> ids{
      CameraCoreFilterID::none, CameraCoreFilterID::grayscale, CameraCoreFilterID::sepia,
      CameraCoreFilterID::vintage, CameraCoreFilterID::highContrast, CameraCoreFilterID::cool,
      CameraCoreFilterID::warm, CameraCoreFilterID::vivid, CameraCoreFilterID::noir};
  return ids;
}

void CameraCoreFilter::apply(const CameraCoreImage& image) const {
  if (image.isEmpty()) return;
  std::vector<CameraCoreImageStage*> ready;
  for (CameraCoreImageStage* stage : stages())
    if (stage && stage->prepare(image)) ready.push_back(stage);
  if (ready.empty()) return;
  // Every step works per pixel, so running all steps band by band equals running each step over
  // the whole picture, and keeps each band in the cache between steps.
  auto renderBand = [&image, &ready](std::pair<int, int> band) {
    for (const CameraCoreImageStage* stage : ready) stage->renderRows(image, band.first, band.second);
  };
  const int workers = std::clamp(image.height / kMinimumRowsPerWorker, 1, cameraLookWorkers().maxThreadCount() + 1);
  if (workers == 1) return renderBand({0, image.height});
  std::vector<std::pair<int, int>> bands;
  for (int index = 0; index < workers; ++index)
    bands.emplace_back(image.height * index / workers, image.height * (index + 1) / workers);
  QtConcurrent::blockingMap(&cameraLookWorkers(), bands, renderBand);
}

CameraCoreGrayscaleFilter::CameraCoreGrayscaleFilter()
    : monochromeFilter(CameraCoreImageStages::makeMonochrome({1.0, 1.0, 1.0}, 1.0)) {}

CameraCoreSepiaFilter::CameraCoreSepiaFilter() : sepiaFilter(CameraCoreImageStages::makeSepiaTone(0.85)) {}

CameraCoreVintageFilter::CameraCoreVintageFilter()
    : sepiaFilter(CameraCoreImageStages::makeSepiaTone(0.45)),
      colorControlsFilter(CameraCoreImageStages::makeColorControls(0.88, 0.04, 1.05)),
      vignetteFilter(std::make_unique<CameraCoreVignetteStage>(1.1, 1.4)) {}

CameraCoreHighContrastFilter::CameraCoreHighContrastFilter()
    : colorControlsFilter(CameraCoreImageStages::makeColorControls(1.05, 0.02, 1.35)) {}

CameraCoreCoolFilter::CameraCoreCoolFilter()
    : temperatureFilter(CameraCoreImageStages::makeTemperatureAndTint(6500, 5500)) {}

CameraCoreWarmFilter::CameraCoreWarmFilter()
    : temperatureFilter(CameraCoreImageStages::makeTemperatureAndTint(6500, 7800)) {}

CameraCoreVividFilter::CameraCoreVividFilter()
    : vibranceFilter(std::make_unique<CameraCoreVibranceStage>(0.55)),
      colorControlsFilter(CameraCoreImageStages::makeColorControls(1.18, 0.0, 1.05)) {}

CameraCoreNoirFilter::CameraCoreNoirFilter() : photoEffectFilter(CameraCoreImageStages::makePhotoEffectNoir()) {}

namespace CameraCoreFilterRegistry {

const std::vector<const CameraCoreFilter*>& allFilters() {
  // A function-local static: made once, safely under concurrent first use.
  static const std::vector<const CameraCoreFilter*> filters{
      new CameraCoreGrayscaleFilter, new CameraCoreSepiaFilter, new CameraCoreVintageFilter,
      new CameraCoreHighContrastFilter, new CameraCoreCoolFilter, new CameraCoreWarmFilter,
      new CameraCoreVividFilter, new CameraCoreNoirFilter};
  return filters;
}

const CameraCoreFilter* filter(CameraCoreFilterID id) {
  if (id == CameraCoreFilterID::none) return nullptr;
  for (const CameraCoreFilter* candidate : allFilters())
    if (candidate->id() == id) return candidate;
  return nullptr;
}

}  // namespace CameraCoreFilterRegistry
