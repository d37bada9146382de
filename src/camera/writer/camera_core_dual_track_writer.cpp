#include "camera/writer/camera_core_dual_track_writer.h"

#include "camera/writer/camera_core_writer_settings.h"
#include "recording/engine/primitives/mc_writer_bundle.h"

std::shared_ptr<CameraCoreDualTrackWriter> CameraCoreDualTrackWriter::make(const Request& request, const LogSink& log,
                                                                           CameraCoreOutcome* failure) {
  auto created = makeAssetWriter(request.url, MovieFileType::quickTimeMovie);
  if (!created) {
    // The reason the file cannot be created ("Permission denied") is what the user needs.
    if (failure) *failure = CameraCoreFailure::of(CameraCoreError::recordingStartFailed(created.failure().description()));
    return nullptr;
  }
  auto result = std::make_shared<CameraCoreDualTrackWriter>();
  result->writer = created.value();
  result->url = QUrl::fromLocalFile(result->writer->path());
  makeWriterMetadata(*result->writer);
  auto primary = CameraCoreWriterSettings::addVideoTrack(*result->writer, request.codec, request.frameRate, request.tier,
                                                         request.primaryWidth, request.primaryHeight, log, failure);
  if (!primary) return nullptr;
  auto secondary = CameraCoreWriterSettings::addVideoTrack(*result->writer, request.codec, request.frameRate,
                                                           request.tier, request.secondaryWidth,
                                                           request.secondaryHeight, log, failure);
  if (!secondary) return nullptr;
  result->primaryVideoInput = primary->input;
  result->primaryVideoAdaptor = primary->adaptor;
  result->secondaryVideoInput = secondary->input;
  result->secondaryVideoAdaptor = secondary->adaptor;
  if (request.withAudio) {
    result->audioInput = CameraCoreWriterSettings::addAudioTrack(*result->writer, request.tier);
    if (!result->audioInput) {
      if (failure)
        *failure = CameraCoreFailure::of(
            CameraCoreError::recordingStartFailed(QStringLiteral("Cannot add audio input to dual-track AVAssetWriter")));
      return nullptr;
    }
  }
  return result;
}

void CameraCoreDualTrackWriter::start() {
  if (didStart) return;
  writer->startWriting();
  writer->startSession(MediaTime::zero());
  didStart = true;
}

bool CameraCoreDualTrackWriter::appendPrimary(const PixelBuffer& pixels, MediaTime time, const LogSink& log) {
  if (!primaryAppendEnabled) return false;
  if (primaryVideoInput->isReadyForMoreMediaData() && primaryVideoAdaptor->appendPixelBuffer(pixels, time)) return true;
  const QString error = writer->errorText();
  if (log) log(QStringLiteral("⚠️ CameraCore: Cam1 dual-track append failed: ") + (error.isEmpty() ? QStringLiteral("unknown") : error));
  return false;
}

void CameraCoreDualTrackWriter::appendSecondary(const PixelBuffer& pixels, MediaTime time, const LogSink& log) {
  if (!didStart || !secondaryAppendEnabled) return;
  if (secondaryVideoInput->isReadyForMoreMediaData() && secondaryVideoAdaptor->appendPixelBuffer(pixels, time)) return;
  const QString error = writer->errorText();
  if (log)
    log(QStringLiteral("⚠️ CameraCore: Cam2 pixel buffer append failed: ") +
        (error.isEmpty() ? QStringLiteral("not ready") : error));
}

void CameraCoreDualTrackWriter::markInputsFinished() {
  if (!didStart || writer->status() != MovieWriter::Status::writing) return;
  primaryVideoInput->markAsFinished();
  secondaryVideoInput->markAsFinished();
  if (audioInput) audioInput->markAsFinished();
}

void CameraCoreDualTrackWriter::finish(std::function<void()> completion) { writer->finishWriting(std::move(completion)); }
