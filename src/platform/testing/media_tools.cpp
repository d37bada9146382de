#include "platform/testing/media_tools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>

namespace MediaTools {

namespace {

// Standard output of a finished run, or nothing when the tool did not end in time.
bool runToEnd(QProcess& process, const QString& program, const QStringList& args, int timeoutMs) {
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, args);
  if (process.waitForFinished(timeoutMs)) return true;
  process.kill();
  process.waitForFinished();
  return false;
}

}  // namespace

QJsonObject ffprobe(const QString& path) {
  QProcess process;
  const QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                         QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams"), path};
  if (!runToEnd(process, QStringLiteral("/usr/bin/ffprobe"), args, 30000)) return {};
  return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

FrameCount countFrames(const QString& path) {
  QProcess process;
  const QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                         QStringLiteral("-show_entries"), QStringLiteral("stream=codec_type,nb_read_frames"),
                         QStringLiteral("-of"), QStringLiteral("json"), path};
  FrameCount count;
  if (!runToEnd(process, QStringLiteral("/usr/bin/ffprobe"), args, 60000)) return count;
  count.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
  const QJsonObject probe = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
  for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
    count.codecTypes.append(stream.toObject().value(QStringLiteral("codec_type")).toString());
    count.frames.append(stream.toObject().value(QStringLiteral("nb_read_frames")).toString().toLongLong());
  }
  count.ok = process.exitCode() == 0 && !count.frames.isEmpty();
  return count;
}

bool hasTopLevelBox(const QString& path, const QByteArray& type) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  qint64 offset = 0;
  while (offset + 8 <= file.size()) {
    file.seek(offset);
    const QByteArray header = file.read(16);
    if (header.size() < 8) return false;
    qint64 size = (quint32(quint8(header[0])) << 24) | (quint32(quint8(header[1])) << 16) |
                  (quint32(quint8(header[2])) << 8) | quint32(quint8(header[3]));
    if (header.mid(4, 4) == type) return true;
    if (size == 1 && header.size() >= 16) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = (size << 8) | quint8(header[i]);
    } else if (size == 0) {
      return false;
    }
    if (size < 8) return false;
    offset += size;
  }
  return false;
}

namespace {

// Every packet's `entries` (ffprobe's packet fields, stream_index first), one list of fields a
// packet; empty with `error` set when the probe fails.
QList<QList<QByteArray>> packetFields(const QString& path, const QString& entries, QString* error) {
  QProcess probe;
  if (!runToEnd(probe, QStringLiteral("/usr/bin/ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("packet=") + entries, QStringLiteral("-of"), QStringLiteral("csv=p=0"), path},
                60000) ||
      probe.exitCode() != 0) {
    *error = QStringLiteral("ffprobe failed");
    return {};
  }
  QList<QList<QByteArray>> packets;
  for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.trimmed().split(',');
    if (fields.size() == entries.count(QLatin1Char(',')) + 1) packets.append(fields);
  }
  return packets;
}

}  // namespace

QList<double> lastPacketStarts(const QString& path, QString* error) {
  QList<double> last;
  for (const QList<QByteArray>& fields : packetFields(path, QStringLiteral("stream_index,pts_time"), error)) {
    const int stream = fields[0].toInt();
    const double start = fields[1].toDouble();
    while (last.size() <= stream) last.append(-1);
    if (start <= last[stream]) {
      *error = QStringLiteral("stream %1 goes from %2 to %3").arg(stream).arg(last[stream]).arg(start);
      return {};
    }
    last[stream] = start;
  }
  return last;
}

QList<double> streamEnds(const QString& path, QString* error) {
  QList<double> ends;
  for (const QList<QByteArray>& fields : packetFields(path, QStringLiteral("stream_index,pts_time,duration_time"), error)) {
    const int stream = fields[0].toInt();
    while (ends.size() <= stream) ends.append(0);
    ends[stream] = std::max(ends[stream], fields[1].toDouble() + fields[2].toDouble());
  }
  return ends;
}

QList<double> pictureStarts(const QString& path, QString* error) {
  int video = -1;
  for (const QJsonValue& stream : ffprobe(path).value(QStringLiteral("streams")).toArray())
    if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
      video = stream.toObject().value(QStringLiteral("index")).toInt();
      break;
    }
  if (video < 0) {
    *error = QStringLiteral("no video track");
    return {};
  }
  QList<double> starts;
  for (const QList<QByteArray>& fields : packetFields(path, QStringLiteral("stream_index,pts_time"), error))
    if (fields[0].toInt() == video) starts.append(fields[1].toDouble());
  std::sort(starts.begin(), starts.end());
  return starts;
}

bool pactl(const QStringList& args, QString* out) {
  QProcess process;
  if (!runToEnd(process, QStringLiteral("/usr/bin/pactl"), args, 10000)) return false;
  if (out) *out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
  return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace MediaTools
