#include "recording/appcore/engine/mobility_core_app_core_engine.h"

#include "platform/capture/capture_share.h"
#include "platform/foundation/log.h"
#include "recording/engine/core/recording_desktop_share.h"
#include "recording/engine/core/mobility_core_output_manager.h"
#include "recording/engine/core/mobility_core_permissions.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <algorithm>
#include <limits>

namespace {

constexpr int kAppCoreMicAnswerMs = 60000;
constexpr qint64 kAppCoreFrameWidth = 1920;  // a display's size before the recording's own is known
constexpr qint64 kAppCoreFrameHeight = 1080;

QString appCoreDecimalText(double value) {
  QString text = QString::number(value, 'g', 15);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

// A mode this engine never records: the refusal text is the error's domain and its description.
PlatformError appCoreRefusal(const QString& text) { return PlatformError{text, -1, text}; }

std::vector<RandrMonitor> appCoreMonitors(const QList<ShareableDisplay>& displays) {
  std::vector<RandrMonitor> monitors;
  for (const ShareableDisplay& d : displays) monitors.push_back({d.displayID, d.name, d.frame, d.primary});
  return monitors;
}

}  // namespace

qint64 MobilityCoreAppCoreEngine::requiredFreeBytes(const MobilityCoreOptions& options) {
  // What the encoders are set to write: the quality's bits per pixel make the video's bit rate
  // per second (not per frame); the application sound and the microphone are a track each. An
  // audio-only recording holds no video.
  const int tracks = (options.enableSystemAudioCapture && !options.audioOnly ? 1 : 0) + (options.captureMicrophone ? 1 : 0);
  const qint64 video = options.audioOnly ? 0 : mcVideoBitRate(kAppCoreFrameWidth, kAppCoreFrameHeight, options.bitRatePerPixel);
  return mcRecordingSpaceEstimate(video, options.audioBitrate, options.audioOnly ? std::max(tracks, 1) : tracks,
                                  options.preflightRequiredFreeBytes);
}

std::optional<EngineFailure> MobilityCoreAppCoreEngine::preflight() {
  if (!options.audioOnly && !MobilityCorePermissions::hasScreenRecordingAccess()) {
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
    if (!done->tryAcquire(1, kAppCoreMicAnswerMs) || !granted->load()) {
      qlog(QStringLiteral("⚠️ AppCore: Microphone permission denied. Continuing without mic."));
      options.captureMicrophone = false;
    }
  }
  switch (m_env.memoryPressure) {
    case SystemMemoryPressure::emergency: {
      const QString text = QStringLiteral("Recording refused: memory pressure is too high.");
      qlog(QStringLiteral("❌ AppCore Preflight: ") + text);
      return EngineFailure(MobilityCoreError::streamStartFailed(MobilityCoreError::engineError(text)));
    }
    case SystemMemoryPressure::critical:
      qlog(QStringLiteral("⚠️ AppCore Preflight: Critical memory pressure detected - recording may be unstable"));
      break;
    case SystemMemoryPressure::warning:
      qlog(QStringLiteral("⚠️ AppCore Preflight: Warning memory pressure detected - recording may be slower"));
      break;
    case SystemMemoryPressure::normal:
      break;
  }

  if (auto failure = MobilityCoreOutputManager::verifyPreflightWriteAccess(options.outputDirectory, QStringLiteral("AppCore")))
    return failure;

  const qint64 required = requiredFreeBytes(options);
  qint64 available = 0;
  if (m_hooks.availableCapacity) {
    available = m_hooks.availableCapacity().value_or(0);
  } else {
    const auto capacity = MobilityCoreOutputManager::availableCapacity(options.outputDirectory);
    if (!capacity) return MobilityCoreOutputManager::asOutputDirectoryFailure(capacity.failure());
    available = capacity.value().value_or(0);
  }
  if (available < required) return EngineFailure(MobilityCoreError::diskSpaceInsufficient(required, available));
  qlog(QStringLiteral("✅ AppCore Preflight: Disk space verified - %1 GB required")
           .arg(QString::number(double(required) / 1000000000.0, 'f', 2)));
  return std::nullopt;
}

std::optional<MobilityCoreAppCoreEngine::RegionFallback> MobilityCoreAppCoreEngine::ownWindowRegion(
    quint32 windowID, const ShareableContent& content) {
  const auto pid = m_hooks.windowOwnerPID ? m_hooks.windowOwnerPID(windowID)
                                          : RecordingTargetWindows::ownerOf(windowID);
  if (!pid || qint64(*pid) != m_env.processID) return std::nullopt;
  const auto bounds = m_hooks.windowBounds ? m_hooks.windowBounds(windowID)
                                           : RecordingTargetWindows::boundsOf(windowID);
  if (!bounds) return std::nullopt;
  const auto monitor = OwnWindowRegion::display(*bounds, appCoreMonitors(content.displays));
  if (!monitor) return std::nullopt;
  const auto region = OwnWindowRegion::displayLocalRegion(*bounds, *monitor);
  if (!region) return std::nullopt;
  return RegionFallback{windowID, *region, *monitor};
}

EngineResult<QList<ShareableDisplay>> MobilityCoreAppCoreEngine::resolveCaptureTargets(const MobilityCoreCaptureMode& mode,
                                                                                       const ShareableContent& content) {
  using Mode = MobilityCoreCaptureMode;
  const auto noDisplay = [] { return MobilityCoreError::streamStartFailed(); };
  const auto refuse = [](const QString& log, const QString& text) {
    if (!log.isEmpty()) qlog(log);
    return MobilityCoreError::unknown(appCoreRefusal(text));
  };

  if (std::holds_alternative<Mode::Windows>(mode.value))
    return refuse(QStringLiteral("❌ AppCore: Multi-window recording is only available in MobilityCore"),
                  QStringLiteral("AppCore doesn't support multi-window recording - use MobilityCore"));
  if (std::holds_alternative<Mode::Region>(mode.value))
    return refuse(QStringLiteral("❌ AppCore: Region recording is only available in MobilityCore"),
                  QStringLiteral("AppCore doesn't support region recording - use MobilityCore"));
  if (std::holds_alternative<Mode::Regions>(mode.value))
    return refuse(QStringLiteral("❌ AppCore: Multi-region recording is only available in MobilityCore"),
                  QStringLiteral("AppCore doesn't support multi-region recording - use MobilityCore"));
  if (std::holds_alternative<Mode::WebRecording>(mode.value))
    return refuse(QString(), QStringLiteral("AppCore doesn't support web recording mode"));

  if (const auto* window = std::get_if<Mode::Window>(&mode.value)) {
    targetWindowID = window->windowID;
    if (window->windowID == CaptureShare::kWindowChosenByDesktop) {
      // Picked in the desktop's own chooser, which shows now.
      auto chosen = RecordingDesktopShare::chooseWindows(false, true, int(options.fps));
      if (!chosen) return chosen.failure();
      targetSCWindow = chosen.value().front();
      targetWindowID = targetSCWindow->windowID;
      qlog(QStringLiteral("✅ AppCore: The desktop shares the window to record - size: %1x%2")
               .arg(appCoreDecimalText(targetSCWindow->frame.width()), appCoreDecimalText(targetSCWindow->frame.height())));
      return QList<ShareableDisplay>();
    }
    for (const ShareableWindow& candidate : content.windows)
      if (candidate.windowID == window->windowID) {
        targetSCWindow = candidate;
        qlog(QStringLiteral("✅ AppCore: Found window for capture - ID: %1, size: %2x%3")
                 .arg(window->windowID)
                 .arg(appCoreDecimalText(candidate.frame.width()), appCoreDecimalText(candidate.frame.height())));
        return QList<ShareableDisplay>();
      }
    if (const auto fallback = ownWindowRegion(window->windowID, content)) {
      targetOwnAppRegionFallback = fallback;
      qlog(QStringLiteral("✅ AppCore: Window %1 — region-equivalent capture on display %2")
               .arg(window->windowID)
               .arg(fallback->display.displayID));
      const ShareableDisplay* display = content.display(fallback->display.displayID);
      return display ? QList<ShareableDisplay>{*display} : QList<ShareableDisplay>();
    }
    qlog(QStringLiteral("❌ AppCore: Window ID %1 not found in SCShareableContent").arg(window->windowID));
    return MobilityCoreError::make(MobilityCoreError::Kind::windowNotFound);
  }

  if (content.displays.isEmpty()) return noDisplay();
  if (const auto* main = std::get_if<Mode::MainDisplay>(&mode.value)) {
    if (const ShareableDisplay* display = content.display(main->displayID)) return QList<ShareableDisplay>{*display};
    return QList<ShareableDisplay>{content.displays.first()};
  }
  if (std::holds_alternative<Mode::ActiveDisplay>(mode.value))
    qlog(QStringLiteral("⚠️ AppCore: Active display mode not supported, using current display (locked at start)"));
  if (std::holds_alternative<Mode::CurrentDisplay>(mode.value) || std::holds_alternative<Mode::ActiveDisplay>(mode.value)) {
    if (auto display = displayUnderPointer(content.displays)) return QList<ShareableDisplay>{*display};
    return QList<ShareableDisplay>{content.displays.first()};
  }
  return content.displays;  // all displays, in the content's order
}

std::optional<ShareableDisplay> MobilityCoreAppCoreEngine::displayUnderPointer(const QList<ShareableDisplay>& displays) const {
  if (displays.isEmpty()) return std::nullopt;
  const QPointF pointer = m_env.pointer;
  for (const ScreenDescription& screen : m_env.screens) {
    // Right and bottom edges lie outside, as with every half-open rectangle.
    const QRectF& f = screen.frame;
    if (pointer.x() < f.left() || pointer.x() >= f.left() + f.width() || pointer.y() < f.top() ||
        pointer.y() >= f.top() + f.height())
      continue;
    const quint32 id = screen.displayID.value_or(0);
    for (const ShareableDisplay& display : displays)
      if (display.displayID == id) return display;
    return displays.first();
  }
  return displays.first();
}
