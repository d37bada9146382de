#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One entry of 7-Zip's technical listing ("l -slt"), as its lines are read.
struct SevenZipListedEntry {
  QString path;  // exactly as 7-Zip prints it: leading spaces and backslashes belong to the name
  std::optional<qint64> size;
  bool folder = false;
  bool symbolicLink = false;  // a Unix mode beginning with "l" among its attributes
  std::optional<QString> linkTarget;  // where the formats that list it say the link points
  std::optional<uint> permissions;    // of the Unix mode among its attributes
  std::optional<QDateTime> modified;
  bool encrypted = false;
};

// Reads the technical listing as it streams in, piece by piece, and hands on each entry once its
// block has ended: only the blocks after the separator line (those before it describe the
// archive and its wrappers), never the archive itself, each path once (or, with `everyEntry`,
// as often as the archive holds it: what extraction writes, the newest copy last). The text is decoded line
// by line as UTF-8 (invalid sequences as U+FFFD), so a listing of any length costs no more memory
// than its longest line.
class SevenZipListingReader {
 public:
  SevenZipListingReader(QString archivePath, std::function<void(const SevenZipListedEntry&)> onEntry,
                        bool everyEntry = false);

  void feed(const QByteArray& piece);
  // Ends the last block. A listing without a separator line (never seen from 7-Zip itself)
  // gives its "Path = " lines as bare entries.
  void finish();

 private:
  void readLine(QString line);
  void closeEntry();
  void emitEntry(const SevenZipListedEntry& entry);

  QString m_archivePath;
  std::function<void(const SevenZipListedEntry&)> m_onEntry;
  QByteArray m_pending;
  bool m_separated = false;
  QStringList m_unseparatedPaths;  // "Path = " values read before any separator
  SevenZipListedEntry m_entry;
  bool m_entryHasContent = false;
  QSet<QString> m_seen;
  bool m_everyEntry = false;
};

// A "Modified = " value: "yyyy-MM-dd HH:mm:ss" with any number of fraction digits, in the
// current time zone, or an ISO 8601 date and time; anything else is no date.
std::optional<QDateTime> sevenZipListingDate(const QString& value);
