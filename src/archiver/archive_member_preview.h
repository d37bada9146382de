#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

// One member of an archive as a listing reports it. The tool runners make these, the
// coordinator passes them on unchanged and the archiver window shows them.
struct ArchiveMemberPreview {
  QString path;                             // inside the archive, "/" separators
  std::optional<qint64> uncompressedSize;   // absent when the tool does not tell it
  std::optional<QDateTime> modified;        // absent when the tool does not tell it

  bool operator==(const ArchiveMemberPreview&) const = default;
};

inline size_t qHash(const ArchiveMemberPreview& member, size_t seed = 0) {
  return qHashMulti(seed, member.path, member.uncompressedSize.value_or(-1),
                    member.modified ? member.modified->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
}
