#pragma once

#include "platform/media/audio_sample_buffer.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// Records one PulseAudio source (a microphone, or a sink's monitor for system audio) as float
// stereo at the asked rate, in buffers of 1024 frames stamped on CLOCK_MONOTONIC (now minus the
// stream's latency). Works against PipeWire's Pulse server as well.
//
// The callbacks run on PulseAudio's own thread and must not call back into this object;
// hand the work to a queue of your own.
class PulseAudioCapture {
 public:
  struct Callbacks {
    std::function<void(const AudioSampleBuffer&)> onBuffer;
    std::function<void(const QString& sourceName)> onSourceRemoved;
    std::function<void(const QString& sourceName, const QString& description)> onSourceAdded;
    std::function<void(const QString& message)> onStreamFailed;
    // The sound server moved the running stream to another source (its own was removed, or the
    // user moved it).
    std::function<void(const QString& fromSource, const QString& toSource)> onStreamMoved;
    // Any source came or went (the removed one's name is no longer known).
    std::function<void()> onSourcesChanged;
  };
  struct SourceInfo {
    QString name;
    QString description;
    bool isMonitor = false;
  };

  static constexpr int kFramesPerBuffer = 1024;
  // Reads that arrive within this many microseconds are handed on together; one hand-over gives
  // at most this many buffers unless a burst needs longer ones.
  static constexpr unsigned kHandOverDelayUs = 5000;
  static constexpr size_t kMaxBuffersPerHandOver = 16;

  PulseAudioCapture(double sampleRate, Callbacks callbacks);
  ~PulseAudioCapture();
  PulseAudioCapture(const PulseAudioCapture&) = delete;
  PulseAudioCapture& operator=(const PulseAudioCapture&) = delete;

  // Connects to the server, waiting at most `timeoutMs`. False, with `error`, without a server.
  bool connect(QString* error, int timeoutMs = 5000);
  // Server queries, each bounded: the default source's name (empty when none), one source.
  QString defaultSourceName();
  std::optional<SourceInfo> source(const QString& name);
  std::vector<SourceInfo> sources();

  // Records from `sourceName` (empty: the server's default). Replaces a running stream.
  bool startStream(const QString& sourceName, QString* error);
  // Within the same recording, records from `sourceName` in place of the stream in use (its
  // source went away, or it failed), on the same timeline: from the end of the sound handed over
  // so far, silence is handed over as time passes until the new stream's first sound, which keeps
  // its own moment. When the new stream cannot start (false, with `error`) the silence goes on as
  // after continueInSilence().
  bool replaceStream(const QString& sourceName, QString* error);
  // The source went away and none takes its place: from the end of the sound handed over so far,
  // silence is handed over as time passes, until stopStream(). A recording cut off meanwhile (a
  // killed process, a full disk) then has its sound on disk up to about that moment, like its
  // pictures, rather than only up to the moment the source went.
  void continueInSilence();
  void stopStream();
  bool isStreaming() const;
  // Host time (CLOCK_MONOTONIC ns) at which the newest sample handed over was captured; -1
  // before the first buffer of the stream.
  int64_t deliveredUntilNs() const;
  // How late a sample may reach us, in nanoseconds: the larger of what the server last reported
  // for the stream, what the source said it holds back when the stream started and how late its
  // first sound came when that was later than both; 0 before any is known.
  int64_t latencyNs() const;
  // At the stop of a recording: waits until the sound captured up to `hostNs` has been handed to
  // onBuffer (what the server still holds arrives a latency late), at most the stream's latency
  // plus half a second. True when it all came, or when the source was idle (it read nothing for
  // longer than that): its time up to `hostNs` is then handed over as silence, as it is after
  // the bound, and as it is at once for a source that went away (continueInSilence). Never call
  // it from a callback.
  bool waitUntilDelivered(int64_t hostNs);
  // The source the stream reads (resolved once the stream runs).
  QString currentSourceName() const;
  // For a recording's sound (its microphone, the screen's sound): a stream whose first sound
  // comes later than its start and its latency explain (a sink's monitor, or a virtual
  // microphone over one, waits for the sink's next block, up to seconds away) has silence from
  // the moment the stream started up to that sound, which keeps its own moment: the recording
  // has a sound track from its first frame on, in step with the picture. Set it before
  // startStream.
  void setSilenceBeforeLateFirstSound(bool silence);
  // How late a first sound (or a monitor's sound after a pause) may come before the time it
  // leaves out is filled with silence.
  static constexpr int64_t kLateFirstSoundToleranceNs = 100'000'000;

  struct Private;

 private:
  std::unique_ptr<Private> d;
};
