#pragma once

#include "platform/media/movie_writer.h"
#include "recording/engine/core/engine_failure.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One recording output file: its writer and the inputs an engine appends to. Engines create it,
// call startIfNeeded before the first append, feed audio through one MCAudioFeeder per audio
// input, and at stop call markInputsFinished and then finishAsync.
class MCWriterBundle {
 public:
  QUrl url;  // the file actually written (a taken name gets "_2", "_3", ...)
  std::shared_ptr<MovieWriter> writer;
  std::shared_ptr<MovieWriterInput> videoInput;  // audio-only: a placeholder never added to the writer
  std::shared_ptr<PixelBufferAdaptor> videoAdaptor;
  std::shared_ptr<MovieWriterInput> audioInput;
  std::shared_ptr<MovieWriterInput> appAudioInput;  // with a microphone: the same object as audioInput
  std::shared_ptr<MovieWriterInput> micAudioInput;
  bool didStart = false;
  // The file's time zero is its first picture's time rather than source time zero (a screen
  // recording, whose clock starts before its streams do): set before startIfNeeded.
  bool startsAtFirstPicture = false;

  // The distinct audio inputs in track order.
  std::vector<std::shared_ptr<MovieWriterInput>> allAudioInputs() const;
  // Every audio track ends at `end` (source time), where the recording stops: a source whose buffers
  // overlapped a little is laid on continuously and runs that much ahead of its buffers' times,
  // so cutting its sound by capture time alone would end it late.
  void endSoundAt(MediaTime end) const;
  // Starts the writer at source time zero (or at its first picture), once.
  void startIfNeeded();
  void markInputsFinished();
  // Finishes the file; `completion` runs once on the writer's thread when it is done (whatever
  // the outcome, which the writer's status and error tell).
  void finishAsync(std::function<void()> completion);
};

// Why the bundle's video input did not take `pixels` at `time` when the writer itself has not
// failed (a sink counts such a picture as lost and says why once).
QString mcRefusedPictureReason(const MCWriterBundle& bundle, const PixelBuffer& pixels, MediaTime time);

// The video settings of a bundle: bit rate width × height × bits per pixel, at least 6,000,000.
MovieVideoSettings mcVideoSettings(VideoCodec codec, qint64 width, qint64 height, qint64 fps, qint64 bitsPerPixel,
                                   std::optional<qint64> maxKeyFrameInterval);
qint64 mcVideoBitRate(qint64 width, qint64 height, qint64 bitsPerPixel);
MovieAudioSettings mcAudioSettings(double sampleRate, qint64 audioBitrate);
// The free space a recording needs before it starts: ten minutes of what its encoders are set to
// write (the video's target bit rate plus every audio track's), a fifth more for the container
// and the encoder's overshoot, and never less than `floorBytes`.
qint64 mcRecordingSpaceEstimate(qint64 videoBitRate, qint64 audioBitRate, int audioTracks, qint64 floorBytes);

// A writer for a new file at `url` (or the first free numbered name beside it).
EngineResult<std::shared_ptr<MovieWriter>> makeAssetWriter(const QUrl& url, MovieFileType fileType);
// Title, software, comment and creation date, the same for every recording.
void makeWriterMetadata(MovieWriter& writer);

EngineResult<std::shared_ptr<MCWriterBundle>> makeWriterBundle(const QUrl& url, bool useMP4, qint64 width, qint64 height,
                                                              qint64 fps, VideoCodec codec, double audioSampleRate,
                                                              qint64 bitsPerPixel, qint64 audioBitrate, bool includeAudio,
                                                              bool includeMicrophone,
                                                              std::optional<qint64> maxKeyFrameInterval);
EngineResult<std::shared_ptr<MCWriterBundle>> makeAudioOnlyWriterBundle(const QUrl& url, qint64 audioBitrate,
                                                                       bool includeMicrophone, double audioSampleRate);
