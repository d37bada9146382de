#include "recording/appcore/mobility_core_app_core_engine.h"

#include "platform/foundation/log.h"
#include "recording/engine/core/mobility_core_error.h"

#include <variant>

void MobilityCoreAppCoreEngine::installFactory() {
  CaptureEngineFactories::install(CaptureEngineBackend::Kind::appCore,
                                  [] { return std::make_unique<MobilityCoreAppCoreEngine>(); });
}

void MobilityCoreAppCoreEngine::start(const MobilityCoreCaptureMode& mode, StartCompletion completion) {
  const auto refuse = [&](const QString& text) { completion(EngineFailure(MobilityCoreError::engineError(text))); };
  const auto& value = mode.value;
  if (std::holds_alternative<MobilityCoreCaptureMode::Region>(value))
    return refuse(QStringLiteral("AppCore doesn't support region recording - use MobilityCore"));
  if (std::holds_alternative<MobilityCoreCaptureMode::Windows>(value))
    return refuse(QStringLiteral("AppCore doesn't support multi-window recording - use MobilityCore"));
  if (std::holds_alternative<MobilityCoreCaptureMode::Regions>(value))
    return refuse(QStringLiteral("AppCore doesn't support multi-region recording - use MobilityCore"));
  if (std::holds_alternative<MobilityCoreCaptureMode::WebRecording>(value))
    return refuse(QStringLiteral("AppCore doesn't support web recording mode"));
  if (std::holds_alternative<MobilityCoreCaptureMode::Window>(value) &&
      !(m_sessionRecordingAudioState && m_sessionRecordingAudioState->isPerAppAudio()))
    return refuse(QStringLiteral("Window recording is only available with Per-App Audio"));
  if (std::holds_alternative<MobilityCoreCaptureMode::ActiveDisplay>(value))
    qlog(QStringLiteral("⚠️ AppCore: Active display mode not supported, using current display (locked at start)"));
  refuse(QStringLiteral("The AppCore engine is not part of this build"));
}

void MobilityCoreAppCoreEngine::stop(Completion completion) { completion(); }
