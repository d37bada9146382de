#pragma once

// The least of the application's start-up the audio-only window needs to record for real: the
// AppCore engine behind the capture facade, the recording manager's screen engine and its
// audio-only window hooks. The test tool and the window's session tests share it.

#include "platform/media/audio_input_device_catalog.h"
#include "recording/appcore/app_core_session_audio.h"
#include "recording/appcore/engine/mobility_core_app_core_engine.h"
#include "recording_windows/appcore/views/app_core_audio_only_window_controller.h"
#include "recording/engine/integration/quillora_mobility_core_integration.h"
#include "recording/engine/integration/screen_capture_kit_recording_engine.h"
#include "recording/manager/recording_manager.h"
#include "recording/manager/recording_orchestrator.h"
#include "settings/store/app_settings.h"

inline void installAppCoreAudioWindowRig() {
  MobilityCoreAppCoreEngine::installFactory();
  RecordingOrchestrator::setAppCoreSessionAudioBuilder([](const AppSettings& settings, const MobilityCoreOptions& options) {
    return AppCoreSessionAudioBuilder::buildSessionAudio(settings, options);
  });
  AudioInputDeviceCatalog::shared();
  QuilloraMobilityCoreIntegration::shared();
  ScreenCaptureKitRecordingEngine::shared();
  RecordingManagerEnvironment env = RecordingManager::shared().environment();
  AppCoreAudioOnlyWindowController::installRecordingHooks(env);
  RecordingManager::shared().setEnvironment(env);
  AppSettings& settings = AppSettings::shared();
  settings.setRecordingEngine(QStringLiteral("appcore"));
  settings.setAppCoreCaptureShape(QStringLiteral("audioOnly"));
}
