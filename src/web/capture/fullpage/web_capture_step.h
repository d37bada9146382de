#pragma once

#include "platform/foundation/scheduler.h"
#include "web/browser/web_capture_error.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

// The capture pipeline is one chain of awaited steps. Each step ends with a value, an error the
// user can read, or the news that the capture was cancelled; a failed step's outcome is handed
// up unchanged with `co_return step.failure();`.

struct WebCaptureCancelled {
  bool operator==(const WebCaptureCancelled&) const = default;
};

// What a failed step hands up: an error or a cancellation, for a step of any value type.
class WebCaptureFailure {
 public:
  WebCaptureFailure(WebCaptureError error) : m_state(std::move(error)) {}
  WebCaptureFailure(WebCaptureCancelled cancelled) : m_state(cancelled) {}

  bool isCancelled() const { return std::holds_alternative<WebCaptureCancelled>(m_state); }
  const WebCaptureError& error() const { return std::get<WebCaptureError>(m_state); }
  const std::variant<WebCaptureError, WebCaptureCancelled>& state() const { return m_state; }

 private:
  std::variant<WebCaptureError, WebCaptureCancelled> m_state;
};

template <class T>
class WebCaptureStep {
 public:
  WebCaptureStep(T value) : m_state(std::move(value)) {}
  WebCaptureStep(WebCaptureError error) : m_state(std::move(error)) {}
  WebCaptureStep(WebCaptureCancelled cancelled) : m_state(cancelled) {}
  WebCaptureStep(const WebCaptureFailure& failure) : m_state(WebCaptureCancelled{}) {
    if (!failure.isCancelled()) m_state = failure.error();
  }

  bool ok() const { return std::holds_alternative<T>(m_state); }
  bool isCancelled() const { return std::holds_alternative<WebCaptureCancelled>(m_state); }
  bool isError() const { return std::holds_alternative<WebCaptureError>(m_state); }
  const T& value() const { return std::get<T>(m_state); }
  T& value() { return std::get<T>(m_state); }
  const WebCaptureError& error() const { return std::get<WebCaptureError>(m_state); }
  WebCaptureFailure failure() const {
    if (isCancelled()) return WebCaptureCancelled{};
    return error();
  }

 private:
  std::variant<T, WebCaptureError, WebCaptureCancelled> m_state;
};

// A step that yields nothing but may fail.
struct WebCaptureDone {
  bool operator==(const WebCaptureDone&) const = default;
};
using WebCaptureVoidStep = WebCaptureStep<WebCaptureDone>;

template <class T>
using WebCaptureTask = QCoro::Task<WebCaptureStep<T>>;

// Shared between whoever may cancel a capture and the capture's steps, which test it after
// every pause.
class WebCaptureCancellationToken {
 public:
  WebCaptureCancellationToken() : m_flag(std::make_shared<bool>(false)) {}
  void cancel() const { *m_flag = true; }
  bool isCancelled() const { return *m_flag; }

 private:
  std::shared_ptr<bool> m_flag;
};

namespace WebCaptureAwait {

// Build one in a function, never with a lambda inside the co_await operand (g++ 12 destroys such
// a lambda twice). Suspends until `start`'s completion is called, once, with the result; a completion called
// before `start` returns does not suspend at all.
template <class T>
class Callback {
 public:
  using Start = std::function<void(std::function<void(T)>)>;
  explicit Callback(Start start) : m_start(std::move(start)) {}

  bool await_ready() const noexcept { return false; }
  bool await_suspend(std::coroutine_handle<> handle) {
    m_state = std::make_shared<State>();
    std::shared_ptr<State> state = m_state;
    m_start([state](T value) {
      if (state->result) return;
      state->result.emplace(std::move(value));
      if (state->handle) {
        std::coroutine_handle<> waiting = std::exchange(state->handle, {});
        waiting.resume();
      }
    });
    if (m_state->result) return false;
    m_state->handle = handle;
    return true;
  }
  T await_resume() { return std::move(*m_state->result); }

 private:
  struct State {
    std::optional<T> result;
    std::coroutine_handle<> handle;
  };
  Start m_start;
  std::shared_ptr<State> m_state;
};

// `work` run on the thread pool, the step resumed through `scheduler` with its result: pixel work
// on whole pages (stitching, conversion) never holds the interface thread. `work` must touch no
// interface object.
template <class T>
Callback<T> onWorker(Scheduler& scheduler, std::function<T()> work) {
  return Callback<T>([&scheduler, work = std::move(work)](std::function<void(T)> done) {
    QThreadPool::globalInstance()->start([&scheduler, work, done] {
      auto result = std::make_shared<T>(work());
      scheduler.async([done, result] { done(std::move(*result)); });
    });
  });
}

// A pause on the scheduler; the step that paused tests its cancellation token afterwards.
inline Callback<bool> pause(Scheduler& scheduler, int ms) {
  return Callback<bool>([&scheduler, ms](std::function<void(bool)> done) {
    scheduler.after(ms, [done = std::move(done)] { done(true); });
  });
}

}  // namespace WebCaptureAwait
