// PulseSpeechAudioOutput::open: speech that starts playing with its first sentence while the rest
// is still being made.
#include "platform/speech/speech_audio_output.h"

#include "platform/foundation/log.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

// Below this much waiting sound the maker is asked for more.
constexpr qint64 kHungryBelowMs = 3000;
// A server that takes nothing for this long has gone.
constexpr qint64 kStallLimitMs = 5000;

class PulseSpeechStream final : public SpeechAudioOutput::Stream,
                                public std::enable_shared_from_this<PulseSpeechStream> {
 public:
  PulseSpeechStream(int sampleRate, PulseAudioSoundPlayer::StopFlag stop, std::function<void(bool)> finished)
      : m_sampleRate(std::max(sampleRate, 1)), m_stop(std::move(stop)), m_finished(std::move(finished)) {}

  void append(const QByteArray& samples) override {
    QMutexLocker locker(&m_lock);
    m_queue += samples;
    m_waitingBytes += samples.size();
  }
  void end() override {
    QMutexLocker locker(&m_lock);
    m_ended = true;
  }
  void fail() override {
    m_failed.store(true, std::memory_order_release);
    finish(false);  // at once: the playing thread only notices it at its next turn
  }
  qint64 bufferedMs() const override {
    QMutexLocker locker(&m_lock);
    return m_waitingBytes * 1000 / (2 * qint64(m_sampleRate));
  }

  // Plays on the calling (worker) thread until the sound has ended, was stopped or failed.
  void run() {
    const QString error = play();
    const bool stopped = isStopped();
    if (!error.isEmpty() && !stopped) qlog(QStringLiteral("⚠️ Speech: cannot play: %1").arg(error));
    finish(error.isEmpty() && !stopped);
  }

 private:
  bool isStopped() const {
    return (m_stop && m_stop->load(std::memory_order_acquire)) || m_failed.load(std::memory_order_acquire);
  }
  void finish(bool completed) {
    if (m_done.exchange(true)) return;
    forgetHungry();
    if (m_finished) m_finished(completed);
  }

  QString play() {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Quillora");
    pa_stream* stream = nullptr;
    auto close = [&](const QString& why) {
      if (stream) {
        pa_stream_disconnect(stream);  // drops what the server still holds
        pa_stream_unref(stream);
      }
      pa_context_disconnect(context);
      pa_context_unref(context);
      pa_mainloop_free(loop);
      return why;
    };
    QElapsedTimer quiet;  // since the server last took something
    quiet.start();
    auto turn = [&] {
      pa_mainloop_iterate(loop, 0, nullptr);
      QThread::usleep(2000);
      return !isStopped();
    };
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      return close(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state) || quiet.elapsed() > kStallLimitMs) return close(QStringLiteral("no sound server"));
      if (!turn()) return close({});
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(m_sampleRate), 1};
    stream = pa_stream_new(context, "Quillora speech", &spec, nullptr);
    if (!stream) return close(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
    // Speech wants to be heard at once: a small buffer on the server, and playback from the
    // first 100 ms written (what we write ahead stays with us until the server takes it).
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    buffer.tlength = uint32_t(pa_usec_to_bytes(250 * 1000, &spec));
    buffer.prebuf = uint32_t(pa_usec_to_bytes(100 * 1000, &spec));
    buffer.minreq = uint32_t(-1);
    buffer.fragsize = uint32_t(-1);
    if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
      return close(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state) || quiet.elapsed() > kStallLimitMs)
        return close(QStringLiteral("the playback stream did not open"));
      if (!turn()) return close({});
    }

    QByteArray pending;
    quiet.restart();
    for (;;) {
      bool ended = false;
      {
        QMutexLocker locker(&m_lock);
        pending += m_queue;
        m_queue.clear();
        ended = m_ended;
      }
      while (!pending.isEmpty()) {
        const size_t writable = pa_stream_writable_size(stream);
        if (writable == 0 || writable == size_t(-1)) break;
        const qsizetype chunk = std::min<qsizetype>(qsizetype(writable), pending.size());
        if (pa_stream_write(stream, pending.constData(), size_t(chunk), nullptr, 0, PA_SEEK_RELATIVE) < 0)
          return close(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
        pending.remove(0, chunk);
        {
          QMutexLocker locker(&m_lock);
          m_waitingBytes -= chunk;
        }
        quiet.restart();
      }
      if (pending.isEmpty() && ended) break;
      if (!ended && bufferedMs() < kHungryBelowMs) askForMore();
      if (!pending.isEmpty() && quiet.elapsed() > kStallLimitMs) return close(QStringLiteral("timed out"));
      if (!turn()) return close({});
    }
    if (pa_operation* drain = pa_stream_drain(stream, nullptr, nullptr)) {
      while (pa_operation_get_state(drain) == PA_OPERATION_RUNNING && turn()) {
      }
      pa_operation_unref(drain);
    }
    return close({});
  }

  const int m_sampleRate;
  const PulseAudioSoundPlayer::StopFlag m_stop;
  std::function<void(bool)> m_finished;
  mutable QMutex m_lock;
  QByteArray m_queue;
  qint64 m_waitingBytes = 0;
  bool m_ended = false;
  std::atomic<bool> m_failed{false};
  std::atomic<bool> m_done{false};
};

}  // namespace

std::shared_ptr<SpeechAudioOutput::Stream> PulseSpeechAudioOutput::open(quint64, int sampleRate,
                                                                        PulseAudioSoundPlayer::StopFlag stop,
                                                                        std::function<void(bool completed)> finished) {
  auto stream = std::make_shared<PulseSpeechStream>(sampleRate, std::move(stop), std::move(finished));
  // The server is reached while the first sentence is made.
  QThreadPool::globalInstance()->start([stream] { stream->run(); });
  return stream;
}
