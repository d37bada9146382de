#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Which picture a capture's file holds, as far as the file system tells without reading it: the
// file itself (a program that saves by writing a new file and renaming it over the old one makes
// another), its size and when it was last written (one that writes in place). A rename keeps it.
struct RecentCaptureFileStamp {
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 modifiedNs = 0;
  bool operator==(const RecentCaptureFileStamp&) const = default;

  // The file at `path` (a link followed) as it is now; none when it is not there.
  static std::optional<RecentCaptureFileStamp> of(const QString& path);
};
