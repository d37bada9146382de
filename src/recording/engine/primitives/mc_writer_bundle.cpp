#include "recording/engine/primitives/mc_writer_bundle.h"

#include "platform/foundation/iso8601.h"
#include "platform/foundation/log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <limits>

std::vector<std::shared_ptr<MovieWriterInput>> MCWriterBundle::allAudioInputs() const {
  std::vector<std::shared_ptr<MovieWriterInput>> inputs;
  if (audioInput) inputs.push_back(audioInput);
  if (appAudioInput && appAudioInput != audioInput) inputs.push_back(appAudioInput);
  if (micAudioInput && micAudioInput != audioInput && micAudioInput != appAudioInput) inputs.push_back(micAudioInput);
  return inputs;
}

void MCWriterBundle::endSoundAt(MediaTime end) const {
  for (const auto& input : allAudioInputs()) input->endSoundAt(end);
}

void MCWriterBundle::startIfNeeded() {
  if (didStart) return;
  // Said before the start, so that no sound is timed before the session start is known.
  if (startsAtFirstPicture) writer->startSessionAtFirstPicture();
  writer->startWriting();
  if (!startsAtFirstPicture) writer->startSession(MediaTime::zero());
  didStart = true;
}

QString mcRefusedPictureReason(const MCWriterBundle& bundle, const PixelBuffer& pixels, MediaTime time) {
  if (!bundle.videoAdaptor || !bundle.videoInput) return QStringLiteral("the file has no video track");
  if (pixels.isNull()) return QStringLiteral("the picture was empty");
  if (!time.isValid()) return QStringLiteral("the picture had no time");
  if (bundle.videoInput->isFinished()) return QStringLiteral("the video track was already finished");
  if (bundle.writer && bundle.writer->status() != MovieWriter::Status::writing)
    return QStringLiteral("the file was not being written");
  if (!bundle.videoInput->isReadyForMoreMediaData()) return QStringLiteral("the writer's queue was full");
  return QStringLiteral("the writer did not take it");
}

void MCWriterBundle::markInputsFinished() {
  if (!didStart) {
    qlog(QStringLiteral("⚠️ MobilityCore: Writer never started, skipping markAsFinished()"));
    return;
  }
  if (writer->status() == MovieWriter::Status::writing) {
    if (videoInput) videoInput->markAsFinished();
    for (const auto& input : allAudioInputs()) input->markAsFinished();
    return;
  }
  qlog(QStringLiteral("⚠️ MobilityCore: Writer status is %1, cannot mark inputs as finished").arg(int(writer->status())));
  const QString error = writer->errorText();
  if (!error.isEmpty()) qlog(QStringLiteral("⚠️ MobilityCore: Writer error: ") + error);
}

void MCWriterBundle::finishAsync(std::function<void()> completion) { writer->finishWriting(std::move(completion)); }

qint64 mcVideoBitRate(qint64 width, qint64 height, qint64 bitsPerPixel) {
  qint64 pixels = 0;
  qint64 product = 0;
  if (__builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, bitsPerPixel, &product))
    product = std::numeric_limits<qint64>::max();
  return std::max<qint64>(product, 6000000);
}

MovieVideoSettings mcVideoSettings(VideoCodec codec, qint64 width, qint64 height, qint64 fps, qint64 bitsPerPixel,
                                   std::optional<qint64> maxKeyFrameInterval) {
  MovieVideoSettings s;
  s.codec = codec;
  s.width = int(width);
  s.height = int(height);
  s.averageBitRate = mcVideoBitRate(width, height, bitsPerPixel);
  s.highProfile = codec == VideoCodec::h264;
  if (maxKeyFrameInterval) s.maxKeyFrameInterval = int(std::clamp<qint64>(*maxKeyFrameInterval, 1, 100000));
  s.expectedFrameRate = int(std::clamp<qint64>(fps, 1, 120));
  s.yieldsToCapture = true;
  return s;
}

qint64 mcRecordingSpaceEstimate(qint64 videoBitRate, qint64 audioBitRate, int audioTracks, qint64 floorBytes) {
  // Whole numbers throughout (the margin of 1.2 as 12/10), so that the estimate is exact.
  const __int128 bitsPerSecond =
      __int128(std::max<qint64>(videoBitRate, 0)) + __int128(std::max<qint64>(audioBitRate, 0)) * std::max(audioTracks, 0);
  __int128 estimate = bitsPerSecond * 60 * 10 * 12 / 10 / 8;
  if (estimate > std::numeric_limits<qint64>::max()) estimate = std::numeric_limits<qint64>::max();
  return std::max(qint64(estimate), floorBytes);
}

MovieAudioSettings mcAudioSettings(double sampleRate, qint64 audioBitrate) {
  MovieAudioSettings s;
  s.channels = 2;
  s.sampleRate = sampleRate;
  s.bitRate = audioBitrate;
  return s;
}

EngineResult<std::shared_ptr<MovieWriter>> makeAssetWriter(const QUrl& url, MovieFileType fileType) {
  QString error;
  std::unique_ptr<MovieWriter> writer = MovieWriter::create(url.toLocalFile(), fileType, &error);
  if (!writer) return PlatformError{QStringLiteral("QuilloraMovieWriter"), -1, error};
  return std::shared_ptr<MovieWriter>(std::move(writer));
}

void makeWriterMetadata(MovieWriter& writer) {
  MovieMetadata m;
  m.title = QStringLiteral("Quillora Capture");
  // The running build's version (set at start-up), else the one this library was built with.
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QStringLiteral(QUILLORA_RECORDING_VERSION);
  m.software = QStringLiteral("Quillora ") + version;
  m.comment = QStringLiteral("Recorded with Quillora");
  m.creationDate = Iso8601::format(QDateTime::currentDateTimeUtc());
  writer.setMetadata(m);
}

namespace {

MobilityCoreError invalidWriterSetting(const QString& message) {
  return MobilityCoreError::writerInitializationFailed(MobilityCoreError::engineError(message));
}

bool addAudioInput(MovieWriter& writer, const std::shared_ptr<MovieWriterInput>& input) {
  input->expectsMediaDataInRealTime = true;
  if (!writer.canAddInput(input)) return false;
  writer.addInput(input);
  return true;
}

}  // namespace

EngineResult<std::shared_ptr<MCWriterBundle>> makeWriterBundle(const QUrl& url, bool useMP4, qint64 width, qint64 height,
                                                              qint64 fps, VideoCodec codec, double audioSampleRate,
                                                              qint64 bitsPerPixel, qint64 audioBitrate, bool includeAudio,
                                                              bool includeMicrophone,
                                                              std::optional<qint64> maxKeyFrameInterval) {
  // Everything is checked before any file is touched; the file is then created, never replaced.
  if (width < 1 || height < 1) return invalidWriterSetting(QStringLiteral("Invalid dimensions: %1x%2").arg(width).arg(height));
  if (fps < 1 || fps > 120) return invalidWriterSetting(QStringLiteral("Invalid FPS: %1").arg(fps));
  if (bitsPerPixel < 1) return invalidWriterSetting(QStringLiteral("Invalid bitrate per pixel: %1").arg(bitsPerPixel));

  auto created = makeAssetWriter(url, useMP4 ? MovieFileType::mpeg4 : MovieFileType::quickTimeMovie);
  if (!created) return created.failure();
  std::shared_ptr<MovieWriter> writer = created.value();
  makeWriterMetadata(*writer);

  auto bundle = std::make_shared<MCWriterBundle>();
  bundle->url = QUrl::fromLocalFile(writer->path());
  bundle->writer = writer;
  bundle->videoInput = MovieWriterInput::video(mcVideoSettings(codec, width, height, fps, bitsPerPixel, maxKeyFrameInterval));
  bundle->videoInput->expectsMediaDataInRealTime = true;
  // What is on screen is on disk within a second, however busy the machine: a crash keeps it.
  bundle->videoInput->dropsPicturesPastLagBound = true;
  bundle->videoAdaptor = std::make_shared<PixelBufferAdaptor>(bundle->videoInput);
  auto refuse = [&]() -> EngineResult<std::shared_ptr<MCWriterBundle>> {
    writer->cancelWriting();  // removes only the empty file this call created
    return MobilityCoreError::writerInitializationFailed();
  };
  if (!writer->canAddInput(bundle->videoInput)) return refuse();
  writer->addInput(bundle->videoInput);
  if (!includeAudio) return bundle;

  const MovieAudioSettings audio = mcAudioSettings(audioSampleRate, audioBitrate);
  auto first = MovieWriterInput::audio(audio);
  if (!addAudioInput(*writer, first)) return refuse();
  bundle->audioInput = first;
  if (!includeMicrophone) return bundle;
  auto mic = MovieWriterInput::audio(audio);
  if (!addAudioInput(*writer, mic)) return refuse();
  bundle->appAudioInput = first;
  bundle->micAudioInput = mic;
  return bundle;
}

EngineResult<std::shared_ptr<MCWriterBundle>> makeAudioOnlyWriterBundle(const QUrl& url, qint64 audioBitrate,
                                                                       bool includeMicrophone, double audioSampleRate) {
  auto created = makeAssetWriter(url, MovieFileType::appleM4A);
  if (!created) return created.failure();
  std::shared_ptr<MovieWriter> writer = created.value();
  makeWriterMetadata(*writer);
  auto bundle = std::make_shared<MCWriterBundle>();
  bundle->url = QUrl::fromLocalFile(writer->path());
  bundle->writer = writer;
  const MovieAudioSettings audio = mcAudioSettings(audioSampleRate, audioBitrate);
  auto first = MovieWriterInput::audio(audio);
  if (!addAudioInput(*writer, first)) {
    writer->cancelWriting();
    return MobilityCoreError::writerInitializationFailed();
  }
  bundle->audioInput = first;
  MovieVideoSettings placeholder;
  placeholder.codec = VideoCodec::h264;
  placeholder.width = 2;
  placeholder.height = 2;
  bundle->videoInput = MovieWriterInput::video(placeholder);
  if (includeMicrophone) {
    auto mic = MovieWriterInput::audio(audio);
    if (!addAudioInput(*writer, mic)) {
      writer->cancelWriting();
      return MobilityCoreError::writerInitializationFailed();
    }
    bundle->appAudioInput = first;
    bundle->micAudioInput = mic;
  }
  return bundle;
}
