#pragma once

#include <QString>

enum class CameraCoreSoundType { startRecording, stopRecording };

// The name of the notification posted when the camera is switched on or off; userInfo
// "intendedState" holds the Boolean.
const QString& CameraCorePowerChanged();

// Feedback of a camera recording: our own sounds at 0.4 through the sound server, and the camera
// error alert.
namespace CameraCoreSoundManager {

// The resource holding a sound type's sound.
QString soundName(CameraCoreSoundType type);
// Plays the sound without waiting; silent when the sound or the sound server is missing.
void play(CameraCoreSoundType type);
// Schedules the warning alert "CameraCore Error" with the message and one "OK" button on the
// interface thread; returns at once.
void showError(const QString& message);

}  // namespace CameraCoreSoundManager
