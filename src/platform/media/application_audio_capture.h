#pragma once

#include "platform/media/audio_sample_buffer.h"

#include <QString>
#include <functional>
#include <memory>

// Records one application's sound as float stereo at the asked rate, in buffers of 1024 frames
// stamped on CLOCK_MONOTONIC, without touching the user's routing: every playback stream (sink
// input) of the application gets a record stream of its own that monitors just that stream, and
// their sound is summed here. Streams the application opens later join, ended ones leave.
// Nothing is moved and no module is loaded, so nothing needs putting back after a crash, and
// the user hears no added latency.
//
// The callbacks run on PulseAudio's own thread and must not call back into this object.
class ApplicationAudioCapture {
 public:
  struct Callbacks {
    std::function<void(const AudioSampleBuffer&)> onBuffer;
    // The connection to the sound server broke; the owner may stop and start again.
    std::function<void(const QString& message)> onStreamFailed;
  };

  static constexpr int kFramesPerBuffer = 1024;

  // `uniqueID` as the device catalogue names applications ("app:" + identifier).
  ApplicationAudioCapture(QString uniqueID, double sampleRate, Callbacks callbacks);
  ~ApplicationAudioCapture();
  ApplicationAudioCapture(const ApplicationAudioCapture&) = delete;
  ApplicationAudioCapture& operator=(const ApplicationAudioCapture&) = delete;

  // Connects, bounded by `timeoutMs`; false with `error` without a server.
  bool connect(QString* error, int timeoutMs = 5000);
  // Starts following the application's streams (none playing yet is no error).
  bool start(QString* error);
  void stop();
  // Record streams currently open (one per playback stream of the application).
  int streamCount() const;

  struct Private;

 private:
  std::unique_ptr<Private> d;
};
