#include "recording/engine/sck/mobility_core_sck_engine.h"

#include "platform/foundation/log.h"
#include "recording/engine/core/mobility_core_output_manager.h"
#include "recording/engine/core/mobility_core_permissions.h"
#include "recording/engine/primitives/mc_writer_bundle.h"
#include "recording/engine/seamless/seamless_display_pipeline.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {
constexpr int kMicAnswerMs = 60000;
constexpr qint64 kFrameWidth = 1920;  // a display's size when the recording's own is not known yet
constexpr qint64 kFrameHeight = 1080;
}  // namespace

qint64 MobilityCoreSCKEngine::requiredFreeBytes(const MobilityCoreOptions& options, bool activeDisplay, int largestWidth,
                                                int largestHeight, int displayCount) {
  // What the encoder is set to write: the quality's bits per pixel make the video's bit rate per
  // second (not per frame), at the largest display's size for the one Active Display movie,
  // which holds one display at a time however many stream into it.
  (void)displayCount;
  const bool measured = activeDisplay && largestWidth > 0 && largestHeight > 0;
  const qint64 video = mcVideoBitRate(measured ? largestWidth : kFrameWidth, measured ? largestHeight : kFrameHeight,
                                      options.bitRatePerPixel);
  return mcRecordingSpaceEstimate(video, options.audioBitrate, options.captureMicrophone ? 1 : 0,
                                  options.preflightRequiredFreeBytes);
}

std::optional<EngineFailure> MobilityCoreSCKEngine::preflight(const MobilityCoreCaptureMode& mode) {
  if (!MobilityCorePermissions::hasScreenRecordingAccess()) {
    MobilityCorePermissions::requestScreenRecordingAccess();
    if (!MobilityCorePermissions::hasScreenRecordingAccess())
      return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::screenPermissionMissing));
  }
  if (options.captureMicrophone) {
    auto done = std::make_shared<QSemaphore>();
    auto granted = std::make_shared<std::atomic<bool>>(false);
    MobilityCorePermissions::ensureMicAuthorized(true, [done, granted](bool ok) {
      granted->store(ok);
      done->release();
    });
    if (!done->tryAcquire(1, kMicAnswerMs) || !granted->load())
      return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::micPermissionDenied));
  }
  const bool activeDisplay = std::holds_alternative<MobilityCoreCaptureMode::ActiveDisplay>(mode.value) ||
                             m_env.recordingTarget == QLatin1String("active");
  switch (m_env.memoryPressure) {
    case SystemMemoryPressure::emergency:
    case SystemMemoryPressure::critical:
      if (m_env.memoryPressure == SystemMemoryPressure::emergency || activeDisplay) {
        const QString text = QStringLiteral("Recording refused: memory pressure is too high.");
        qlog(QStringLiteral("❌ MobilityCore Preflight: ") + text);
        return EngineFailure(MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(text)));
      }
      qlog(QStringLiteral("⚠️ MobilityCore Preflight: Critical memory pressure detected - recording may be unstable"));
      break;
    case SystemMemoryPressure::warning:
      qlog(QStringLiteral("⚠️ MobilityCore Preflight: Warning memory pressure detected - recording may be slower"));
      break;
    case SystemMemoryPressure::normal:
      break;
  }

  if (auto failure = MobilityCoreOutputManager::verifyPreflightWriteAccess(options.outputDirectory, QStringLiteral("MobilityCore")))
    return failure;

  int largestWidth = 0;
  int largestHeight = 0;
  int displayCount = 0;
  if (activeDisplay) {
    QString error;
    const std::optional<ShareableContent> content = fetchContent(&error);
    if (!content)
      return EngineFailure(MobilityCoreError::streamStartFailed(
          MobilityCoreError::engineError(QStringLiteral("Could not read the displays: ") + error)));
    if (content->displays.size() < 2)
      return EngineFailure(MobilityCoreError::make(MobilityCoreError::Kind::activeDisplayRequiresMultipleDisplays));
    for (const ShareableDisplay& display : content->displays) {
      const QSize size = SeamlessDisplayPipeline::pixelSize(display, m_env.screens);
      largestWidth = std::max(largestWidth, size.width());
      largestHeight = std::max(largestHeight, size.height());
    }
    displayCount = int(content->displays.size());
    qlog(QStringLiteral("✅ MobilityCore Preflight: Active Display estimate — %1 streams at %2x%3")
             .arg(displayCount)
             .arg(largestWidth)
             .arg(largestHeight));
  }
  const qint64 required = requiredFreeBytes(options, activeDisplay, largestWidth, largestHeight, displayCount);
  const auto available = MobilityCoreOutputManager::availableCapacity(options.outputDirectory);
  if (!available) return MobilityCoreOutputManager::asOutputDirectoryFailure(available.failure());
  const qint64 have = available.value().value_or(0);
  if (have < required) return EngineFailure(MobilityCoreError::diskSpaceInsufficient(required, have));
  qlog(QStringLiteral("✅ MobilityCore Preflight: Disk space verified - %1 GB required")
           .arg(QString::number(double(required) / 1000000000.0, 'f', 2)));
  return std::nullopt;
}
