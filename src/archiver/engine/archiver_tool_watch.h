#pragma once

#include "archiver/engine/archiver_list_probe_token.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Looks at a running archive tool from a thread of its own, for as long as the object lives:
// - the free space of a folder: once the space left would not outlast the tool's own pace for a
//   moment more, the tool is ended (through the operation's token) before the disk is full; a
//   run that has taken no more than it was expected to is let on down to a last few megabytes,
//   never further (what an archive says of its size may be a lie); a run of unknown size is
//   looked at as often as a run close to its end, from the start; the folder's free inodes are
//   watched the same way, since every entry takes one whatever its size;
// - how many bytes the tool has written or read so far (from /proc), for the progress of tools
//   that print nothing while one big entry goes through.
class ArchiverToolWatch {
 public:
  enum class Count { none, written, read };
  struct Options {
    std::shared_ptr<ArchiverListProbeToken> token;  // the running tool, and where to end it
    std::optional<QString> spaceFolder;             // watched for free space when set
    // What the run should take of that space at most, when its listing told: until it has taken
    // more (with a little room for the file system's own records), it is ended only when the
    // least reserve is reached, whatever its pace.
    std::optional<qint64> expectedBytes;
    // Looked at as often as a run close to its end from the first look: for a tool that writes in
    // bursts faster than the reserve lasts between two slower looks (a compressor's output).
    bool closeFromStart = false;
    // The least space left to the rest of the system, when the tool writes in bursts larger than
    // the default (0: the default): a burst that lands between two looks must still fit in it.
    qint64 leastReserve = 0;
    // The tool's pace when it is known beforehand (a count of the archive ran at it), in bytes a
    // second: the reserve is sized for it from the first look, before the watch has measured any.
    double knownPace = 0;
    // How many entries the run makes, when its listing told: until it has made more, it is not
    // ended for the inodes it takes.
    std::optional<qint64> expectedEntries;
    Count count = Count::none;
    // From the watch's thread, when the count has grown: the bytes of every run of the tool so far.
    std::function<void(qint64)> onBytes;
  };

  explicit ArchiverToolWatch(Options options);
  ~ArchiverToolWatch();  // stops and joins the thread
  ArchiverToolWatch(const ArchiverToolWatch&) = delete;
  ArchiverToolWatch& operator=(const ArchiverToolWatch&) = delete;

  // True once the tool was ended because the space was running out.
  bool ranOutOfSpace() const { return m_ranOut.load(); }
  // True when it was the inodes that ran out (ranOutOfSpace() is true too).
  bool ranOutOfInodes() const { return m_ranOutOfInodes.load(); }
  // The free inodes when the watch began (0 when unknown or unlimited).
  qint64 inodesAtStart() const { return m_inodesAtStart; }
  // The free space when the watch began (0 when unknown).
  qint64 freeAtStart() const { return m_freeAtStart; }
  // The least free space seen so far, looked at once more now (the tool's files are still there
  // when it has ended); none when the space is not watched or cannot be read.
  std::optional<qint64> lowestFree();

  // The space below which a tool writing `bytesPerSecond` is ended: what it writes in the time an
  // end takes to reach it, and never less than a few megabytes.
  static qint64 reserveFor(double bytesPerSecond);
  // The counter of /proc/<pid>/io ("wchar" or "rchar"); none when it cannot be read.
  static std::optional<qint64> ioCounter(qint64 pid, Count count);

 private:
  void run();
  bool watchSpace(qint64 nowMs);
  bool watchInodes(qint64 nowMs);
  void end();
  void noteFree(qint64 free);

  const Options m_options;
  qint64 m_freeAtStart = 0;
  bool m_close = false;  // let on past the pace's reserve: looked at more often
  // How fast what is free shrinks, from one look to the next.
  struct Pace {
    qint64 last = 0;
    qint64 lastMs = 0;
    double pace = 0;  // a second, the fastest seen lately
    void look(qint64 free, qint64 nowMs);
  };
  Pace m_bytes;
  Pace m_inodes;
  qint64 m_pid = 0;
  qint64 m_pidBytes = 0;  // counted for the run of m_pid
  qint64 m_base = 0;      // counted for the runs before it
  qint64 m_inodesAtStart = 0;
  bool m_inodesLimited = false;
  std::atomic<bool> m_ranOut{false};
  std::atomic<bool> m_ranOutOfInodes{false};
  std::atomic<qint64> m_lowestFree{-1};
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_thread;
};
