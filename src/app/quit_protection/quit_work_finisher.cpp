#include "app/quit_protection/quit_work_finisher.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace QuitWorkFinisher {

namespace {

bool cameraHasWork(const RecordingManager& recording) {
  const auto state = recording.cameraCoreState();
  return state && *state != RecordingManager::CameraCoreState::idle;
}

void stopEverything(RecordingManager& recording) {
  if (recording.isRecording()) recording.stopRecording();
  const auto state = recording.cameraCoreState();
  if (state == RecordingManager::CameraCoreState::recording || state == RecordingManager::CameraCoreState::paused)
    recording.stopCameraCoreRecording();
  QList<WebRecordingBrowserHost*> hosts = recording.webRecordingWindowControllers();
  hosts += recording.standaloneWebRecordingWindowControllers();
  if (recording.hasWebRecordingTabInProgress())
    for (WebRecordingBrowserHost* host : hosts)
      if (host) recording.stopAllWebRecordingTabs(*host);
}

int countOf(const std::function<int()>& count) { return count ? count() : 0; }

// One kind of work the quit waits for, with its own deadline.
struct Part {
  bool waiting = false;
  qint64 deadline = 0;
  qint64 began = 0;
};

struct Wait {
  qint64 asked = 0;
  QPointer<RecordingManager> recording;
  Scheduler* scheduler = nullptr;
  OtherWork other;
  std::function<void()> done;
  Part recordings;
  Part stills;
  Part desktopFiles;
  Part stoppedWork;
  Part notices;
  quint64 stillsProgress = 0;
  int stillsFailedBefore = 0;
};

Part startedAt(qint64 now, qint64 boundMs) { return {true, now + boundMs, now}; }

// A still that advanced since the last look gets its bound again from now, within the ceiling.
void extendAdvancingStills(Wait& wait, qint64 now) {
  if (!wait.stills.waiting || !wait.other.stillsProgress) return;
  const quint64 progress = wait.other.stillsProgress();
  if (progress == wait.stillsProgress) return;
  wait.stillsProgress = progress;
  const qint64 extended = std::min(now + kStillsBoundMs, wait.asked + kAdvancingStillsCeilingMs);
  if (extended > wait.stills.deadline) wait.stills.deadline = extended;
}

bool recordingsPending(const Wait& wait) { return wait.recording && hasUnfinishedWork(*wait.recording); }

// Whether `part` still holds the quit; logs once when it lets go.
bool holds(Part& part, bool pending, qint64 now, const QString& finished, const QString& overdue) {
  if (!part.waiting) return false;
  if (!pending) {
    qlog(finished);
    part.waiting = false;
    return false;
  }
  if (now >= part.deadline) {
    qlog(overdue);
    part.waiting = false;
    return false;
  }
  return true;
}

void poll(const std::shared_ptr<Wait>& wait) {
  const qint64 now = wait->scheduler->monotonicMs();
  // A screenshot asked for while the recording finishes is kept too, within the same bound.
  if (!wait->stills.waiting && wait->stills.deadline == 0 && countOf(wait->other.stillsInProgress) > 0) {
    qlog(QStringLiteral("⏳ Quit: waiting for a screenshot asked for during the quit to be saved"));
    wait->stills = startedAt(now, std::min<qint64>(kStillsBoundMs, wait->asked + kAdvancingStillsCeilingMs - now));
    if (wait->other.stillsProgress) wait->stillsProgress = wait->other.stillsProgress();
  }
  extendAdvancingStills(*wait, now);
  const bool recordings =
      holds(wait->recordings, recordingsPending(*wait), now, QStringLiteral("✅ Quit: recording finished, quitting"),
            QStringLiteral("⚠️ Quit: recording still finishing after the wait, quitting anyway"));
  const int failed = countOf(wait->other.stillsFailed) - wait->stillsFailedBefore;
  const bool stillsWaited = wait->stills.waiting;
  const int stillsLeft = countOf(wait->other.stillsInProgress);
  const bool stills = holds(wait->stills, stillsLeft > 0, now,
                            failed > 0 ? QStringLiteral("⚠️ Quit: %1 screenshot(s) not saved").arg(failed)
                                       : QStringLiteral("✅ Quit: screenshots saved"),
                            QStringLiteral("⚠️ Quit: a screenshot was still being saved after the wait, quitting anyway"));
  // Given up on while still under way: said now, while its notice can still be delivered.
  if (stillsWaited && !stills && stillsLeft > 0 && wait->other.stillsLeft) wait->other.stillsLeft(stillsLeft);
  // A still the quit stopped leaves the desktop writing its file, once the still has ended.
  const int owed = countOf(wait->other.desktopFilesOwed);
  if (!wait->desktopFiles.waiting && wait->desktopFiles.deadline == 0 && owed > 0) {
    qlog(QStringLiteral("⏳ Quit: waiting for what the desktop still writes for a stopped screenshot, to remove it"));
    wait->desktopFiles = startedAt(now, std::max<qint64>(0, wait->asked + kDesktopFilesBoundMs - now));
  }
  const bool desktopFiles =
      holds(wait->desktopFiles, owed > 0, now, QStringLiteral("✅ Quit: nothing the desktop wrote for a stopped screenshot is left"),
            QStringLiteral("⚠️ Quit: the desktop has not written its file for a stopped screenshot yet; the next start "
                           "removes it"));
  const bool stoppedWork =
      holds(wait->stoppedWork, countOf(wait->other.stoppedWorkEnding) > 0, now, QStringLiteral("✅ Quit: the work it stopped has ended"),
            QStringLiteral("⚠️ Quit: work it stopped had not ended after the wait, quitting anyway"));
  if (recordings || stills || desktopFiles || stoppedWork) {
    wait->scheduler->after(kPollMs, [wait] { poll(wait); });
    return;
  }
  // The files are done: the notices they posted (and any before) now get their moment.
  if (!wait->notices.waiting && wait->notices.deadline == 0 && countOf(wait->other.noticesInFlight) > 0) {
    wait->notices.waiting = true;
    wait->notices.deadline = now + kNoticesBoundMs;
  }
  if (holds(wait->notices, countOf(wait->other.noticesInFlight) > 0, now,
            QStringLiteral("✅ Quit: notices delivered"),
            QStringLiteral("⚠️ Quit: a notice was still on its way after the wait, quitting anyway"))) {
    wait->scheduler->after(kPollMs, [wait] { poll(wait); });
    return;
  }
  wait->done();
}

}  // namespace

bool hasUnfinishedWork(const RecordingManager& recording) {
  // A stop under way is not over before its files reached the history.
  return recording.isRecording() || recording.isStartAwaitingEngine() || recording.isStopInProgress() || recording.hasWebRecordingTabInProgress() ||
         recording.hasWebRecordingFinalizingWork() || cameraHasWork(recording) || recording.isScreenEngineFinalizing();
}

void finishThen(RecordingManager& recording, Scheduler& scheduler, std::function<void()> done, int boundMs,
                OtherWork other) {
  // A start from here on (or the one waiting for the last save) would begin a recording the quit
  // leaves running, whatever door it came by.
  recording.refuseStartsForQuit(QStringLiteral("Quillora is quitting."));
  const bool recordings = hasUnfinishedWork(recording);
  const int stills = countOf(other.stillsInProgress);
  const int stopped = countOf(other.stoppedWorkEnding);
  if (!recordings && stills == 0 && stopped == 0 && countOf(other.noticesInFlight) == 0 &&
      countOf(other.desktopFilesOwed) == 0) {
    done();
    return;
  }
  auto wait = std::make_shared<Wait>();
  wait->recording = &recording;
  wait->scheduler = &scheduler;
  wait->other = std::move(other);
  wait->done = std::move(done);
  wait->stillsFailedBefore = countOf(wait->other.stillsFailed);
  const qint64 now = scheduler.monotonicMs();
  wait->asked = now - std::max<qint64>(0, wait->other.askedMsAgo);
  if (recordings) {
    qlog(QStringLiteral("⏳ Quit: stopping the recording and waiting for its file before quitting"));
    stopEverything(recording);
    wait->recordings = startedAt(now, boundMs);
  }
  if (stills > 0) {
    qlog(QStringLiteral("⏳ Quit: waiting for %1 screenshot(s) to be saved before quitting").arg(stills));
    wait->stills = startedAt(now, std::min<qint64>(kStillsBoundMs, wait->asked + kAdvancingStillsCeilingMs - now));
    if (wait->other.stillsProgress) wait->stillsProgress = wait->other.stillsProgress();
  }
  if (stopped > 0) {
    qlog(QStringLiteral("⏳ Quit: waiting for %1 stopped operation(s) to end").arg(stopped));
    wait->stoppedWork = startedAt(now, std::max<qint64>(0, wait->asked + kStoppedWorkBoundMs - now));
  }
  scheduler.after(0, [wait] { poll(wait); });
}

}  // namespace QuitWorkFinisher
