// appcore-audio-window: the audio-only window with the real AppCore engine, opened as the
// recording manager's record command opens it. Tests drive it; it is not installed.
//
//   appcore-audio-window
#include "recording_windows/appcore/tools/appcore_audio_window_rig.h"
#include "platform/media/media_backend.h"
#include "ui/theme/views/themed_root.h"

#include <QApplication>

int main(int argc, char** argv) {
  configureMediaBackend();
  QApplication app(argc, argv);
  ThemedRoot::installOnEveryWindow(AppSettings::shared());
  installAppCoreAudioWindowRig();
  RecordingManager::shared().startScreenRecording(RecordingManager::RecordingSource::menu);
  return app.exec();
}
