#include "platform/media/available_memory.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

std::optional<size_t> readNumber(const QString& path) {
  const QByteArray text = readAll(path).trimmed();
  bool ok = false;
  const qulonglong value = text.toULongLong(&ok);
  if (!ok) return std::nullopt;  // absent, or "max": no limit
  return size_t(value);
}

size_t machineAvailable(const QString& root) {
  for (const QByteArray& line : readAll(root + QStringLiteral("proc/meminfo")).split('\n')) {
    if (!line.startsWith("MemAvailable:")) continue;
    return size_t(line.mid(13).trimmed().split(' ').value(0).toULongLong()) * 1024;
  }
  return 0;
}

// The least room any group from ours up to the hierarchy's top leaves: a limit may be set on a
// parent (a slice, a container's own group) rather than on ours.
std::optional<size_t> groupRoom(const QString& base, QString group, const QString& limitName, const QString& usageName) {
  std::optional<size_t> room;
  for (;;) {
    const QString folder = base + group;
    const std::optional<size_t> limit = readNumber(folder + QLatin1Char('/') + limitName);
    // cgroup v1 spells "no limit" as a page-rounded maximum of its own.
    if (limit && *limit < (size_t(1) << 62)) {
      const size_t used = readNumber(folder + QLatin1Char('/') + usageName).value_or(0);
      const size_t left = *limit > used ? *limit - used : 0;
      room = room ? std::min(*room, left) : left;
    }
    if (group.isEmpty() || group == QLatin1String("/")) return room;
    group = group.left(std::max<qsizetype>(0, group.lastIndexOf(QLatin1Char('/'))));
  }
}

std::optional<size_t> cgroupRoom(const QString& root) {
  const QString sys = root + QStringLiteral("sys/fs/cgroup");
  std::optional<size_t> room;
  for (const QByteArray& line : readAll(root + QStringLiteral("proc/self/cgroup")).split('\n')) {
    const QList<QByteArray> fields = line.split(':');
    if (fields.size() < 3) continue;
    const QString group = QString::fromUtf8(fields.mid(2).join(':'));
    std::optional<size_t> here;
    if (fields[0] == "0" && fields[1].isEmpty())
      here = groupRoom(sys, group, QStringLiteral("memory.max"), QStringLiteral("memory.current"));
    else if (fields[1].split(',').contains("memory"))
      here = groupRoom(sys + QStringLiteral("/memory"), group, QStringLiteral("memory.limit_in_bytes"),
                       QStringLiteral("memory.usage_in_bytes"));
    if (here) room = room ? std::min(*room, *here) : *here;
  }
  return room;
}

}  // namespace

namespace AvailableMemory {

size_t bytes(const QString& rootPath) {
  const QString root = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
  const size_t machine = machineAvailable(root);
  const std::optional<size_t> group = cgroupRoom(root);
  if (!group) return machine;
  // A full group still answers with a size: 0 here would read as "unknown".
  const size_t left = std::max<size_t>(*group, 1);
  return machine ? std::min(machine, left) : left;
}

}  // namespace AvailableMemory
