#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>

// What a capture was; the web-capture library keeps untyped records (always screenshots).
enum class HistoryRecordType { screenshot, recording };

// One saved file as a history store keeps it: where it was last seen, how big, and a reference
// that follows it when it is renamed or moved outside the application.
struct HistoryFileRecord {
  QString id;  // upper-case UUID, kept by every rewrite
  HistoryRecordType type = HistoryRecordType::screenshot;
  QString fileName;      // the file's last path component
  QString saveLocation;  // the folder that holds the file
  QDateTime date;        // when the record was added; kept by every rewrite
  qint64 fileSize = 0;
  QByteArray bookmarkData;  // a reference to the file; empty when none could be made
  // A recording kept only up to a failure (a full disk, a killed run): it plays, but is not whole.
  bool incomplete = false;

  QString filePath() const { return QDir(saveLocation).filePath(fileName); }
  bool operator==(const HistoryFileRecord& other) const = default;
};
