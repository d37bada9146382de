#include "camera/writer/camera_core_writer_settings.h"

#include <algorithm>

namespace CameraCoreWriterSettings {

int frameRate(CameraCoreFrameRate rate) { return rate == CameraCoreFrameRate::fps60 ? 60 : 30; }

qint64 videoBitRate(CameraCoreEncodingTier tier, qint64 width, qint64 height) {
  const qint64 pixels = std::max<qint64>(1, width * height);
  switch (tier) {
    case CameraCoreEncodingTier::high: return std::max<qint64>(12000000, 4 * pixels);
    case CameraCoreEncodingTier::medium: return std::max<qint64>(8000000, 3 * pixels);
    case CameraCoreEncodingTier::low: return std::max<qint64>(4000000, 2 * pixels);
  }
  return 8000000;
}

qint64 audioBitRate(CameraCoreEncodingTier tier) {
  switch (tier) {
    case CameraCoreEncodingTier::high: return 192000;
    case CameraCoreEncodingTier::medium: return 128000;
    case CameraCoreEncodingTier::low: return 96000;
  }
  return 128000;
}

MovieVideoSettings videoOutputSettings(VideoCodec codec, int frameRate, qint64 bitRate, int width, int height) {
  MovieVideoSettings s;
  s.codec = codec;
  s.width = width;
  s.height = height;
  s.averageBitRate = bitRate;
  s.expectedFrameRate = std::max(1, frameRate);
  s.maxKeyFrameInterval = std::max(1, frameRate);
  s.highProfile = codec == VideoCodec::h264;
  return s;
}

MovieAudioSettings audioOutputSettings(CameraCoreEncodingTier tier) {
  MovieAudioSettings s;
  s.channels = 2;
  s.sampleRate = 48000.0;
  s.bitRate = audioBitRate(tier);
  return s;
}

std::optional<VideoTrack> addVideoTrack(MovieWriter& writer, CameraCoreCodec codec, CameraCoreFrameRate rate,
                                        CameraCoreEncodingTier tier, int width, int height, const LogSink& log,
                                        CameraCoreOutcome* failure) {
  const qint64 bitRate = videoBitRate(tier, width, height);
  const int fps = frameRate(rate);
  std::vector<VideoCodec> candidates;
  if (codec == CameraCoreCodec::h265) candidates.push_back(VideoCodec::hevc);
  candidates.push_back(VideoCodec::h264);
  for (VideoCodec candidate : candidates) {
    auto input = MovieWriterInput::video(videoOutputSettings(candidate, fps, bitRate, width, height));
    input->expectsMediaDataInRealTime = true;
    if (!writer.canAddInput(input)) continue;
    writer.addInput(input);
    if (codec == CameraCoreCodec::h265 && candidate == VideoCodec::h264 && log)
      log(QStringLiteral("⚠️ CameraCore: HEVC not accepted by writer; using H.264."));
    if (log)
      log(QStringLiteral("CameraCore: Writer video %1 @ %2x%3, ~%4 Mbps avg")
              .arg(candidate == VideoCodec::hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264"))
              .arg(width)
              .arg(height)
              .arg(bitRate / 1000000));
    return VideoTrack{input, std::make_shared<PixelBufferAdaptor>(input)};
  }
  if (failure)
    *failure = CameraCoreFailure::of(CameraCoreError::recordingStartFailed(QStringLiteral("Cannot add video input to AVAssetWriter")));
  return std::nullopt;
}

std::shared_ptr<MovieWriterInput> addAudioTrack(MovieWriter& writer, CameraCoreEncodingTier tier) {
  auto input = MovieWriterInput::audio(audioOutputSettings(tier));
  input->expectsMediaDataInRealTime = true;
  if (!writer.canAddInput(input)) return nullptr;
  writer.addInput(input);
  return input;
}

}  // namespace CameraCoreWriterSettings
