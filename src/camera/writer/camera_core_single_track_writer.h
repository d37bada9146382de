#pragma once

#include "camera/model/camera_core_error.h"
#include "camera/model/camera_core_quality.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

#include <QUrl>
#include <functional>
#include <memory>

// The one-camera movie: a writer bundle with Camera 1's video track and, when sound is recorded,
// the microphone's AAC track.
namespace CameraCoreSingleTrackWriter {

struct Request {
  QUrl url;
  int width = 0;
  int height = 0;
  bool withAudio = false;
  CameraCoreCodec codec = CameraCoreCodec::h264;
  CameraCoreEncodingTier tier = CameraCoreEncodingTier::medium;
  CameraCoreFrameRate frameRate = CameraCoreFrameRate::fps30;
};

// The file gets the URL's name, or the next free numbered one beside it (bundle->url).
std::shared_ptr<MCWriterBundle> make(const Request& request, const std::function<void(const QString&)>& log,
                                     CameraCoreOutcome* failure);

}  // namespace CameraCoreSingleTrackWriter
