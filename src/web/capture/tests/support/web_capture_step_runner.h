#pragma once

#include "web/capture/fullpage/web_capture_step.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <optional>

// Runs a capture step to its end on the event loop (at most `timeoutMs`) and hands back how it
// ended, and how many times it ended: a step must resume its caller exactly once.
template <class T>
struct WebCaptureStepRun {
  std::shared_ptr<std::optional<WebCaptureStep<T>>> result = std::make_shared<std::optional<WebCaptureStep<T>>>();
  std::shared_ptr<int> completions = std::make_shared<int>(0);
  qint64 elapsedMs = 0;

  bool finished() const { return result->has_value(); }
  const WebCaptureStep<T>& step() const { return **result; }
};

// The task lives in this coroutine's frame until it ends (Task::then would need the caller to
// keep it).
template <class T>
QCoro::Task<void> awaitWebCaptureStep(WebCaptureTask<T> task, std::shared_ptr<std::optional<WebCaptureStep<T>>> result,
                                      std::shared_ptr<int> completions) {
  WebCaptureStep<T> value = co_await task;
  ++*completions;
  result->emplace(std::move(value));
}

template <class T>
WebCaptureStepRun<T> startWebCaptureStep(WebCaptureTask<T> task) {
  WebCaptureStepRun<T> run;
  awaitWebCaptureStep(std::move(task), run.result, run.completions);
  return run;
}

template <class T>
WebCaptureStepRun<T> runWebCaptureStep(WebCaptureTask<T> task, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  WebCaptureStepRun<T> run = startWebCaptureStep(std::move(task));
  (void)QTest::qWaitFor([&run] { return run.finished(); }, timeoutMs);
  run.elapsedMs = timer.elapsed();
  return run;
}
