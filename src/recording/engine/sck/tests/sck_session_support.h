#pragma once

#include "platform/capture/screen_descriptions.h"
#include "platform/testing/media_tools.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

// What the screen engine's session tests read of the session and of the files they record.
namespace SckSession {

// The session's monitors by position: M-1 at the origin, M-2 to its right.
struct Monitors {
  quint32 left = 0;
  quint32 right = 0;
  QString rightName;
};

// Where the one movie a run wrote ends its picture and its sound (seconds, in `end`); what is
// wrong otherwise: other than one movie written, or ends that cannot be read.
template <typename Run>
QString oneMovieEnds(const Run& run, QList<double>& end) {
  const QStringList files = run.files();
  if (files.size() != 1) return QStringLiteral("%1 movies written, not one: %2").arg(files.size()).arg(files.join(QStringLiteral(", ")));
  QString error;
  end = MediaTools::streamEnds(run.path(files.first()), &error);
  return end.size() == 2 ? QString() : QStringLiteral("the movie's ends cannot be read: %1").arg(error);
}

// Notes in `ends` (after `label`) where the picture and the sound end; true when they end within
// `tolerance` seconds of each other.
inline bool endTogether(const QList<double>& end, double tolerance, QStringList& ends, const QString& label = {}) {
  ends << label + QStringLiteral("picture %1 s, sound %2 s").arg(end[0], 0, 'f', 4).arg(end[1], 0, 'f', 4);
  return std::abs(end[1] - end[0]) <= tolerance;
}

inline Monitors monitors() {
  Monitors m;
  for (const ScreenDescription& screen : ScreenDescriptions::current()) {
    if (!screen.displayID) continue;
    if (screen.frame.left() == 0) {
      m.left = *screen.displayID;
    } else {
      m.right = *screen.displayID;
      m.rightName = screen.name;
    }
  }
  return m;
}

inline QJsonArray streamsOfType(const QJsonObject& probe, const QString& type) {
  QJsonArray out;
  for (const auto& s : probe.value(QStringLiteral("streams")).toArray())
    if (s.toObject().value(QStringLiteral("codec_type")).toString() == type) out.append(s);
  return out;
}

inline QByteArray runTool(const QString& program, const QStringList& args, int timeoutMs = 60000) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, args);
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return process.readAllStandardOutput();
}

// The pitch of the first audio track, mixed to one channel: 48000 over twice the median distance
// between zero crossings, so that a gap of silence does not move it. Negative without audio.
inline double dominantPitch(const QString& path) {
  const QByteArray pcm = runTool(QStringLiteral("/usr/bin/ffmpeg"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                                  QStringLiteral("-map"), QStringLiteral("0:a:0"), QStringLiteral("-ac"),
                                  QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"),
                                  QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
  const size_t n = size_t(pcm.size()) / sizeof(float);
  if (n < 48000) return -1;
  const float* s = reinterpret_cast<const float*>(pcm.constData());
  std::vector<size_t> distances;
  size_t last = 0;
  for (size_t i = 1; i < n; ++i) {
    if (std::abs(s[i]) < 1e-4f || std::abs(s[i - 1]) < 1e-4f || (s[i - 1] < 0) == (s[i] < 0)) continue;
    if (last) distances.push_back(i - last);
    last = i;
  }
  if (distances.size() < 100) return -1;
  std::nth_element(distances.begin(), distances.begin() + distances.size() / 2, distances.end());
  return 48000.0 / (2.0 * double(distances[distances.size() / 2]));
}

// The frame indices that are key frames.
inline std::vector<int> keyFrameIndices(const QString& path) {
  const QByteArray csv = runTool(QStringLiteral("/usr/bin/ffprobe"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                  QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                  QStringLiteral("frame=key_frame"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                                  path});
  std::vector<int> keys;
  int index = 0;
  for (const QByteArray& line : csv.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    if (line.trimmed().startsWith('1')) keys.push_back(index);
    ++index;
  }
  return keys;
}

// What is wrong with how the first video track's samples keep to the ticks at `fps`, empty when
// nothing is: they start at zero and follow each other without a gap, each lasting whole ticks
// and the last one exactly one, and the ticks beyond one a sample add up to `skipped` (a tick that
// brought no frame lengthens the sample before it); any number of them when `skipped` is negative
// (a recording that does not count its ticks).
inline QString tickSampleFault(const QString& path, int fps, qint64 skipped) {
  const QList<QByteArray> timeBase = runTool(QStringLiteral("/usr/bin/ffprobe"),
                                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                              QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=time_base"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), path})
                                         .trimmed()
                                         .split('/');
  if (timeBase.size() != 2 || timeBase[0].toLongLong() <= 0) return QStringLiteral("no video time base");
  const qint64 tick = timeBase[1].toLongLong() / (timeBase[0].toLongLong() * fps);
  const QList<QByteArray> packets = runTool(QStringLiteral("/usr/bin/ffprobe"),
                                            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                             QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                             QStringLiteral("packet=pts,duration"), QStringLiteral("-of"),
                                             QStringLiteral("csv=p=0"), path})
                                        .trimmed()
                                        .split('\n');
  qint64 at = 0;
  qint64 extraTicks = 0;
  for (int k = 0; k < packets.size(); ++k) {
    const QList<QByteArray> fields = packets[k].split(',');
    const qint64 pts = fields.value(0).toLongLong();
    const qint64 duration = fields.value(1).toLongLong();
    if (pts != at || duration <= 0 || duration % tick != 0 || (k + 1 == packets.size() && duration != tick))
      return QStringLiteral("sample %1 of %2 at %3 lasts %4 (a tick is %5, expected at %6)")
          .arg(k)
          .arg(packets.size())
          .arg(pts)
          .arg(duration)
          .arg(tick)
          .arg(at);
    extraTicks += duration / tick - 1;
    at += duration;
  }
  if (skipped >= 0 && extraTicks != skipped)
    return QStringLiteral("the samples hold %1 ticks beyond one each, %2 were skipped").arg(extraTicks).arg(skipped);
  return QString();
}

// The ticks at `fps` the first video track's pictures cover, read from the movie's own samples:
// each lasts whole ticks (those beyond one were skipped), except that the first of a movie left
// fragmented also covers the sound's priming, less than a tick at up to 30 fps. -1 without
// pictures.
inline qint64 pictureTicks(const QString& path, int fps) {
  const QList<QByteArray> timeBase = runTool(QStringLiteral("/usr/bin/ffprobe"),
                                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                              QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=time_base"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), path})
                                         .trimmed()
                                         .split('/');
  if (timeBase.size() != 2 || timeBase[0].toLongLong() <= 0) return -1;
  const double tick = double(timeBase[1].toLongLong()) / double(timeBase[0].toLongLong() * fps);
  const QList<QByteArray> packets = runTool(QStringLiteral("/usr/bin/ffprobe"),
                                            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                             QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                             QStringLiteral("packet=pts,duration"), QStringLiteral("-of"),
                                             QStringLiteral("csv=p=0"), path})
                                        .trimmed()
                                        .split('\n');
  std::vector<qint64> starts;
  qint64 end = 0;
  for (const QByteArray& line : packets) {
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() < 2) continue;
    starts.push_back(fields[0].toLongLong());
    end = std::max(end, fields[0].toLongLong() + fields[1].toLongLong());
  }
  if (starts.empty()) return -1;
  std::sort(starts.begin(), starts.end());
  starts.push_back(end);
  qint64 ticks = qint64(std::floor(double(starts[1] - starts[0]) / tick + 1e-6));
  for (size_t k = 1; k + 1 < starts.size(); ++k) ticks += std::llround(double(starts[k + 1] - starts[k]) / tick);
  return ticks;
}

// What is wrong with a movie recorded across a pause, empty when nothing is: its picture keeps to
// the ticks at `fps` as tickSampleFault() tells, at the stated rate throughout (a sample of the
// wrong length anywhere makes the rates differ), and its first audio track plays on without a
// hole (past the encoder's priming and padding) and ends within a tick of the picture. Each of
// `pauses` may leave one silence of at most `seamTicks` ticks before its seam: the sound from the
// press to the end of the tick of the picture last in the movie, which the recording keeps
// silent. That is a tick where pictures keep to their stream's own ticks; an engine that puts
// each on the movie's nearest tick may have put the last one a little after the press, and the
// silence then lasts that much longer.
inline QString pausedMovieFault(const QString& path, int fps, qint64 skipped, int pauses = 0, double seamTicks = 1.0) {
  if (const QString fault = tickSampleFault(path, fps, skipped); !fault.isEmpty()) return fault;
  const QList<QByteArray> video =
      runTool(QStringLiteral("/usr/bin/ffprobe"),
              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
               QStringLiteral("-show_entries"), QStringLiteral("stream=r_frame_rate,avg_frame_rate,duration"),
               QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
          .trimmed()
          .split(',');
  const QByteArray rate = QByteArray::number(fps) + "/1";
  if (video.size() != 3 || video[0] != rate || (skipped == 0 && video[1] != rate))
    return QStringLiteral("the picture's rates are %1, %2 at %3 fps")
        .arg(QString::fromUtf8(video.value(0)), QString::fromUtf8(video.value(1)))
        .arg(fps);
  const QList<QByteArray> audio =
      runTool(QStringLiteral("/usr/bin/ffprobe"),
              {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("a:0"),
               QStringLiteral("-show_entries"), QStringLiteral("stream=start_time,duration"), QStringLiteral("-of"),
               QStringLiteral("csv=p=0"), path})
          .trimmed()
          .split(',');
  if (audio.size() != 2) return QStringLiteral("no audio track");
  const double pictureEnd = video[2].toDouble();
  const double soundEnd = audio[0].toDouble() + audio[1].toDouble();
  if (std::abs(soundEnd - pictureEnd) > 1.0 / fps)
    return QStringLiteral("the sound ends at %1 s, the picture at %2 s").arg(soundEnd).arg(pictureEnd);
  QProcess ffmpeg;
  ffmpeg.setStandardInputFile(QProcess::nullDevice());
  ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"),
               {QStringLiteral("-nostats"), QStringLiteral("-i"), path, QStringLiteral("-map"), QStringLiteral("0:a:0"),
                QStringLiteral("-af"), QStringLiteral("atrim=0.2:%1,silencedetect=d=0.005").arg(soundEnd - 0.1),
                QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
  if (!ffmpeg.waitForFinished(60000)) return QStringLiteral("ffmpeg did not finish");
  const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
  static const QRegularExpression silence(QStringLiteral("silence_duration: ([0-9.]+)"));
  int quietSeams = 0;
  for (auto match = silence.globalMatch(log); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    qInfo("a silence of %s s", qPrintable(found.captured(1)));
    if (found.captured(1).toDouble() <= seamTicks / fps + 0.002 && ++quietSeams <= pauses) continue;
    const qsizetype hole = log.indexOf(QStringLiteral("silence_start"));
    return QStringLiteral("the sound has a hole: %1").arg(log.mid(hole, 120).simplified());
  }
  if (log.count(QStringLiteral("silence_start")) > log.count(QStringLiteral("silence_duration")))
    return QStringLiteral("the sound ends in silence");
  return QString();
}

}  // namespace SckSession
