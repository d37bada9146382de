#pragma once

#include "platform/capture/portal/kept_screenshot_names.h"
#include "platform/capture/portal/portal_screenshot.h"
#include "platform/capture/portal/screenshot_request_record.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// One screenshot request of this process, from before the desktop is asked until nothing the
// desktop may write for it is left: its record on disk, the user's entries kept out of KDE's way,
// and the listing of the folders the desktop writes in. A request the desktop has not answered
// when it is given up on (withdrawn by a quit, past its bound) is owed: a watch of the process
// takes the desktop's file away as soon as it is written, and the quit waits for it (bounded).
// What comes after the process has gone is the next start's to take, by the record.
class DesktopScreenshotRequest {
 public:
  // Written down, the user's entries moved aside and the folders listed, before the desktop is
  // asked; null once the process is leaving (nothing may be moved aside any more), or with `busy`
  // when another process of ours kept its requests open for `timeoutMs` (one process's at a time).
  static std::shared_ptr<DesktopScreenshotRequest> open(const QString& service, int timeoutMs, bool* busy = nullptr);
  ~DesktopScreenshotRequest();
  DesktopScreenshotRequest(const DesktopScreenshotRequest&) = delete;
  DesktopScreenshotRequest& operator=(const DesktopScreenshotRequest&) = delete;

  QString token() const { return m_token; }
  bool holdsTurn() const { return m_holdsTurn; }
  QString handle() const { return m_record.handle; }
  const PortalScreenshot::FolderSnapshot& before() const { return *m_before; }

  // The answer named its file: recorded before it is read, when it is new since the request.
  void answered(const QString& uri);

  struct Removed {
    QStringList paths;
    QString emptyOne;  // one the desktop made and could not write into
  };
  // Removes what the desktop wrote for a request it answered as failed: the file its answer named,
  // and one it made empty at one of its names (new since the request, born within its window; see
  // ScreenshotRequestRecord); with `unanswerable` (no answer will come), a file that bears every
  // sign of the record instead. By names only while no other request of this process is asking
  // the desktop, whose file it could be.
  Removed removeDesktopFiles(bool unanswerable = false);

  // Unanswered, given up on: the desktop may still write for it, until `withinMs` from now.
  void owe(int withinMs, const QString& why);
  // Past its bound, yet still listened for: its names are kept for as long as it may be answered.
  void oweLateAnswer(const QString& why);
  // The answer that came after the request was given up on.
  void answeredLate(const PortalRequest::Answer& answer);

  // The request is over: the user's entries are back at their names and the record is gone. The
  // troubles not said yet are said; all of them are returned.
  QStringList close();

  // The requests owed now (a quit waits for them), and those not over yet (asking or owed).
  static int owedCount();
  static int openCount();
  // The process leaves: for every request still open, what the desktop wrote so far goes, every
  // entry of the user's is back at its name, and the record is left for the next start with the
  // window in which the desktop may still write. Nothing is moved aside after it. Main thread,
  // bounded (renames and a look at a few names).
  static void settleForExit();
  // What the requests of runs that have ended left: the desktop's files written for them go and
  // the user's entries are back. With `adopt`, one the desktop may still write for (its run ended
  // a moment ago) is owed by this process until then, its entries kept aside meanwhile; without,
  // it is left for later. Blocks: a worker thread.
  static void finishEndedRuns(bool adopt);

 private:
  DesktopScreenshotRequest() = default;
  enum class Phase { asking, owed, closed };
  void startOwing(qint64 deadline);
  void writeRecord();
  QStringList closeLocked();
  using Signs = ScreenshotRequestRecord::Signs;
  Removed removeLocked(Signs signs);
  friend void settleRequestForExit(const std::shared_ptr<DesktopScreenshotRequest>& request);
  friend void watchOwedRequests();

  mutable QMutex m_lock;
  QString m_token;
  QString m_file;
  ScreenshotRequestRecord m_record;
  std::shared_ptr<KeptNames> m_kept;
  std::unique_ptr<PortalScreenshot::FolderSnapshot> m_before;
  std::shared_ptr<ScreenshotRequestRecords::Ended> m_ended;  // adopted: a run's that ended
  std::atomic<Phase> m_phase{Phase::asking};
  qint64 m_deadline = 0;  // owed until then (monotonic ms)
  QString m_why;
  QStringList m_told;
  bool m_holdsTurn = false;  // made by open(), not adopted from an ended run
};
