#include "platform/media/pulse_audio_sound_player.h"

#include "platform/foundation/log.h"

#include <QThreadPool>
#include <QtEndian>

#include <QElapsedTimer>
#include <QThread>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Plays on the calling (worker) thread with a private main loop. Never starts a sound server of
// its own, and gives up when the server does not answer in time.
QString playBlocking(const PulseAudioSoundPlayer::PcmSound& sound, const QString& name,
                     const PulseAudioSoundPlayer::StopFlag& stop) {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Quillora");
  pa_stream* stream = nullptr;
  QElapsedTimer clock;
  clock.start();
  const qint64 limitMs = 3000 + qint64(sound.samples.size()) * 1000 / (2 * sound.channels * sound.sampleRate);
  auto stopped = [&] { return stop && stop->load(std::memory_order_acquire); };
  // False once the time is up or the sound was stopped; the caller then gives up.
  auto pump = [&] {
    pa_mainloop_iterate(loop, 0, nullptr);
    QThread::usleep(2000);
    return clock.elapsed() < limitMs && !stopped();
  };
  QString error;
  auto finish = [&](const QString& why) {
    error = why;
    if (stream) {
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return error;
  };
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
    return finish(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state) || !pump()) return finish(QStringLiteral("no sound server"));
  }
  const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(sound.sampleRate), uint8_t(sound.channels)};
  stream = pa_stream_new(context, name.toUtf8().constData(), &spec, nullptr);
  if (!stream || pa_stream_connect_playback(stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0)
    return finish(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(state) || !pump()) return finish(QStringLiteral("the playback stream did not open"));
  }
  size_t offset = 0;
  const size_t total = size_t(sound.samples.size());
  while (offset < total && !stopped()) {
    const size_t writable = pa_stream_writable_size(stream);
    if (writable == 0 || writable == size_t(-1)) {
      if (!pump()) return finish(QStringLiteral("timed out"));
      continue;
    }
    const size_t chunk = std::min(writable, total - offset);
    if (pa_stream_write(stream, sound.samples.constData() + offset, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0)
      return finish(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
    offset += chunk;
  }
  if (stopped()) return finish({});  // disconnecting drops what the server still holds
  if (pa_operation* drain = pa_stream_drain(stream, nullptr, nullptr)) {
    while (pa_operation_get_state(drain) == PA_OPERATION_RUNNING && pump()) {
    }
    pa_operation_unref(drain);
  }
  return finish({});
}

}  // namespace

namespace PulseAudioSoundPlayer {

std::optional<PcmSound> decodeWav(const QByteArray& wav) {
  if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return std::nullopt;
  PcmSound sound;
  bool haveFormat = false;
  qsizetype at = 12;
  while (at + 8 <= wav.size()) {
    const QByteArray id = wav.mid(at, 4);
    const quint32 length = qFromLittleEndian<quint32>(wav.constData() + at + 4);
    const qsizetype body = at + 8;
    if (length > quint32(wav.size() - body)) return std::nullopt;
    if (id == "fmt " && length >= 16) {
      const auto* f = reinterpret_cast<const uchar*>(wav.constData() + body);
      if (qFromLittleEndian<quint16>(f) != 1 || qFromLittleEndian<quint16>(f + 14) != 16) return std::nullopt;
      sound.channels = qFromLittleEndian<quint16>(f + 2);
      sound.sampleRate = int(qFromLittleEndian<quint32>(f + 4));
      haveFormat = true;
    } else if (id == "data" && haveFormat) {
      sound.samples = wav.mid(body, length & ~quint32(1));
      if (sound.channels < 1 || sound.channels > 8 || sound.sampleRate < 1000 || sound.sampleRate > 384000)
        return std::nullopt;
      return sound;
    }
    at = body + length + (length & 1);
  }
  return std::nullopt;
}

bool play(const QByteArray& wav, double volume, const QString& name, StopFlag stop) {
  auto sound = decodeWav(wav);
  if (!sound) return false;
  const double gain = std::clamp(volume, 0.0, 1.0);
  auto* samples = reinterpret_cast<int16_t*>(sound->samples.data());
  for (qsizetype i = 0; i < sound->samples.size() / 2; ++i)
    samples[i] = int16_t(std::lround(qFromLittleEndian<int16_t>(samples + i) * gain));
  playPcm(std::move(*sound), name, std::move(stop), {});
  return true;
}

void playPcm(PcmSound sound, const QString& name, StopFlag stop, std::function<void(bool completed)> finished) {
  QThreadPool::globalInstance()->start(
      [sound = std::move(sound), name, stop = std::move(stop), finished = std::move(finished)] {
        const QString error = playBlocking(sound, name, stop);
        const bool stopped = stop && stop->load(std::memory_order_acquire);
        if (!error.isEmpty() && !stopped) qlog(QStringLiteral("⚠️ Sound: cannot play %1: %2").arg(name, error));
        if (finished) finished(error.isEmpty() && !stopped);
      });
}

}  // namespace PulseAudioSoundPlayer
