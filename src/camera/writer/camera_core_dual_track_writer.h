#pragma once

#include "camera/model/camera_core_error.h"
#include "camera/model/camera_core_quality.h"
#include "platform/media/movie_writer.h"

#include <QUrl>
#include <functional>
#include <memory>

// Both cameras into one QuickTime movie: Camera 1's track first, Camera 2's second, each at its
// own camera's size, and the microphone's AAC track when sound is recorded. A lost camera's
// track is switched off and simply ends. Used on the engine's session queue only.
class CameraCoreDualTrackWriter {
 public:
  using LogSink = std::function<void(const QString&)>;

  struct Request {
    QUrl url;
    int primaryWidth = 0;
    int primaryHeight = 0;
    int secondaryWidth = 0;
    int secondaryHeight = 0;
    bool withAudio = false;
    CameraCoreCodec codec = CameraCoreCodec::h264;
    CameraCoreEncodingTier tier = CameraCoreEncodingTier::medium;
    CameraCoreFrameRate frameRate = CameraCoreFrameRate::fps30;
  };
  // The file gets the URL's name, or the next free numbered one beside it.
  static std::shared_ptr<CameraCoreDualTrackWriter> make(const Request& request, const LogSink& log,
                                                         CameraCoreOutcome* failure);

  QUrl url;  // the file actually written
  std::shared_ptr<MovieWriter> writer;
  std::shared_ptr<MovieWriterInput> primaryVideoInput;
  std::shared_ptr<PixelBufferAdaptor> primaryVideoAdaptor;
  std::shared_ptr<MovieWriterInput> secondaryVideoInput;
  std::shared_ptr<PixelBufferAdaptor> secondaryVideoAdaptor;
  std::shared_ptr<MovieWriterInput> audioInput;
  bool didStart = false;
  bool primaryAppendEnabled = true;
  bool secondaryAppendEnabled = true;

  // Starts writing at source time zero, once.
  void start();
  // Each drops the frame (with a log line) when its track is off, not ready or refuses it.
  // Whether the frame went to the encoder's queue.
  bool appendPrimary(const PixelBuffer& pixels, MediaTime time, const LogSink& log);
  void appendSecondary(const PixelBuffer& pixels, MediaTime time, const LogSink& log);
  // Only while writing.
  void markInputsFinished();
  // Runs `completion` once, on the writer's thread, when the file is finished (or failed).
  void finish(std::function<void()> completion);
};
