#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// The disk and the digest of one update download: each chunk received is written into the open
// staging file and added to the SHA-256 on two workers of their own, side by side, so that
// neither the transfer nor the interface thread waits for the other two. Used from the interface
// thread; every callback runs there.
class AppUpdateArchiveWriter {
 public:
  // Bytes handed over and not yet both written and hashed above which the caller should hold the
  // transfer back (shouldHoldBack()), and below which `drained` tells it to go on.
  static constexpr qint64 kHighWaterBytes = 32 << 20;
  static constexpr qint64 kLowWaterBytes = 8 << 20;

  // Takes `fd` (open for writing) and closes it once finished. `drained` runs after the backlog
  // passed kHighWaterBytes and fell under kLowWaterBytes again, as long as `context` lives.
  AppUpdateArchiveWriter(int fd, QObject* context, std::function<void()> drained);
  ~AppUpdateArchiveWriter();
  AppUpdateArchiveWriter(const AppUpdateArchiveWriter&) = delete;
  AppUpdateArchiveWriter& operator=(const AppUpdateArchiveWriter&) = delete;

  // Small chunks are gathered into blocks of a megabyte before they go to the workers.
  void append(const QByteArray& chunk);
  // True when the workers are more than kHighWaterBytes behind: the caller holds the transfer
  // back until `drained` runs (which it then does exactly once).
  bool shouldHoldBack();
  // errno of the first write that failed (ENOSPC: the disk is full); 0 while every write worked.
  int writeError() const;

  // After the last append: once both workers are through, the file is closed and `done` gets the
  // digest (raw bytes) and writeError(). `abandon` skips what is still queued (the download has
  // failed anyway). Called once.
  using Finished = std::function<void(const QByteArray& sha256, int writeError)>;
  void finish(bool abandon, Finished done);

  struct State;

 private:
  void dispatch();

  std::shared_ptr<State> m_state;
  QByteArray m_block;
};
