#pragma once

#include "platform/media/audio_sample_buffer.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/video_codec.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SerialQueue;
class MovieWriterEngine;

enum class MovieFileType { quickTimeMovie, mpeg4, appleM4A };

struct MovieVideoSettings {
  VideoCodec codec = VideoCodec::h264;
  int width = 0;
  int height = 0;
  int64_t averageBitRate = 6000000;
  bool highProfile = false;                 // H.264 High, level chosen by the encoder
  std::optional<int> maxKeyFrameInterval;   // frames
  int expectedFrameRate = 30;               // rate-control hint and default key-frame spacing
  // Screen recordings: the encoder's threads run behind capture (EncoderThreadPriority), so
  // that a capture tick is never kept waiting by an encoder that can catch up afterwards.
  bool yieldsToCapture = false;
};

struct MovieAudioSettings {
  int channels = 2;
  double sampleRate = 48000.0;
  int64_t bitRate = 256000;
};

struct MovieMetadata {
  QString title;
  QString software;
  QString comment;
  QString creationDate;  // ISO 8601
};

// Why a movie writer stopped taking media while it was writing.
struct MovieWriterFailure {
  enum class Kind { diskFull, fileTooLarge, storageGone, folderRemoved, writeFailed, encoderFailed };
  Kind kind = Kind::writeFailed;
  QString detail;  // the technical text, as errorText() gives it
  QString folder;  // folderRemoved: the folder the file was in
  // folderRemoved: the folder went away as a whole. Moved to another disk (a copy, then a
  // delete) looks no different from removed, so the reason says both.
  bool folderGone = true;

  // The reason in a user's words, to follow "Recording stopped: " ("the disk is full").
  QString reason() const;
  // From the FFmpeg code of a failed write into the file (0: the encoder itself failed).
  static MovieWriterFailure fromWriteError(int averror, const QString& detail);
};

// One track of a movie being written. Appends go into a small bounded queue that the writer's
// own thread encodes from; `isReadyForMoreMediaData` is false while that queue is full, and an
// append made then is refused. Any thread may append; one producer per input.
class MovieWriterInput {
 public:
  enum class MediaType { video, audio };

  static std::shared_ptr<MovieWriterInput> video(const MovieVideoSettings& settings);
  static std::shared_ptr<MovieWriterInput> audio(const MovieAudioSettings& settings);
  ~MovieWriterInput();

  MediaType mediaType() const { return m_type; }
  const MovieVideoSettings& videoSettings() const { return m_video; }
  const MovieAudioSettings& audioSettings() const { return m_audio; }
  bool expectsMediaDataInRealTime = true;
  // A live picture source whose file keeps up with it (a screen recording): its pictures are
  // never held back for a slow encoder. Those not yet in the file span at most the lag bound
  // (picture_lag_bound.h); what falls out of it is let go at once and counted (droppedPictures),
  // and the input stays ready as long as memory allows. Otherwise (a conversion, a test feeding
  // as fast as it may) nothing is let go and the input is ready only while its queue has room.
  // Set before the writer starts.
  bool dropsPicturesPastLagBound = false;
  // Pictures such an input let go so far: taken by appendPixelBuffer, never in the file.
  int64_t droppedPictures() const;

  bool isReadyForMoreMediaData() const;
  // How many items the queue holds at most now. A video input that converts its pictures as they
  // are queued has its share of the memory every writer of the process keeps pictures waiting in
  // (ConvertedPictureBudget), which moves as other writers start and finish.
  int queueCapacity() const;
  // While the input is attached and not finished, `block` runs on `queue` whenever the input is
  // ready for more (again and again while it stays ready, one run at a time).
  void requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> block);
  // Video inputs: one frame at its presentation time (after the session start).
  bool appendPixelBuffer(const PixelBuffer& pixels, MediaTime presentationTime);
  // Audio inputs: float interleaved samples at the buffer's presentation time.
  bool appendAudio(const AudioSampleBuffer& buffer);
  // Audio inputs: the track ends at `end` (in the buffers' time) as it is laid, whatever the
  // buffers' own times say of what lies past it. A source's buffers that overlap a little are
  // laid one after another, so its track runs that much ahead of their times: a recording cut
  // only by capture time would end its sound after its picture. Samples already laid stay.
  void endSoundAt(MediaTime end);
  void markAsFinished();
  bool isFinished() const;
  // The writer this input belongs to failed: it will never take media again.
  bool writerFailed() const;

  struct State;

 private:
  friend class MovieWriter;
  friend class MovieWriterEngine;
  MovieWriterInput(MediaType type);
  MediaType m_type;
  MovieVideoSettings m_video;
  MovieAudioSettings m_audio;
  std::shared_ptr<State> m_state;
};

// Writes one movie file with FFmpeg. While recording the file is a fragmented movie that stays
// playable up to its last fragment if the process dies; a clean finish rewrites it on the
// writer's thread into a plain movie with its header first (stream copy into a hidden staging
// file beside it, checked, then renamed over the fragmented file). If that step fails the
// fragmented file stays, which plays too.
//
// A write that fails while recording (a full disk, a drive that went away) fails the writer at
// once: it takes no more media and tells its failure handler. Finishing a failed writer keeps
// what was written: the fragment cut off by the failure is trimmed away, the rest rewritten into
// a plain movie when there is room for it (else left fragmented, which plays), and a file
// without a single whole fragment is removed. keptPartialMovie() tells which happened.
//
// The removal of the file (its folder deleted while recording), which the writer looks for twice
// a second, is told to the failure handler at once, but the writer goes on writing into the
// descriptor it still holds until its finish, which then fails it and reads everything back into
// the rescue folder under the same name (path() tells where) before keeping it as above.
class MovieWriter {
 public:
  enum class Status { unknown = 0, writing = 1, completed = 2, failed = 3, cancelled = 4 };

  // Creates the file exclusively. A taken name gets the first free "_2", "_3", ... before the
  // extension; path() tells the name used. Never removes or replaces anything.
  static std::unique_ptr<MovieWriter> create(const QString& path, MovieFileType fileType, QString* error);
  ~MovieWriter();  // cancels a writer that was started and never finished

  // The file; after a finish that kept a removed file in the rescue folder, where it is now.
  QString path() const;
  MovieFileType fileType() const { return m_fileType; }

  // Where what was written goes when the file's own folder is removed while it is written: a
  // folder the provider gives at that moment (the application gives its output folder as it
  // then resolves). Without one, a removed recording is lost with its folder. Any thread.
  static void setRescueFolderProvider(std::function<QString()> provider);

  bool canAddInput(const std::shared_ptr<MovieWriterInput>& input) const;
  void addInput(const std::shared_ptr<MovieWriterInput>& input);
  const std::vector<std::shared_ptr<MovieWriterInput>>& inputs() const { return m_inputs; }

  void setMetadata(const MovieMetadata& metadata) { m_metadata = metadata; }
  const MovieMetadata& metadata() const { return m_metadata; }

  // Opens the encoders and writes the movie header. False (status failed, error set) on failure.
  bool startWriting();
  // Called once, on one of the writer's own threads, when writing fails after the start; hand
  // the work over to a queue of your own. Set it before startWriting.
  void setFailureHandler(std::function<void(const MovieWriterFailure& failure)> handler);
  // The failure of a writer that failed while writing (none for a start that failed); a removed
  // file's as soon as it was noticed.
  std::optional<MovieWriterFailure> failure() const;
  // After the finish of a failed writer: what was written before the failure is at path(), a
  // playable movie (but not the whole recording).
  bool keptPartialMovie() const;
  // What that kept movie holds: the pictures of its first video track and where they end (the
  // sound's end when it has none), in seconds of the movie. None until then.
  struct KeptPart {
    int64_t pictures = 0;
    double seconds = 0;
    // How much longer than its ticks the first picture lasts: a movie left fragmented places its
    // tracks after the sound encoder's priming, and its first picture covers that lead (0 once it
    // is a plain movie). The pictures' ticks span `seconds - lead`.
    double lead = 0;
  };
  std::optional<KeptPart> keptPart() const;
  // Presentation times at `start` become time zero of the file.
  void startSession(MediaTime start);
  // The first picture's presentation time becomes time zero of the file instead (a recording whose
  // clock runs from before its pictures could come): the movie starts with that picture, the
  // sound waits until it is queued and what came before it is left out. A movie that never gets
  // a picture starts at zero.
  void startSessionAtFirstPicture();
  Status status() const;
  QString errorText() const;  // empty when there is none
  // The sound stopped at `end` (the clock of the samples handed in) because its source went away,
  // the pictures going on: a recovery after a crash keeps the pictures after it. Any thread.
  void noteSoundSourceEnded(MediaTime end);

  // Encodes what is queued, flushes the encoders, closes the fragmented file and turns it into
  // the finished movie; `completion` then runs once on the writer's thread.
  void finishWriting(std::function<void()> completion);
  // Stops at once and removes the file this writer created.
  void cancelWriting();

  // Seconds the last clean-finish rewrite took (bench and logs).
  double lastFinishSeconds() const;

 private:
  MovieWriter(QString path, MovieFileType type, int fd);
  MovieFileType m_fileType;
  MovieMetadata m_metadata;
  std::vector<std::shared_ptr<MovieWriterInput>> m_inputs;
  std::shared_ptr<MovieWriterEngine> m_engine;
};

// "Name_2.ext", "Name_3.ext", ... for the n-th try at `path` (n ≥ 2).
QString movieWriterNumberedPath(const QString& path, int n);

// Appends BGRA frames to a video input and hands out pooled frames of the input's size.
class PixelBufferAdaptor {
 public:
  explicit PixelBufferAdaptor(std::shared_ptr<MovieWriterInput> input);
  const std::shared_ptr<MovieWriterInput>& input() const { return m_input; }
  PixelBufferPool& pixelBufferPool() { return *m_pool; }
  PixelBuffer::Format sourcePixelFormat() const { return PixelBuffer::Format::bgra; }
  bool appendPixelBuffer(const PixelBuffer& pixels, MediaTime presentationTime) {
    return m_input->appendPixelBuffer(pixels, presentationTime);
  }

 private:
  std::shared_ptr<MovieWriterInput> m_input;
  std::shared_ptr<PixelBufferPool> m_pool;
};
