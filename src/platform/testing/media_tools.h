#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The outside tools media tests read their results with, run with an explicit path and a
// bounded wait.
namespace MediaTools {

// `ffprobe -show_format -show_streams` of `path` as JSON; empty when the probe fails.
QJsonObject ffprobe(const QString& path);

// `ffprobe -count_frames` of a movie: the frames each stream decoded (in stream order) and what
// the decoders complained about (empty for a clean file). `ok` is false when the file did not open.
struct FrameCount {
  bool ok = false;
  QList<qint64> frames;
  QList<QString> codecTypes;  // "video", "audio"
  QString errors;
};
FrameCount countFrames(const QString& path);

// Whether the movie has a top-level box of this type ("moof": the movie is still fragmented).
bool hasTopLevelBox(const QString& path, const QByteArray& type);

// The start (in seconds) of each stream's last packet, in stream order, once every stream's times
// were found strictly increasing; empty when they are not (or the probe failed), the reason in `error`.
QList<double> lastPacketStarts(const QString& path, QString* error);

// Where each stream ends (its last packet's start and duration, in seconds), in stream order;
// empty when the probe failed, the reason in `error`.
QList<double> streamEnds(const QString& path, QString* error);

// The start (in seconds) of each picture of the first video track, in the order shown; empty when
// the probe failed, the reason in `error`.
QList<double> pictureStarts(const QString& path, QString* error);

// Runs `pactl args`; true on exit status 0. `out` receives the trimmed standard output.
bool pactl(const QStringList& args, QString* out = nullptr);

}  // namespace MediaTools
