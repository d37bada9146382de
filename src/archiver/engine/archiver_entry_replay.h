#pragma once

#include "archiver/engine/archiver_entry_order.h"
#include "archiver/engine/archiver_extraction_census.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Places the entries an extraction leaves to the coordinator (archiverReplaySelection) in the
// private folder the tool wrote the others into, one after another as the archive holds them,
// as bsdtar does: a later entry of a name takes the place of an earlier one (a folder merges with
// a folder; a file or a link takes the place of an empty folder, never of one holding anything);
// nothing is written through a link, and nothing into a file. What cannot be placed is left out
// and named with its reason. Their data comes from runs of a tool that write the entries out one
// after another (a batch each: feed()); a file's bytes go to a hidden folder of its own in the
// private folder until they are placed, so memory stays flat whatever the entries hold.
class ArchiverEntryReplay {
 public:
  // `entries`: the chosen entries in archive order. With `refuseClimbingNames`, a name with ".."
  // in it is left out (GNU tar refuses such names; 7-Zip and unzip put them inside).
  ArchiverEntryReplay(QString stagingPath, QList<ArchiverListedEntry> entries, bool refuseClimbingNames);
  ~ArchiverEntryReplay();  // removes what is left of the hidden folder
  ArchiverEntryReplay(const ArchiverEntryReplay&) = delete;
  ArchiverEntryReplay& operator=(const ArchiverEntryReplay&) = delete;

  // Makes the hidden folder; empty on success, else the reason.
  QString begin();
  // A link's target known without a run of the tool (what the tool itself wrote for it).
  void takeLinkTarget(qsizetype entry, const QByteArray& target);
  // Whether an entry still needs its data.
  bool needsData(qsizetype entry) const { return !m_filledEntries.at(entry); }
  // The entries (indexes, in archive order) whose data the next run of the tool writes out.
  void beginBatch(const QList<qsizetype>& entries);
  // The tool's standard output, piece by piece, in order.
  void feed(const QByteArray& piece);
  // Whether the batch's entries' bytes all arrived, and no more. Call once the tool has ended.
  bool batchComplete() const;
  // Whether every entry's bytes arrived, whatever the batches.
  bool complete() const;
  // Why writing the data failed, if it did (errno; ENOSPC for a full disk).
  int writeError() const { return m_writeError; }

  struct Placed {
    QList<ArchiverLeftOut> leftOut;  // in archive order, each name once
    QString failure;                 // a system error that stopped the placing: nothing more is sure
    int failureErrno = 0;
  };
  // Places every entry; call only once complete().
  Placed place();

 private:
  void startEntry();
  void finishEntry();
  void settle();

  QString m_stagingPath;
  QList<ArchiverListedEntry> m_entries;
  bool m_refuseClimbing = false;
  QByteArray m_scratchName;
  int m_stagingFd = -1;
  int m_scratchFd = -1;
  // The batch's entries, the one whose bytes arrive now, how many of them are still to come, and
  // where they go; how many entries have all their bytes.
  QList<qsizetype> m_batch;
  qsizetype m_position = 0;
  qint64 m_remaining = 0;
  int m_fileFd = -1;
  qsizetype m_filled = 0;
  QList<bool> m_filledEntries;
  QList<QByteArray> m_linkTargets;  // by entry, for links whose target is streamed
  bool m_overflow = false;
  int m_writeError = 0;
};
