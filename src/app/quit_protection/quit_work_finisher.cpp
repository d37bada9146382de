#include "app/quit_protection/quit_work_finisher.h"

#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "recording/manager/recording_manager.h"

#include <QPointer>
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

struct Wait {
  QPointer<RecordingManager> recording;
  Scheduler* scheduler = nullptr;
  std::function<void()> done;
  qint64 deadline = 0;
};

void poll(const std::shared_ptr<Wait>& wait) {
  if (!wait->recording || !hasUnfinishedWork(*wait->recording)) {
    qlog(QStringLiteral("✅ Quit: recording finished, quitting"));
    wait->done();
    return;
  }
  if (wait->scheduler->monotonicMs() >= wait->deadline) {
    qlog(QStringLiteral("⚠️ Quit: recording still finishing after the wait, quitting anyway"));
    wait->done();
    return;
  }
  wait->scheduler->after(kPollMs, [wait] { poll(wait); });
}

}  // namespace

bool hasUnfinishedWork(const RecordingManager& recording) {
  // A stop under way is not over before its files reached the history.
  return recording.isRecording() || recording.isStopInProgress() || recording.hasWebRecordingTabInProgress() ||
         recording.hasWebRecordingFinalizingWork() || cameraHasWork(recording) || recording.isScreenEngineFinalizing();
}

void finishThen(RecordingManager& recording, Scheduler& scheduler, std::function<void()> done, int boundMs) {
  if (!hasUnfinishedWork(recording)) {
    done();
    return;
  }
  qlog(QStringLiteral("⏳ Quit: stopping the recording and waiting for its file before quitting"));
  stopEverything(recording);
  auto wait = std::make_shared<Wait>();
  wait->recording = &recording;
  wait->scheduler = &scheduler;
  wait->done = std::move(done);
  wait->deadline = scheduler.monotonicMs() + boundMs;
  scheduler.after(0, [wait] { poll(wait); });
}

}  // namespace QuitWorkFinisher
