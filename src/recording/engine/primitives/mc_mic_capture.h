#pragma once

#include "platform/media/pulse_audio_capture.h"
#include "recording/engine/core/engine_failure.h"
#include "recording/engine/primitives/mc_mic_sample_shaper.h"
#include "recording/engine/primitives/mc_pause_timeline.h"

#include <QMutex>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class SerialQueue;

// The part of a float buffer captured before `hostEnd` (host time): the buffer itself when it
// ends in time, none when it starts at or after it.
std::optional<AudioSampleBuffer> mcSoundCapturedBefore(const AudioSampleBuffer& buffer, MediaTime hostEnd);
// The part of a float buffer captured at or after `hostStart`: the buffer itself when it starts
// in time, none when it ends before it (its start then moves to `hostStart`).
std::optional<AudioSampleBuffer> mcSoundCapturedFrom(const AudioSampleBuffer& buffer, MediaTime hostStart);

// The part of a float buffer captured outside the recording's pauses, and the paused time that
// comes off its time; none when all of it was captured within a pause. Sound servers hand
// buffers over late and in long bursts, so one may well straddle a pause's start or its end:
// what it holds from before the pause, or from after the resume, is sound the recording needs.
struct MCUnpausedSound {
  AudioSampleBuffer buffer;
  MediaTime pausedBefore;
};
std::optional<MCUnpausedSound> mcSoundOutsidePauses(const AudioSampleBuffer& buffer, const MCPauseTimeline& timeline);

// Captures one microphone (a PulseAudio source, named by its source name) for a recording and
// hands each usable buffer to its owner on the owner's audio queue: the start faded in (and
// silence before it when the source hands it over late), a failed stream restarted, and the loss of the source in use answered by
// moving to the default source.
class MCMicCapture : public std::enable_shared_from_this<MCMicCapture> {
 public:
  using SampleHandler = std::function<void(const AudioSampleBuffer&)>;

  // Connects and resolves the device (the given source, else the default source); does not start.
  // micDeviceUnavailable when there is no sound server or no source at all.
  static EngineResult<std::shared_ptr<MCMicCapture>> make(SerialQueue* audioQ, std::optional<QString> deviceUniqueID,
                                                          SampleHandler onSample, double sampleRate);
  ~MCMicCapture();

  // Re-arms the fade-in, then starts recording.
  void start();
  // At the stop of a recording, before stop(): waits until the sound captured up to `hostStop`
  // has reached the handler (the source hands it over a latency late), at most the source's
  // latency plus half a second. Never call it on the audio queue.
  void drainUntil(MediaTime hostStop);
  // Stops recording and waits for buffers already queued on the audio queue; after it returns
  // the handler is not called again for this start. Never call it on the audio queue.
  void stop();

  QString deviceUniqueID() const;

  // When set, losing the source in use (removed, or the stream moved off it) is reported here
  // instead of moving to the default source: the owner decides what a lost microphone means.
  // Called on a control queue; set it before start().
  void setSourceLostHandler(std::function<void()> handler);

  // Entries for the sound server's events (also driven by tests).
  void handleRuntimeError(const std::optional<QString>& message);
  void handleDeviceDisconnected(const QString& deviceUniqueID);
  void handleDeviceConnected(const QString& deviceUniqueID, const QString& name, bool hasAudio);
  void handleStreamMoved(const QString& fromSource, const QString& toSource);

 private:
  MCMicCapture(SerialQueue* audioQ, SampleHandler onSample, double sampleRate);
  void handleSampleBuffer(const AudioSampleBuffer& buffer, uint64_t generation);
  void switchToDefaultDevice();
  // The source-lost handler, when one is set and the capture is running.
  bool reportSourceLost();
  void setDeviceUniqueID(const QString& id);

  SerialQueue* m_audioQ;
  SampleHandler m_onSample;
  double m_sampleRate;
  std::unique_ptr<PulseAudioCapture> m_pulse;
  MCMicSampleShaper m_shaper;  // audio queue only
  std::atomic<uint64_t> m_generation{0};
  std::atomic<bool> m_running{false};
  mutable QMutex m_deviceMutex;
  QString m_deviceUniqueID;
  std::function<void()> m_onSourceLost;  // under m_deviceMutex
  QString m_switchedAwayFrom;            // under m_deviceMutex: the lost source already handled
};
