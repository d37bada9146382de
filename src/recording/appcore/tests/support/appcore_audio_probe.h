#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

// Reads recorded audio back for the tests: decoded by the real ffmpeg, measured here.
namespace AppCoreAudioProbe {

// The file as interleaved stereo floats at `rate` (empty when ffmpeg fails).
inline std::vector<float> decodeStereo(const QString& path, int rate = 48000) {
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                QStringLiteral("f32le"), QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"),
                QString::number(rate), QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
  const QByteArray bytes = ffmpeg.readAllStandardOutput();
  std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
  std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
  return samples;
}

// The dominant frequency of one channel from its upward zero crossings over the frames
// [from, to), ignoring near-silence.
inline double toneFrequency(const std::vector<float>& stereo, int channel, int rate, size_t from = 0, size_t to = SIZE_MAX) {
  const size_t frames = std::min(stereo.size() / 2, to);
  size_t crossings = 0;
  size_t first = 0;
  size_t last = 0;
  for (size_t k = std::max<size_t>(from, 1); k < frames; ++k) {
    const float a = stereo[2 * (k - 1) + size_t(channel)];
    const float b = stereo[2 * k + size_t(channel)];
    if (a < 0 && b >= 0 && std::fabs(b - a) > 1e-4f) {
      if (!crossings) first = k;
      last = k;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return double(crossings - 1) * rate / double(last - first);
}

// The level in dBFS of a channel's loudest sample (−inf for silence).
inline double peakDb(const std::vector<float>& stereo, int channel) {
  float peak = 0;
  for (size_t k = size_t(channel); k < stereo.size(); k += 2) peak = std::max(peak, std::fabs(stereo[k]));
  return 20.0 * std::log10(double(peak));
}

// ffmpeg's "RMS level dB" of `path` after the audio filter `filter`; NaN when it cannot tell.
inline double rmsLevelDb(const QString& path, const QString& filter) {
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
                QStringLiteral("-af"), filter + QStringLiteral(",astats=measure_overall=RMS_level:measure_perchannel=none"),
                QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return NAN;
  const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
  const qsizetype at = log.lastIndexOf(QStringLiteral("RMS level dB:"));
  if (at < 0) return NAN;
  const QString value = log.mid(at + 13).section(QLatin1Char('\n'), 0, 0).trimmed();
  if (value == QLatin1String("-inf")) return -INFINITY;
  bool ok = false;
  const double db = value.toDouble(&ok);
  return ok ? db : NAN;
}

}  // namespace AppCoreAudioProbe

namespace AppCoreAudioProbe {

// The amplitude of `hz` in one channel over the frames [from, to) (Goertzel), full scale 1.
inline double toneAmplitude(const std::vector<float>& stereo, int channel, int rate, double hz, size_t from, size_t to) {
  to = std::min(to, stereo.size() / 2);
  if (to <= from) return 0;
  const double w = 2 * M_PI * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t k = from; k < to; ++k) {
    const double s = double(stereo[2 * k + size_t(channel)]) + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / double(to - from);
}

}  // namespace AppCoreAudioProbe
