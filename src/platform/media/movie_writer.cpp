#include "platform/media/movie_writer.h"
#include "platform/media/converted_picture_budget.h"
#include "platform/media/encoder_thread_priority.h"

#include "platform/foundation/log.h"
#include "platform/foundation/no_clobber_file.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/i420_frame_pool.h"
#include "platform/media/movie_encoders.h"
#include "platform/media/movie_remux.h"
#include "platform/media/picture_lag_bound.h"
#include "platform/media/unfinished_movie_journal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <utility>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/rational.h>
}

namespace {
// Pictures wait converted for the encoder (see I420FramePool), so that however far it falls
// behind (as every one does while it warms up, and whenever the machine is busy for a while) the
// capture's own few buffers are free again at once and it never skips a tick for want of one.
// Converted is also the most compact a picture waits in (1.5 bytes a pixel, against 4 as
// captured). A busy spell of a few seconds leaves the encoder that many seconds of pictures behind,
// which it catches up on once the machine is free again: the queue holds up to 2 s of the movie's
// pictures (120 at 60 fps, 373 MB at 1080p, taken only as deep as the backlog gets), within the
// share ConvertedPictureBudget gives it of the memory every writer of the process has together,
// never fewer than 16 while that memory holds as many for every writer (fewer for all beyond).
// That is the memory's bound, which an input fed faster than real time (a conversion) meets. A
// screen recording's pictures are bound by time first (dropsPicturesPastLagBound): those not yet
// in the file span at most the lag bound (picture_lag_bound.h), so that a busy spell costs
// pictures (let go as they fall out of it, and counted as the writer's drops) and never the
// file's keeping up with the screen, which a crash would lose and a full disk cut off. An input
// whose pictures cannot be converted as they are queued keeps 16. Of those, only a few may still
// be their producers' buffers (a picture that needs scaling, or one the pool had no frame for).
constexpr int kVideoQueueCapacity = ConvertedPictureBudget::kMinimumPictures;
constexpr double kConvertedQueueSeconds = 2.0;
constexpr int kHeldPictureCapacity = 6;
// How often the pictures an input let go for lagging are told while it goes on letting them go.
constexpr int64_t kDropReportIntervalMs = 1000;
// Beyond the queue, a converting pool holds the picture being encoded, the one before it (the
// encoder keeps it to know a repeat), and its last conversion, which may have found the queue full.
constexpr size_t kPoolFramesBeyondQueue = 3;

int convertedQueueWish(double fps) {
  return int(std::ceil(std::clamp(fps, 1.0, 240.0) * kConvertedQueueSeconds));
}
constexpr int kAudioQueueCapacity = 24;
constexpr auto kPumpInterval = std::chrono::milliseconds(10);
// How often a writer looks whether its file is still there and by the same name (a folder removed
// or moved while recording).
constexpr int64_t kFileCheckIntervalMs = 500;

std::mutex& rescueMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<QString()>& rescueFolderProvider() {
  static std::function<QString()> provider;
  return provider;
}

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Copies the first `length` bytes of the open file `from` into `to`; false (errno set) on failure.
bool copyPrefix(int from, int to, int64_t length) {
  std::vector<char> buffer(1 << 20);
  int64_t done = 0;
  while (done < length) {
    const size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), length - done));
    const ssize_t got = ::pread(from, buffer.data(), want, done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (ssize_t written = 0; written < got;) {
      const ssize_t n = ::write(to, buffer.data() + written, size_t(got - written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      written += n;
    }
    done += got;
  }
  return ::fsync(to) == 0;
}
}  // namespace

struct MovieWriterInput::State {
  struct Item {
    PixelBuffer pixels;
    MediaTime time;
    AudioSampleBuffer audio;
    std::shared_ptr<AVFrame> converted;  // the picture, in place of `pixels`
  };
  std::mutex mutex;
  std::deque<Item> items;
  int capacity = 0;
  int heldPictures = 0;  // items whose `pixels` are still a producer's buffer
  std::shared_ptr<I420FramePool> converter;  // once the video encoder is open
  std::shared_ptr<ConvertedPictureBudget::Share> share;  // the converted queue's, while it is written
  int queueCapacity() const { return share ? share->pictures() : capacity; }
  bool hasRoom() const { return int(items.size()) < queueCapacity() && heldPictures < kHeldPictureCapacity; }
  // A screen recording's pictures: what falls out of the lag bound is let go, counted here.
  bool realTime = false;
  MediaTime newestDistinct;      // the newest picture handed over that differs from the one before
  uint64_t newestPictureId = 0;  // its pictureId (0: unknown, every picture counts as new)
  int64_t dropped = 0;
  int64_t droppedUntold = 0;
  int64_t droppedToldMs = 0;
  void noteHandedOver(const PixelBuffer& pixels, MediaTime time) {
    if (pixels.pictureId() == 0 || pixels.pictureId() != newestPictureId || !newestDistinct.isValid())
      newestDistinct = time;
    newestPictureId = pixels.pictureId();
  }
  // Lets go of the waiting pictures that fall out of the lag bound (see picturesPastLagBound).
  int64_t dropPastLagBound(std::optional<MediaTime> heldSince) {
    if (!realTime) return 0;
    const size_t stale = picturesPastLagBound(items, newestDistinct, movieMaxLag(), heldSince);
    for (size_t i = 0; i < stale; ++i) popFront();
    dropped += int64_t(stale);
    droppedUntold += int64_t(stale);
    return int64_t(stale);
  }
  // What to log of the pictures let go since it last told (at most once a second while it goes on).
  QString dropReport(bool now = false) {
    if (droppedUntold == 0) return {};
    const int64_t at = steadyMs();
    if (!now && droppedToldMs != 0 && at - droppedToldMs < kDropReportIntervalMs) return {};
    const QString text = QStringLiteral("⚠️ MovieWriter: Dropped pictures the encoder could not take within %1 s of the "
                                        "screen: %2 (%3 in all)")
                             .arg(movieMaxLag().seconds(), 0, 'f', 2)
                             .arg(droppedUntold)
                             .arg(dropped);
    droppedUntold = 0;
    droppedToldMs = at;
    return text;
  }
  void pushPicture(const PixelBuffer& pixels, MediaTime time, std::shared_ptr<AVFrame> converted) {
    if (!converted) ++heldPictures;
    items.push_back(Item{converted ? PixelBuffer() : pixels, time, {}, std::move(converted)});
  }
  Item popFront() {
    Item item = std::move(items.front());
    items.pop_front();
    if (!item.pixels.isNull()) --heldPictures;
    return item;
  }
  bool accepting = false;  // attached to a writer that is writing
  bool finished = false;
  std::optional<MediaTime> soundEnd;  // audio: where the track ends, in the buffers' time
  SerialQueue* readyQueue = nullptr;
  std::function<void()> readyBlock;
  std::shared_ptr<std::atomic<bool>> blockInFlight = std::make_shared<std::atomic<bool>>(false);
  std::weak_ptr<MovieWriterEngine> engine;
};

class MovieWriterEngine : public std::enable_shared_from_this<MovieWriterEngine> {
 public:
  MovieWriterEngine(QString path, MovieFileType type, int fd)
      : m_path(std::move(path)),
        m_type(type),
        m_fd(fd),
        m_tag(UnfinishedMovieJournal::newTag()),
        m_mark(UnfinishedMovieJournal::mark(m_path, fd, m_tag)) {}
  ~MovieWriterEngine() {
    releaseConvertedQueues();
    closeOutput();
  }

  bool start(const std::vector<std::shared_ptr<MovieWriterInput>>& inputs, const MovieMetadata& metadata);
  void wake(MovieWriterInput::MediaType type) {
    {
      std::lock_guard lock(m_mutex);
      m_workPending[int(type)] = true;
    }
    m_cv.notify_all();
  }
  void requestFinish(std::function<void()> completion) {
    {
      std::lock_guard lock(m_mutex);
      if (m_finishRequested) return;
      m_finishRequested = true;
      m_completion = std::move(completion);
    }
    m_cv.notify_all();
  }
  void cancel() {
    {
      std::lock_guard lock(m_mutex);
      m_cancelled = true;
    }
    m_cv.notify_all();
    joinThread();
    stopAccepting();
    closeOutput();
    if (!std::exchange(m_fileDiscarded, true)) ::unlink(QFile::encodeName(m_path).constData());
    dropMark();
    m_status = MovieWriter::Status::cancelled;
  }
  // A start that failed wrote nothing of the recording: the file this writer created is removed
  // at once, and never again (its name may be another file's by the time the writer goes).
  void discardUnstartedFile() {
    stopAccepting();
    closeOutput();
    if (!std::exchange(m_fileDiscarded, true)) ::unlink(QFile::encodeName(m_path).constData());
    dropMark();
  }
  void joinThread() {
    for (auto& thread : m_threads) {
      if (!thread.joinable()) continue;
      if (thread.get_id() == std::this_thread::get_id()) thread.detach();
      else thread.join();
    }
  }
  bool threadStarted() const { return m_threadStarted; }
  bool finishRequested() {
    std::lock_guard lock(m_mutex);
    return m_finishRequested;
  }

  std::atomic<MovieWriter::Status> m_status{MovieWriter::Status::unknown};
  void setSessionStart(MediaTime start) {
    std::lock_guard lock(m_mutex);
    m_sessionStart = start;
    m_awaitingFirstPicture = false;
  }
  void startSessionAtFirstPicture() {
    std::lock_guard lock(m_mutex);
    m_awaitingFirstPicture = true;
  }
  // A picture is about to be queued: the first one starts the session, and the sound held for it
  // may go.
  void notePicture(MediaTime time) {
    {
      std::lock_guard lock(m_mutex);
      if (!m_awaitingFirstPicture) return;
      m_awaitingFirstPicture = false;
      m_sessionStart = time;
      m_workPending[int(MediaType::audio)] = true;
    }
    m_cv.notify_all();
  }
  bool awaitingFirstPicture() {
    std::lock_guard lock(m_mutex);
    return m_awaitingFirstPicture;
  }
  MediaTime sessionStart() {
    std::lock_guard lock(m_mutex);
    return m_sessionStart;
  }
  // Called from the recorder's own queue while this writer's threads use the mark too.
  void noteSoundSourceEnded(MediaTime end) {
    const double seconds = (end - sessionStart()).seconds();
    if (!(seconds > 0)) return;
    std::lock_guard lock(m_markMutex);
    m_soundSourceEnded = seconds;  // the writer's own keeping of a failed part needs it too
    if (m_mark) m_mark->noteSoundSourceEnded(seconds);
  }
  double soundSourceEnded() {
    std::lock_guard lock(m_markMutex);
    return m_soundSourceEnded;
  }
  void dropMark() {
    std::lock_guard lock(m_markMutex);
    m_mark.reset();
  }
  std::atomic<double> m_finishSeconds{0};

  QString error() const {
    std::lock_guard lock(m_errorMutex);
    return m_error;
  }
  std::optional<MovieWriterFailure> failure() const {
    std::lock_guard lock(m_errorMutex);
    return m_failure;
  }
  void setFailureHandler(std::function<void(const MovieWriterFailure&)> handler) {
    std::lock_guard lock(m_errorMutex);
    m_failureHandler = std::move(handler);
  }
  void fail(const QString& text) {
    {
      std::lock_guard lock(m_errorMutex);
      if (m_error.isEmpty()) m_error = text;
    }
    m_status = MovieWriter::Status::failed;
    stopAccepting();
    qlog(QStringLiteral("❌ MovieWriter: ") + text);
  }
  // A failure while writing: the first one is kept and told to the handler, once.
  void failWhileWriting(const QString& text, int writeErrorCode) {
    failWhileWriting(MovieWriterFailure::fromWriteError(writeErrorCode, text));
  }
  void failWhileWriting(const MovieWriterFailure& cause) {
    const bool wasWriting = m_status == MovieWriter::Status::writing;
    fail(cause.detail);
    if (wasWriting) report(cause);
  }
  // Keeps the first failure and tells the handler of it, once.
  void report(const MovieWriterFailure& cause) {
    std::function<void(const MovieWriterFailure&)> handler;
    MovieWriterFailure failure;
    {
      std::lock_guard lock(m_errorMutex);
      if (m_failure) return;
      m_failure = cause;
      failure = *m_failure;
      handler = std::move(m_failureHandler);
      m_failureHandler = nullptr;
    }
    if (handler) handler(failure);
  }
  std::atomic<bool> m_keptPartial{false};
  // Set before m_keptPartial, read once it is; changed once more when the kept part becomes a
  // plain movie.
  MovieWriter::KeptPart keptPart() const {
    std::lock_guard lock(m_keptMutex);
    return m_kept;
  }
  mutable std::mutex m_keptMutex;
  MovieWriter::KeptPart m_kept;
  double m_pictureLead = 0;  // the lead-in the pictures of a fragmented movie start after
  QString path() const {
    std::lock_guard lock(m_pathMutex);
    return m_path;
  }

 private:
  using MediaType = MovieWriterInput::MediaType;
  void run(MediaType type);
  bool encodeNext(MediaType type);
  void pumpReadiness(MediaType type);
  void flush(MediaType type);
  void finish();
  void keepWhatWasWritten();
  bool fileWasRemoved() const;
  bool followMovedFile(bool quiet = false);
  void checkFileStillThere();
  MovieWriterFailure removedFileFailure() const;
  bool rescueRemovedFile(const FragmentedMovieSalvage::Layout& layout);
  void stopAccepting() {
    for (auto& s : m_states) {
      std::lock_guard lock(s->mutex);
      s->accepting = false;
      s->items.clear();
      s->heldPictures = 0;
    }
    releaseConvertedQueues();
  }
  // Its pictures are all encoded or dropped: the share of the budget goes to the other writers
  // (let go of outside the input's lock, as leaving the budget takes the budget's).
  void releaseConvertedQueues() {
    for (auto& s : m_states) {
      std::shared_ptr<ConvertedPictureBudget::Share> share;
      std::shared_ptr<I420FramePool> converter;
      {
        std::lock_guard lock(s->mutex);
        share = std::move(s->share);
        converter = std::move(s->converter);
      }
    }
  }
  void closeOutput() {
    m_encoders.clear();
    FFmpegSupport::closeFdIo(&m_io);
    if (m_format) {
      m_format->pb = nullptr;
      avformat_free_context(m_format);
      m_format = nullptr;
    }
    if (m_fd >= 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }

  QString m_path;  // changes only when a removed file is rescued or a moved one found, on the writing threads
  mutable std::mutex m_pathMutex;
  MovieFileType m_type;
  int m_fd = -1;
  std::atomic<int64_t> m_lastFileCheckMs{0};
  // Written into the movie behind its header and kept in the mark: what tells our unfinished
  // movie from another program's written over it in place.
  QByteArray m_tag;
  // Held while the file is this writer's unfinished recording (what a crash recovery may take up).
  std::mutex m_markMutex;
  std::unique_ptr<UnfinishedMovieJournal::Mark> m_mark;
  double m_soundSourceEnded = -1;  // seconds of the movie; under m_markMutex
  bool m_fileDiscarded = false;  // on the thread that starts or cancels
  MovieMetadata m_metadata;
  AVFormatContext* m_format = nullptr;
  AVIOContext* m_io = nullptr;
  std::vector<std::shared_ptr<MovieWriterInput::State>> m_states;
  std::vector<std::unique_ptr<MovieTrackEncoder>> m_encoders;
  std::vector<MovieWriterInput::MediaType> m_types;
  std::vector<std::thread> m_threads;
  std::mutex m_muxMutex;
  int m_runningLoops = 0;  // under m_mutex
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_workPending[2] = {false, false};
  std::atomic<bool> m_threadStarted{false};
  bool m_finishRequested = false;
  bool m_cancelled = false;
  MediaTime m_sessionStart = MediaTime::zero();
  bool m_awaitingFirstPicture = false;
  std::function<void()> m_completion;
  mutable std::mutex m_errorMutex;
  QString m_error;
  std::optional<MovieWriterFailure> m_failure;
  std::function<void(const MovieWriterFailure&)> m_failureHandler;
};

bool MovieWriterEngine::start(const std::vector<std::shared_ptr<MovieWriterInput>>& inputs, const MovieMetadata& metadata) {
  // FFmpeg's chatter (encoder statistics) is not ours to print; failures come back as errors.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_ERROR);
    return true;
  }();
  (void)quiet;
  m_metadata = metadata;
  int rc = avformat_alloc_output_context2(&m_format, nullptr, MovieRemux::muxerName(m_type), nullptr);
  if (rc < 0 || !m_format) {
    fail(QStringLiteral("cannot create the movie: ") + FFmpegSupport::errorText(rc));
    return false;
  }
  m_io = FFmpegSupport::openFdIo(m_fd);
  if (!m_io) {
    fail(QStringLiteral("out of memory"));
    return false;
  }
  m_format->pb = m_io;
  m_format->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_FLUSH_PACKETS;
  m_format->url = av_strdup(("file:" + QFile::encodeName(m_path)).constData());

  for (const auto& input : inputs) {
    QString error;
    if (input->mediaType() == MovieWriterInput::MediaType::video) {
      auto encoder = std::make_unique<MovieVideoEncoder>();
      if (!encoder->open(m_format, input->videoSettings(), &error)) {
        fail(QStringLiteral("video track: ") + error);
        return false;
      }
      m_encoders.push_back(std::move(encoder));
    } else {
      auto encoder = std::make_unique<MovieAudioEncoder>();
      if (!encoder->open(m_format, input->audioSettings(), &error)) {
        fail(QStringLiteral("audio track: ") + error);
        return false;
      }
      m_encoders.push_back(std::move(encoder));
    }
    m_types.push_back(input->mediaType());
    m_states.push_back(input->m_state);
  }
  // The pictures a video track may keep waiting converted, out of what every writer of the
  // process shares: asked for before anything is written, so that a writer the memory cannot
  // hold leaves no file and takes nothing from the recordings already running.
  std::vector<std::shared_ptr<ConvertedPictureBudget::Share>> shares(m_encoders.size());
  for (size_t i = 0; i < m_encoders.size(); ++i) {
    const AVCodecContext* codec = m_types[i] == MediaType::video ? m_encoders[i]->codec() : nullptr;
    if (!codec || codec->pix_fmt != AV_PIX_FMT_YUV420P) continue;
    const double fps = codec->framerate.num > 0 && codec->framerate.den > 0 ? av_q2d(codec->framerate) : 30.0;
    const size_t pictureBytes = std::max<size_t>(1, size_t(codec->width) * size_t(codec->height) * 3 / 2);
    shares[i] = ConvertedPictureBudget::shared().join(pictureBytes, convertedQueueWish(fps));
    if (!shares[i]) {
      // The budget counts video tracks, of this recording's other files and of other recordings.
      fail(QStringLiteral("cannot start the movie: the memory for its pictures is taken by %1 other video streams "
                          "being written")
               .arg(ConvertedPictureBudget::shared().writers()));
      return false;
    }
  }

  // Time zero of the session sits after the sound encoder's priming on every track, so that all
  // packets start at or after zero. Left to the muxer, the shift would be taken from whichever
  // track's first packet happened to arrive first: when the picture won, the sound kept times
  // below zero and the mp4 muxer aborted the process while cutting a fragment.
  double leadIn = 0;
  for (const auto& encoder : m_encoders) leadIn = std::max(leadIn, encoder->primingSeconds());
  for (const auto& encoder : m_encoders) encoder->setLeadIn(leadIn);
  m_pictureLead = leadIn;
  m_format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;

  AVDictionary* options = nullptr;
  // No edit lists while fragmenting: each track starts at zero on its own.
  av_dict_set(&options, "use_editlist", "0", 0);
  // Fragments while recording: a killed process loses only the fragment still open, and a write
  // that fails (a full disk) shows within one fragment's time. A fragment ends at every key
  // frame and after at most half a second, whichever comes first.
  av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
  av_dict_set(&options, "frag_duration", "500000", 0);
  if (m_type == MovieFileType::appleM4A) av_dict_set(&options, "brand", "M4A ", 0);
  rc = avformat_init_output(m_format, &options);
  av_dict_free(&options);
  if (rc < 0) {
    fail(QStringLiteral("cannot start the movie: ") + FFmpegSupport::errorText(rc));
    return false;
  }
  MovieRemux::applyMetadata(m_format, m_metadata);
  rc = avformat_write_header(m_format, nullptr);
  if (rc < 0) {
    fail(QStringLiteral("cannot write the movie header: ") + FFmpegSupport::errorText(rc));
    return false;
  }
  const QByteArray tagBox = UnfinishedMovieJournal::tagBox(m_tag);
  avio_write(m_io, reinterpret_cast<const unsigned char*>(tagBox.constData()), int(tagBox.size()));
  avio_flush(m_io);
  if (m_io->error < 0) {
    fail(QStringLiteral("cannot write the movie header: ") + FFmpegSupport::errorText(m_io->error));
    return false;
  }
  m_status = MovieWriter::Status::writing;
  for (size_t i = 0; i < m_states.size(); ++i) {
    auto& s = m_states[i];
    std::lock_guard lock(s->mutex);
    s->engine = weak_from_this();
    s->accepting = !s->finished;
    s->realTime = m_types[i] == MediaType::video && inputs[i]->dropsPicturesPastLagBound;
    if (shares[i]) {
      const AVCodecContext* codec = m_encoders[i]->codec();
      s->share = std::move(shares[i]);
      s->converter = std::make_shared<I420FramePool>(
          codec->width, codec->height,
          [share = std::weak_ptr<ConvertedPictureBudget::Share>(s->share)]() -> size_t {
            const auto held = share.lock();
            return size_t(held ? held->pictures() : kVideoQueueCapacity) + kPoolFramesBeyondQueue;
          });
    }
  }
  for (auto& encoder : m_encoders) encoder->setMuxLock(&m_muxMutex);
  // Video and sound encode on threads of their own, so that a slow video frame never holds up
  // the sound queues.
  m_threadStarted = true;
  std::vector<MediaType> loops;
  for (MediaType type : {MediaType::video, MediaType::audio})
    if (std::find(m_types.begin(), m_types.end(), type) != m_types.end()) loops.push_back(type);
  m_runningLoops = int(loops.size());
  for (MediaType type : loops) m_threads.emplace_back([self = shared_from_this(), type] { self->run(type); });
  return true;
}

void MovieWriterEngine::run(MediaType type) {
  // The hand-over to the encoder runs here (and the conversion of a picture that could not be
  // converted as it was queued): behind capture when the encoder's threads are. Sound is light
  // and keeps its priority.
  if (type == MediaType::video) {
    for (const auto& encoder : m_encoders)
      if (auto* video = dynamic_cast<MovieVideoEncoder*>(encoder.get()); video && video->yieldsToCapture()) {
        EncoderThreadPriority::lowerCurrentThread();
        break;
      }
  }
  for (;;) {
    {
      std::unique_lock lock(m_mutex);
      m_cv.wait_for(lock, kPumpInterval,
                    [this, type] { return m_cancelled || m_workPending[int(type)] || m_finishRequested; });
      if (m_cancelled) return;
      m_workPending[int(type)] = false;
    }
    checkFileStillThere();
    // Readiness is offered after every item, so producers hear of room as soon as there is some.
    // An encoder that never catches up never leaves this loop, so the file is looked at in it too.
    pumpReadiness(type);
    while (encodeNext(type)) {
      pumpReadiness(type);
      checkFileStillThere();
    }
    bool finishing;
    {
      std::lock_guard lock(m_mutex);
      finishing = m_finishRequested;
    }
    if (!finishing) continue;
    for (size_t i = 0; i < m_states.size(); ++i) {
      if (m_types[i] != type) continue;
      std::lock_guard lock(m_states[i]->mutex);
      m_states[i]->accepting = false;
    }
    // Every picture there was has been queued by now: without one, the sound starts at zero.
    if (type == MediaType::audio) {
      std::lock_guard lock(m_mutex);
      m_awaitingFirstPicture = false;
    }
    while (encodeNext(type)) {
    }
    flush(type);
    if (type == MediaType::video) {
      releaseConvertedQueues();
      for (size_t i = 0; i < m_states.size(); ++i) {
        if (m_types[i] != type) continue;
        QString untold;
        {
          std::lock_guard lock(m_states[i]->mutex);
          untold = m_states[i]->dropReport(true);
        }
        if (!untold.isEmpty()) qlog(untold);
      }
    }
    bool last;
    {
      std::lock_guard lock(m_mutex);
      last = --m_runningLoops == 0;
    }
    if (last) finish();
    return;
  }
}

// Encodes the earliest queued item of one kind; false when none is queued.
bool MovieWriterEngine::encodeNext(MediaType type) {
  // Sound is timed from the session start, which the first picture may still have to give.
  if (type == MediaType::audio && awaitingFirstPicture()) return false;
  int best = -1;
  MediaTime bestTime;
  for (size_t i = 0; i < m_states.size(); ++i) {
    if (m_types[i] != type) continue;
    std::lock_guard lock(m_states[i]->mutex);
    if (m_states[i]->items.empty()) continue;
    const MediaTime t = m_states[i]->items.front().time;
    if (best < 0 || t < bestTime) {
      best = int(i);
      bestTime = t;
    }
  }
  if (best < 0) return false;
  MovieWriterInput::State::Item item;
  std::optional<MediaTime> soundEnd;
  const MediaTime sessionStartTime = sessionStart();
  // The pictures the encoder holds count against the lag bound as the waiting ones do: while it
  // lags that much on its own, only the newest waiting picture is worth giving it.
  std::optional<MediaTime> heldSince;
  if (type == MediaType::video)
    if (const auto held = static_cast<MovieVideoEncoder*>(m_encoders[best].get())->oldestHeldPts())
      heldSince = sessionStartTime + MediaTime(*held, kMovieVideoTimescale);
  QString dropped;
  {
    std::lock_guard lock(m_states[best]->mutex);
    if (m_states[best]->dropPastLagBound(heldSince) > 0) dropped = m_states[best]->dropReport();
    item = m_states[best]->popFront();
    soundEnd = m_states[best]->soundEnd;
  }
  if (!dropped.isEmpty()) qlog(dropped);
  if (m_status != MovieWriter::Status::writing) return true;
  bool ok;
  if (type == MediaType::video) {
    auto* encoder = static_cast<MovieVideoEncoder*>(m_encoders[best].get());
    const MediaTime relative = item.time - sessionStartTime;
    const int64_t pts600 = std::max<int64_t>(0, relative.convertScale(600).value());
    ok = item.converted ? encoder->encodeConverted(item.converted, pts600) : encoder->encode(item.pixels, pts600);
  } else {
    auto* encoder = static_cast<MovieAudioEncoder*>(m_encoders[best].get());
    if (soundEnd) encoder->endAt(*soundEnd - sessionStartTime);
    AudioSampleBuffer buffer = item.audio;
    if (sessionStartTime != MediaTime::zero()) {
      std::vector<SampleTiming> timings = buffer.timingEntries();
      for (auto& t : timings) t.presentationTime = t.presentationTime - sessionStartTime;
      buffer = buffer.withTimings(std::move(timings));
    }
    ok = encoder->encode(buffer);
  }
  if (!ok) failWhileWriting(m_encoders[best]->lastError(), m_encoders[best]->lastWriteErrorCode());
  return true;
}

void MovieWriterEngine::pumpReadiness(MediaType type) {
  for (size_t i = 0; i < m_states.size(); ++i) {
    if (m_types[i] != type) continue;
    auto& s = m_states[i];
    SerialQueue* queue = nullptr;
    std::function<void()> block;
    std::shared_ptr<std::atomic<bool>> inFlight;
    {
      std::lock_guard lock(s->mutex);
      if (!s->readyBlock || !s->readyQueue || !s->accepting || s->finished) continue;
      if (!s->hasRoom()) continue;
      if (s->blockInFlight->exchange(true)) continue;
      queue = s->readyQueue;
      block = s->readyBlock;
      inFlight = s->blockInFlight;
    }
    queue->async([block, inFlight] {
      block();
      inFlight->store(false);
    });
  }
}

void MovieWriterEngine::flush(MediaType type) {
  if (m_status != MovieWriter::Status::writing) return;
  for (size_t i = 0; i < m_encoders.size(); ++i) {
    if (m_types[i] != type) continue;
    bool ok = true;
    if (auto* v = dynamic_cast<MovieVideoEncoder*>(m_encoders[i].get())) ok = v->flush();
    else if (auto* a = dynamic_cast<MovieAudioEncoder*>(m_encoders[i].get())) {
      // An end told once every buffer had been taken from the queue still applies.
      std::optional<MediaTime> soundEnd;
      {
        std::lock_guard lock(m_states[i]->mutex);
        soundEnd = m_states[i]->soundEnd;
      }
      if (soundEnd) a->endAt(*soundEnd - sessionStart());
      ok = a->flush();
    }
    if (!ok) {
      failWhileWriting(m_encoders[i]->lastError(), m_encoders[i]->lastWriteErrorCode());
      return;
    }
  }
}

bool MovieWriterEngine::fileWasRemoved() const {
  struct stat status {};
  return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && status.st_nlink == 0;
}

// The open file is the recording, whatever its name: when the name written to no longer leads to
// it (its folder was renamed or moved), the kernel's name for the descriptor does, checked by its
// identity. The mark follows it, so that a crash recovery would look there too. False when it
// cannot be found by any name (the old one is then never touched again).
bool MovieWriterEngine::followMovedFile(bool quiet) {
  struct stat opened {};
  if (m_fd < 0 || ::fstat(m_fd, &opened) != 0) return false;
  const auto same = [&opened](const QByteArray& name) {
    struct stat named {};
    return ::stat(name.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
  };
  const QString before = path();
  if (same(QFile::encodeName(before))) return true;
  char buffer[4096];
  const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_fd);
  const ssize_t length = ::readlink(link.constData(), buffer, sizeof buffer);
  const QByteArray found = length > 0 && size_t(length) < sizeof buffer ? QByteArray(buffer, int(length)) : QByteArray();
  if (found.isEmpty() || !found.startsWith('/') || !same(found)) {
    if (!quiet)
      qlog(QStringLiteral("⚠️ MovieWriter: %1 is no longer at its name and was not found under another")
               .arg(QFileInfo(before).fileName()));
    return false;
  }
  const QString now = QFile::decodeName(found);
  qlog(QStringLiteral("📁 MovieWriter: %1 was moved with its folder; it is now written where it is, %2")
           .arg(QFileInfo(before).fileName(), QFileInfo(now).absolutePath()));
  {
    std::lock_guard lock(m_pathMutex);
    m_path = now;
  }
  {
    std::lock_guard lock(m_markMutex);
    if (m_mark) m_mark->moveTo(now);
  }
  return true;
}

MovieWriterFailure MovieWriterEngine::removedFileFailure() const {
  MovieWriterFailure failure;
  failure.kind = MovieWriterFailure::Kind::folderRemoved;
  failure.folder = QFileInfo(path()).absolutePath();
  struct stat folder {};
  failure.folderGone = ::stat(QFile::encodeName(failure.folder).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode);
  failure.detail = failure.folderGone ? QStringLiteral("the file went away with its folder (moved or removed) ") + failure.folder
                                      : QStringLiteral("the file was removed from its folder ") + failure.folder;
  return failure;
}

// Whatever is in a file that is gone is lost once the writer lets go of it. The removal is
// noticed within half a second and told at once, so that the recording stops; the writer itself
// goes on into the descriptor it holds until the finish, which keeps everything up to the stop.
void MovieWriterEngine::checkFileStillThere() {
  const int64_t now = steadyMs();
  int64_t last = m_lastFileCheckMs.load();
  if (now - last < kFileCheckIntervalMs || !m_lastFileCheckMs.compare_exchange_strong(last, now)) return;
  if (m_status != MovieWriter::Status::writing || failure()) return;
  if (!fileWasRemoved()) {
    followMovedFile(true);
    return;
  }
  const MovieWriterFailure removed = removedFileFailure();
  qlog(QStringLiteral("⚠️ MovieWriter: ") + removed.detail);
  report(removed);
}

void MovieWriterEngine::finish() {
  if (m_format && m_status == MovieWriter::Status::writing) {
    const int rc = av_write_trailer(m_format);
    if (rc < 0) failWhileWriting(QStringLiteral("cannot finish the movie: ") + FFmpegSupport::errorText(rc), rc);
  }
  // Removed: kept like the part of a failed recording (read back into the rescue folder), never
  // rewritten by a name that is no longer there.
  if (m_status == MovieWriter::Status::writing && fileWasRemoved()) {
    const MovieWriterFailure removed = removedFileFailure();
    report(removed);
    fail(removed.detail);
  }
  // Its folder renamed or moved meanwhile (a file manager, a sync tool): finished where it now is.
  const bool named = m_status != MovieWriter::Status::writing || followMovedFile();
  const bool wrote = m_status == MovieWriter::Status::writing;
  if (!wrote && m_status == MovieWriter::Status::failed) keepWhatWasWritten();
  if (m_fd >= 0 && wrote) ::fsync(m_fd);
  closeOutput();
  if (wrote) {
    QElapsedTimer timer;
    timer.start();
    QString error;
    const QString staging = NoClobberFile::stagingPath(m_path);
    if (!named) {
      // The name is another file's now, or nobody's: nothing is rewritten by it.
      qlog(QStringLiteral("⚠️ MovieWriter: Kept the fragmented movie, its file could not be found by name again"));
    } else if (!MovieRemux::finishFragmentedMovie(m_path, staging, m_type, m_metadata, &error)) {
      qlog(QStringLiteral("⚠️ MovieWriter: Kept the fragmented movie, the final rewrite failed (") + error +
           QStringLiteral(")"));
    }
    m_finishSeconds = timer.nsecsElapsed() / 1e9;
    m_status = MovieWriter::Status::completed;
  }
  dropMark();  // finished, kept in part or removed: nothing is left to recover
  std::function<void()> completion;
  {
    std::lock_guard lock(m_mutex);
    completion = std::move(m_completion);
  }
  if (completion) completion();
}

// The writer failed while writing: the file holds whole fragments up to the failure and maybe
// the start of one more. Its samples that made it whole are kept (the sound up to the last
// picture's end), the rest is cut away; what remains becomes a plain movie when the disk has
// room for the rewrite, else it stays fragmented (which plays too). Without one whole sample
// there is nothing to keep, and the file goes.
void MovieWriterEngine::keepWhatWasWritten() {
  FFmpegSupport::closeFdIo(&m_io);  // what it still held cannot be written either
  const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scan(m_fd, soundSourceEnded());
  std::vector<size_t> videoStreams;  // streams follow the encoders' order
  for (size_t i = 0; i < m_encoders.size(); ++i)
    if (dynamic_cast<MovieVideoEncoder*>(m_encoders[i].get())) videoStreams.push_back(i);
  // A removed file is kept only by reading it back elsewhere; its old name is never touched again
  // (another file may have it by now).
  if (fileWasRemoved() && !(layout.keepsSomething() && rescueRemovedFile(layout))) {
    closeOutput();
    qlog(QStringLiteral("🗑️ MovieWriter: Nothing of the removed recording could be kept"));
    return;
  }
  closeOutput();
  const QByteArray native = QFile::encodeName(m_path);
  if (!layout.keepsSomething()) {
    ::unlink(native.constData());
    qlog(QStringLiteral("🗑️ MovieWriter: Removed the failed recording, it holds no complete picture (or, without pictures, sample)"));
    return;
  }
  // Without the fragments' tables only whole fragments are kept, their sound not cut to their
  // pictures: said, so that a kept part whose sound runs on can be told from a trim that failed.
  if (!layout.samplesKnown)
    qlog(QStringLiteral("⚠️ MovieWriter: Kept %1 whole fragments of the failed recording, their samples could not be read")
             .arg(layout.completeFragments));
  const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 || !FragmentedMovieSalvage::trimToKeptPart(fd, layout))
    qlog(QStringLiteral("⚠️ MovieWriter: Could not trim the cut-off samples (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
  if (fd >= 0) ::close(fd);
  // The encoder hands its first pictures over a while after the first sound: fragments of sound
  // alone are no recording worth keeping.
  const std::vector<int64_t> packets = MovieRemux::packetCounts(m_path);
  bool pictureKept = !packets.empty();
  for (size_t stream : videoStreams)
    if (stream >= packets.size() || packets[stream] == 0) pictureKept = false;
  if (!pictureKept) {
    ::unlink(native.constData());
    qlog(QStringLiteral("🗑️ MovieWriter: Removed the failed recording, its complete samples hold no picture"));
    return;
  }
  {
    std::lock_guard lock(m_keptMutex);
    m_kept.pictures = videoStreams.empty() ? 0 : packets[videoStreams.front()];
    m_kept.seconds = layout.keptSeconds;
    m_kept.lead = m_kept.pictures > 0 ? std::min(m_pictureLead, layout.keptSeconds) : 0;
  }
  m_keptPartial = true;
  QString error;
  const bool plain = MovieRemux::finishFragmentedMovie(m_path, NoClobberFile::stagingPath(m_path), m_type, m_metadata, &error);
  if (plain) {
    // The plain movie takes the lead away again: its pictures start at zero, one tick each.
    std::lock_guard lock(m_keptMutex);
    m_kept.seconds -= m_kept.lead;
    m_kept.lead = 0;
  }
  if (plain)
    qlog(QStringLiteral("💾 MovieWriter: Kept the first %1 s of the failed recording as a plain movie")
             .arg(layout.keptSeconds, 0, 'f', 2));
  else
    qlog(QStringLiteral("💾 MovieWriter: Kept the first %1 s of the failed recording as a fragmented movie (%2)")
             .arg(layout.keptSeconds, 0, 'f', 2)
             .arg(error));
}

// The file was removed (its folder deleted) while it was written; the descriptor still reads it.
// Its whole fragments are copied into the rescue folder under the same name (or the first free
// numbered one), where the rest of the keeping goes on. False when there is nowhere to put them.
bool MovieWriterEngine::rescueRemovedFile(const FragmentedMovieSalvage::Layout& layout) {
  std::function<QString()> provider;
  {
    std::lock_guard lock(rescueMutex());
    provider = rescueFolderProvider();
  }
  const QString folder = provider ? provider() : QString();
  const QString name = QFileInfo(path()).fileName();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    qlog(QStringLiteral("❌ MovieWriter: %1 was removed with its folder and there is no folder to keep it in").arg(name));
    return false;
  }
  QString target;
  int fd = -1;
  for (int n = 1; n < 10000 && fd < 0; ++n) {
    target = QDir(folder).filePath(n == 1 ? name : QFileInfo(movieWriterNumberedPath(name, n)).fileName());
    fd = FFmpegSupport::createExclusive(target);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    qlog(QStringLiteral("❌ MovieWriter: Cannot keep the removed %1 in %2 (%3)")
             .arg(name, folder, QString::fromLocal8Bit(strerror(errno))));
    return false;
  }
  {
    std::lock_guard lock(m_markMutex);
    m_mark = UnfinishedMovieJournal::mark(target, fd, m_tag);  // the copy carries the same tag
    if (m_mark && m_soundSourceEnded > 0) m_mark->noteSoundSourceEnded(m_soundSourceEnded);
  }
  if (!copyPrefix(m_fd, fd, layout.keepLength)) {
    qlog(QStringLiteral("❌ MovieWriter: Cannot keep the removed %1 in %2 (%3)")
             .arg(name, folder, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
    ::unlink(QFile::encodeName(target).constData());
    return false;
  }
  ::close(m_fd);
  m_fd = fd;
  {
    std::lock_guard lock(m_pathMutex);
    m_path = target;
  }
  qlog(QStringLiteral("💾 MovieWriter: Read back the first %1 s of the removed %2 into %3")
           .arg(layout.keptSeconds, 0, 'f', 2)
           .arg(name, folder));
  return true;
}

// --- failure -------------------------------------------------------------------------------

MovieWriterFailure MovieWriterFailure::fromWriteError(int averror, const QString& detail) {
  MovieWriterFailure failure;
  failure.detail = detail;
  switch (averror) {
    case 0: failure.kind = Kind::encoderFailed; break;
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT): failure.kind = Kind::diskFull; break;
    case AVERROR(EFBIG): failure.kind = Kind::fileTooLarge; break;
    case AVERROR(ENODEV):
    case AVERROR(ENXIO):
    case AVERROR(ESTALE):
    case AVERROR(ENOENT):
    case AVERROR(EROFS):
    case AVERROR(ENOTCONN): failure.kind = Kind::storageGone; break;
    default: failure.kind = Kind::writeFailed; break;
  }
  return failure;
}

QString MovieWriterFailure::reason() const {
  switch (kind) {
    case Kind::diskFull: return QStringLiteral("the disk is full");
    case Kind::fileTooLarge: return QStringLiteral("the file grew too large for its disk");
    case Kind::storageGone: return QStringLiteral("the disk or folder it was saved to is no longer available");
    case Kind::folderRemoved:
      return folderGone ? QStringLiteral("the folder %1 was moved or removed").arg(folder)
                        : QStringLiteral("its file was removed from the folder %1").arg(folder);
    case Kind::writeFailed: return QStringLiteral("the file could not be written");
    case Kind::encoderFailed: return QStringLiteral("the video could not be encoded");
  }
  return QStringLiteral("the file could not be written");
}

// --- input ---------------------------------------------------------------------------------

MovieWriterInput::MovieWriterInput(MediaType type) : m_type(type), m_state(std::make_shared<State>()) {
  m_state->capacity = type == MediaType::video ? kVideoQueueCapacity : kAudioQueueCapacity;
}

MovieWriterInput::~MovieWriterInput() = default;

std::shared_ptr<MovieWriterInput> MovieWriterInput::video(const MovieVideoSettings& settings) {
  std::shared_ptr<MovieWriterInput> input(new MovieWriterInput(MediaType::video));
  input->m_video = settings;
  return input;
}

std::shared_ptr<MovieWriterInput> MovieWriterInput::audio(const MovieAudioSettings& settings) {
  std::shared_ptr<MovieWriterInput> input(new MovieWriterInput(MediaType::audio));
  input->m_audio = settings;
  return input;
}

bool MovieWriterInput::isReadyForMoreMediaData() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->accepting && !m_state->finished && m_state->hasRoom();
}

int MovieWriterInput::queueCapacity() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->queueCapacity();
}

void MovieWriterInput::requestMediaDataWhenReady(SerialQueue* queue, std::function<void()> block) {
  std::lock_guard lock(m_state->mutex);
  m_state->readyQueue = queue;
  m_state->readyBlock = std::move(block);
}

bool MovieWriterInput::appendPixelBuffer(const PixelBuffer& pixels, MediaTime presentationTime) {
  if (m_type != MediaType::video || pixels.isNull() || !presentationTime.isValid()) return false;
  std::shared_ptr<I420FramePool> converter;
  std::shared_ptr<MovieWriterEngine> engine;
  QString dropped;
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->accepting || m_state->finished) return false;
    if (m_state->realTime) {
      m_state->noteHandedOver(pixels, presentationTime);
      if (m_state->dropPastLagBound(std::nullopt) > 0) dropped = m_state->dropReport();
    }
    if (!m_state->hasRoom()) return false;
    converter = m_state->converter;
    engine = m_state->engine.lock();
  }
  if (!dropped.isEmpty()) qlog(dropped);
  if (engine) engine->notePicture(presentationTime);
  // Converted on the producer's thread, so that its buffer is free again when this returns.
  std::shared_ptr<AVFrame> converted = converter ? converter->convert(pixels) : nullptr;
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->accepting || m_state->finished || !m_state->hasRoom()) return false;
    m_state->pushPicture(pixels, presentationTime, std::move(converted));
    engine = m_state->engine.lock();
  }
  if (engine) engine->wake(MediaType::video);
  return true;
}

bool MovieWriterInput::appendAudio(const AudioSampleBuffer& buffer) {
  if (m_type != MediaType::audio || !buffer.isValid()) return false;
  std::shared_ptr<MovieWriterEngine> engine;
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->accepting || m_state->finished || !m_state->hasRoom()) return false;
    m_state->items.push_back(State::Item{{}, buffer.presentationTime(), buffer, {}});
    engine = m_state->engine.lock();
  }
  if (engine) engine->wake(MediaType::audio);
  return true;
}

void MovieWriterInput::endSoundAt(MediaTime end) {
  if (m_type != MediaType::audio || !end.isValid()) return;
  std::lock_guard lock(m_state->mutex);
  m_state->soundEnd = end;
}

void MovieWriterInput::markAsFinished() {
  std::lock_guard lock(m_state->mutex);
  m_state->finished = true;
  m_state->accepting = false;
}

bool MovieWriterInput::writerFailed() const {
  std::shared_ptr<MovieWriterEngine> engine;
  {
    std::lock_guard lock(m_state->mutex);
    engine = m_state->engine.lock();
  }
  return engine && engine->m_status == MovieWriter::Status::failed;
}

int64_t MovieWriterInput::droppedPictures() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->dropped;
}

bool MovieWriterInput::isFinished() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->finished;
}

// --- writer --------------------------------------------------------------------------------

QString movieWriterNumberedPath(const QString& path, int n) {
  const QFileInfo info(path);
  const QString suffix = info.completeSuffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
  QString base = info.fileName();
  if (!suffix.isEmpty()) base.chop(suffix.size());
  return info.dir().filePath(base + QStringLiteral("_%1").arg(n) + suffix);
}

std::unique_ptr<MovieWriter> MovieWriter::create(const QString& path, MovieFileType fileType, QString* error) {
  for (int n = 1; n < 10000; ++n) {
    const QString candidate = n == 1 ? path : movieWriterNumberedPath(path, n);
    const int fd = FFmpegSupport::createExclusive(candidate);
    if (fd >= 0) return std::unique_ptr<MovieWriter>(new MovieWriter(candidate, fileType, fd));
    if (errno != EEXIST) {
      if (error) *error = QStringLiteral("Cannot create %1: %2").arg(candidate, QString::fromLocal8Bit(strerror(errno)));
      return nullptr;
    }
  }
  if (error) *error = QStringLiteral("No free file name beside %1").arg(path);
  return nullptr;
}

MovieWriter::MovieWriter(QString path, MovieFileType type, int fd)
    : m_fileType(type), m_engine(std::make_shared<MovieWriterEngine>(std::move(path), type, fd)) {}

QString MovieWriter::path() const { return m_engine->path(); }

void MovieWriter::setRescueFolderProvider(std::function<QString()> provider) {
  std::lock_guard lock(rescueMutex());
  rescueFolderProvider() = std::move(provider);
}

MovieWriter::~MovieWriter() {
  const Status status = m_engine->m_status;
  if ((status == Status::writing || status == Status::failed) && !m_engine->finishRequested()) {
    // Dropped without a finish: keep what was recorded rather than lose it.
    m_engine->requestFinish({});
  }
  if (m_engine->m_status == Status::unknown) {
    // Never started: the empty file we created is ours to remove.
    m_engine->cancel();
    return;
  }
  m_engine->joinThread();
}

bool MovieWriter::canAddInput(const std::shared_ptr<MovieWriterInput>& input) const {
  if (!input || m_engine->m_status != Status::unknown) return false;
  for (const auto& existing : m_inputs)
    if (existing == input) return false;
  if (input->mediaType() == MovieWriterInput::MediaType::video) {
    if (m_fileType == MovieFileType::appleM4A) return false;
    const auto& v = input->videoSettings();
    if (!movieVideoEncoderAccepts(v.codec, v.width, v.height)) return false;
    // A QuickTime movie may carry two pictures side by side in time (two cameras); the other
    // containers one.
    const int maxVideoTracks = m_fileType == MovieFileType::quickTimeMovie ? 2 : 1;
    int videoTracks = 0;
    for (const auto& existing : m_inputs)
      if (existing->mediaType() == MovieWriterInput::MediaType::video) ++videoTracks;
    if (videoTracks >= maxVideoTracks) return false;
  } else {
    const auto& a = input->audioSettings();
    if (a.sampleRate < 8000 || a.sampleRate > 96000 || a.channels < 1 || a.channels > 2) return false;
  }
  return true;
}

void MovieWriter::addInput(const std::shared_ptr<MovieWriterInput>& input) {
  if (canAddInput(input)) m_inputs.push_back(input);
}

bool MovieWriter::startWriting() {
  if (m_engine->m_status != Status::unknown) return false;
  if (m_inputs.empty()) {
    m_engine->fail(QStringLiteral("a movie needs at least one track"));
    m_engine->discardUnstartedFile();
    return false;
  }
  if (m_engine->start(m_inputs, m_metadata)) return true;
  m_engine->discardUnstartedFile();
  return false;
}

void MovieWriter::startSession(MediaTime start) {
  if (start.isValid()) m_engine->setSessionStart(start);
}

void MovieWriter::startSessionAtFirstPicture() {
  for (const auto& input : m_inputs)
    if (input->mediaType() == MovieWriterInput::MediaType::video) {
      m_engine->startSessionAtFirstPicture();
      return;
    }
}

MovieWriter::Status MovieWriter::status() const { return m_engine->m_status; }

void MovieWriter::noteSoundSourceEnded(MediaTime end) {
  if (end.isValid()) m_engine->noteSoundSourceEnded(end);
}

QString MovieWriter::errorText() const { return m_engine->error(); }

void MovieWriter::setFailureHandler(std::function<void(const MovieWriterFailure& failure)> handler) {
  m_engine->setFailureHandler(std::move(handler));
}

std::optional<MovieWriterFailure> MovieWriter::failure() const { return m_engine->failure(); }

bool MovieWriter::keptPartialMovie() const { return m_engine->m_keptPartial; }

std::optional<MovieWriter::KeptPart> MovieWriter::keptPart() const {
  if (!m_engine->m_keptPartial) return std::nullopt;
  return m_engine->keptPart();
}

void MovieWriter::finishWriting(std::function<void()> completion) {
  const Status status = m_engine->m_status;
  const bool running = status == Status::writing || (status == Status::failed && m_engine->threadStarted());
  if (!running || m_engine->finishRequested()) {
    if (completion) completion();
    return;
  }
  m_engine->requestFinish(std::move(completion));
}

void MovieWriter::cancelWriting() {
  if (m_engine->m_status == Status::completed || m_engine->m_status == Status::cancelled) return;
  m_engine->cancel();
}

double MovieWriter::lastFinishSeconds() const { return m_engine->m_finishSeconds; }

PixelBufferAdaptor::PixelBufferAdaptor(std::shared_ptr<MovieWriterInput> input)
    : m_input(std::move(input)),
      m_pool(std::make_shared<PixelBufferPool>(m_input->videoSettings().width, m_input->videoSettings().height,
                                               PixelBuffer::Format::bgra, 12)) {}
