#include "platform/media/pulse_audio_sound_player.h"

#include "platform/foundation/log.h"

#include <QThreadPool>
#include <QtEndian>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

bool play(const QByteArray& wav, double volume, const QString& name) {
  auto sound = decodeWav(wav);
  if (!sound) return false;
  const double gain = std::clamp(volume, 0.0, 1.0);
  auto* samples = reinterpret_cast<int16_t*>(sound->samples.data());
  for (qsizetype i = 0; i < sound->samples.size() / 2; ++i)
    samples[i] = int16_t(std::lround(qFromLittleEndian<int16_t>(samples + i) * gain));
  QThreadPool::globalInstance()->start([sound = std::move(*sound), name] {
    pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(sound.sampleRate), uint8_t(sound.channels)};
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "Quillora", PA_STREAM_PLAYBACK, nullptr, name.toUtf8().constData(),
                                      &spec, nullptr, nullptr, &error);
    if (!stream) {
      qlog(QStringLiteral("⚠️ Sound: cannot play %1: %2").arg(name, QString::fromUtf8(pa_strerror(error))));
      return;
    }
    if (pa_simple_write(stream, sound.samples.constData(), size_t(sound.samples.size()), &error) == 0)
      pa_simple_drain(stream, &error);
    pa_simple_free(stream);
  });
  return true;
}

}  // namespace PulseAudioSoundPlayer
