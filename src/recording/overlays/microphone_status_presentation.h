#pragma once

#include <QString>

class AppSettings;

// What the microphone status banner says for the current engine.
enum class MicrophoneStatusPresentation { on, off, followsCameraCaptureWindow };

namespace MicrophoneStatusPresentations {

// "sc": recordMicrophone. "appcore": the AppCore microphone; an audio-only capture always records
// it, so the setting is switched on first when it is off. Any other engine: the camera window.
MicrophoneStatusPresentation current(AppSettings& settings);

QString text(MicrophoneStatusPresentation presentation);
// The symbol's theme name ("mic.fill", "mic.slash.fill", "video").
QString symbolName(MicrophoneStatusPresentation presentation);

}  // namespace MicrophoneStatusPresentations
