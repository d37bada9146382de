#pragma once

#include "recording/manager/recording_manager_environment.h"
#include "settings/store/app_settings.h"
#include "web/recording/web_recording_tab_capture_coordinator.h"
#include "web/recording/web_recording_tab_engine.h"

// A recording manager's environment whose tab recordings are made by the real coordinator, as
// H.264 MP4 files in `folder` (needing only a megabyte free).
inline RecordingManagerEnvironment realTabRecordingEnvironment(AppSettings* settings, const QString& folder) {
  RecordingManagerEnvironment env;
  env.settings = settings;
  env.makeWebRecordingTabCoordinator = [] { return std::make_shared<WebRecordingTabCaptureCoordinator>(); };
  env.makeWebRecordingOptions = [folder](const QString& quality) {
    WebRecordingOptionsInputs inputs;
    inputs.outputDirectory = folder;
    inputs.recordingFormat = QStringLiteral("mp4_h264");
    MobilityCoreOptions options = makeWebRecordingOptions(quality, inputs);
    options.preflightRequiredFreeBytes = 1 << 20;
    return options;
  };
  return env;
}
