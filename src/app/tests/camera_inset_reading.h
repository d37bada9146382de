#pragma once

// What the camera tests read back from a recorded movie's camera inset: the synthetic camera's
// frame numbers (its top row) and the bar it moves across its picture, whose speed in the inset
// tells the cameras apart (8 camera pixels a frame at 30 frames a second: 60 px/s in a 320-pixel
// inset of a 1280-pixel-wide camera, 120 px/s of a 640-pixel-wide one).
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace CameraInsetReading {

// The gray rows of `area` of every movie frame from `from` to `to` seconds (to < 0: the end),
// `fps` frames a second (0: as the movie has them), concatenated.
inline QByteArray grayRows(const QString& path, QRect area, double from = 0, double to = -1, int fps = 0) {
  QStringList filters;
  if (fps > 0) filters << QStringLiteral("fps=%1").arg(fps);
  filters << QStringLiteral("crop=%1:%2:%3:%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())
          << QStringLiteral("format=gray");
  QStringList arguments{QStringLiteral("-v"), QStringLiteral("error")};
  if (from > 0) arguments << QStringLiteral("-ss") << QString::number(from);
  if (to > 0) arguments << QStringLiteral("-to") << QString::number(to);
  arguments << QStringLiteral("-i") << path << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-vf")
            << filters.join(QLatin1Char(',')) << QStringLiteral("-fps_mode")
            << (fps > 0 ? QStringLiteral("cfr") : QStringLiteral("passthrough")) << QStringLiteral("-f")
            << QStringLiteral("rawvideo") << QStringLiteral("-");
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
  QByteArray bytes;
  while (ffmpeg.state() != QProcess::NotRunning || ffmpeg.bytesAvailable() > 0) {
    if (!ffmpeg.waitForReadyRead(60000) && ffmpeg.state() != QProcess::NotRunning) break;
    bytes += ffmpeg.readAllStandardOutput();
  }
  ffmpeg.waitForFinished(5000);
  return bytes + ffmpeg.readAllStandardOutput();
}

// The synthetic camera's frame numbers read from the picture-in-picture in each frame of the movie:
// the 32 blocks of the number's top row, a quarter of the camera's 16 pixels each at the medium
// size, from the picture's left edge (from its right edge when mirrored), highest bit first.
inline QList<qint64> insetFrameNumbers(const QString& path, QRect inset, bool mirrored) {
  constexpr int kRows = 4;
  const QByteArray bytes = grayRows(path, QRect(inset.x(), inset.y(), inset.width(), kRows));
  QList<qint64> numbers;
  const qsizetype frameBytes = qsizetype(inset.width()) * kRows;
  for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    const auto* row = reinterpret_cast<const uchar*>(bytes.constData() + at) + inset.width() * 2;
    qint64 value = 0;
    // The rounded corner hides the highest bits (0 for any number below 2^28).
    for (int bit = 4; bit < 32; ++bit) {
      const int x = 4 * bit + 2;
      if (row[mirrored ? inset.width() - 1 - x : x] > 128) value |= qint64(1) << (31 - bit);
    }
    numbers << value;
  }
  return numbers;
}

// How far a camera's frame numbers run through the movie's frames: each movie frame shows the
// camera's newest frame, the same one again or up to a few later (the two clocks drift), and a
// frame that breaks that ends the run. The longest run, in camera frames covered.
inline qint64 longestNumberRun(const QList<qint64>& numbers) {
  qint64 best = 0;
  qsizetype start = 0;
  for (qsizetype i = 1; i <= numbers.size(); ++i) {
    const bool follows = i < numbers.size() && numbers[i] >= numbers[i - 1] && numbers[i] <= numbers[i - 1] + 3;
    if (follows) continue;
    best = std::max(best, numbers[i - 1] - numbers[start]);
    start = i;
  }
  return best;
}

// The camera's moving bar along the middle row of the inset, ten times a second from `from` to
// `to` seconds of the movie.
struct InsetBar {
  int samples = 0;        // pictures read
  int withBar = 0;        // of them, those showing the bar (a run of white across the row)
  double pixelsPerSecond = 0;  // its mean speed between pictures that show it, 0 without two
};

inline InsetBar insetBar(const QString& path, QRect inset, double from, double to) {
  constexpr int kFps = 10;
  const int width = inset.width();
  const QByteArray bytes = grayRows(path, QRect(inset.x(), inset.y() + inset.height() / 2, width, 1), from, to, kFps);
  InsetBar bar;
  std::vector<std::optional<double>> centres;
  for (qsizetype at = 0; at + width <= bytes.size(); at += width) {
    const auto* row = reinterpret_cast<const uchar*>(bytes.constData() + at);
    // The widest run of white: the bar is a sixteenth of the camera's width (20 px in a 320 px inset).
    int bestStart = -1, bestLength = 0;
    for (int x = 0; x < width;) {
      if (row[x] < 200) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < width && row[x] >= 200) ++x;
      if (x - start > bestLength) bestStart = start, bestLength = x - start;
    }
    ++bar.samples;
    const bool seen = bestLength >= 12 && bestLength <= 40;
    if (seen) ++bar.withBar;
    centres.push_back(seen ? std::optional<double>(bestStart + bestLength / 2.0) : std::nullopt);
  }
  // Steps between pictures a tenth of a second apart; one across the bar's wrap to the other edge
  // (or a picture where the bar is cut by the inset's edge) is left out.
  std::vector<double> steps;
  for (std::size_t i = 1; i < centres.size(); ++i)
    if (centres[i] && centres[i - 1] && std::abs(*centres[i] - *centres[i - 1]) <= 30)
      steps.push_back(std::abs(*centres[i] - *centres[i - 1]));
  // The mean, not the median: a loaded machine shows some pictures twice and then a longer step,
  // which leaves the distance covered as it was.
  if (steps.size() >= 2) bar.pixelsPerSecond = std::accumulate(steps.begin(), steps.end(), 0.0) / double(steps.size()) * kFps;
  return bar;
}

}  // namespace CameraInsetReading
