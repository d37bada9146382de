#include "camera/writer/camera_core_single_track_writer.h"

#include "camera/writer/camera_core_writer_settings.h"

namespace CameraCoreSingleTrackWriter {

std::shared_ptr<MCWriterBundle> make(const Request& request, const std::function<void(const QString&)>& log,
                                     CameraCoreOutcome* failure) {
  auto created = makeAssetWriter(request.url, MovieFileType::quickTimeMovie);
  if (!created) {
    // The reason the file cannot be created ("Permission denied") is what the user needs.
    if (failure) *failure = CameraCoreFailure::of(CameraCoreError::recordingStartFailed(created.failure().description()));
    return nullptr;
  }
  auto bundle = std::make_shared<MCWriterBundle>();
  bundle->writer = created.value();
  bundle->url = QUrl::fromLocalFile(bundle->writer->path());
  makeWriterMetadata(*bundle->writer);
  auto video = CameraCoreWriterSettings::addVideoTrack(*bundle->writer, request.codec, request.frameRate, request.tier,
                                                       request.width, request.height, log, failure);
  if (!video) return nullptr;
  bundle->videoInput = video->input;
  bundle->videoAdaptor = video->adaptor;
  if (request.withAudio) {
    bundle->audioInput = CameraCoreWriterSettings::addAudioTrack(*bundle->writer, request.tier);
    if (!bundle->audioInput) {
      if (failure)
        *failure = CameraCoreFailure::of(
            CameraCoreError::recordingStartFailed(QStringLiteral("Cannot add audio input to AVAssetWriter")));
      return nullptr;
    }
  }
  return bundle;
}

}  // namespace CameraCoreSingleTrackWriter
