#pragma once

#include "camera/model/camera_core_error.h"
#include "camera/model/camera_core_quality.h"
#include "platform/media/movie_writer.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The encoding figures of camera movies and the video inputs built from them: the tier's bit
// rates, one key frame a second, H.264 High, and HEVC falling back to H.264 when this machine's
// writer will not take it.
namespace CameraCoreWriterSettings {

using LogSink = std::function<void(const QString&)>;

int frameRate(CameraCoreFrameRate rate);  // 30 or 60
qint64 videoBitRate(CameraCoreEncodingTier tier, qint64 width, qint64 height);
qint64 audioBitRate(CameraCoreEncodingTier tier);
MovieVideoSettings videoOutputSettings(VideoCodec codec, int frameRate, qint64 bitRate, int width, int height);
MovieAudioSettings audioOutputSettings(CameraCoreEncodingTier tier);

struct VideoTrack {
  std::shared_ptr<MovieWriterInput> input;
  std::shared_ptr<PixelBufferAdaptor> adaptor;
};

// Adds one camera's video input to `writer`, trying HEVC then H.264 for h265, H.264 alone
// otherwise; logs the fallback and the codec in use. Fails with recordingStartFailed "Cannot add
// video input to AVAssetWriter" when no codec fits.
std::optional<VideoTrack> addVideoTrack(MovieWriter& writer, CameraCoreCodec codec, CameraCoreFrameRate rate,
                                        CameraCoreEncodingTier tier, int width, int height, const LogSink& log,
                                        CameraCoreOutcome* failure);
// The AAC input, or none when the writer refuses it.
std::shared_ptr<MovieWriterInput> addAudioTrack(MovieWriter& writer, CameraCoreEncodingTier tier);

}  // namespace CameraCoreWriterSettings
