#pragma once

#include <QString>
#include <utility>
#include <variant>

// A failure outside the tool's own verdict: a tool that could not be started, a destination
// folder that could not be made. Its text is the system's.
struct ArchiverSystemError {
  QString message;

  QString errorDescription() const { return message; }
  bool operator==(const ArchiverSystemError&) const = default;
};

// What a runner operation gives: its value, the runner's own error or a system error. The
// runners block their calling thread while the tool runs: worker threads only.
template <class T, class Error>
class ArchiverResult {
 public:
  ArchiverResult(T value) : m_state(std::move(value)) {}  // NOLINT: a value converts implicitly
  ArchiverResult(Error error) : m_state(std::move(error)) {}  // NOLINT
  ArchiverResult(ArchiverSystemError error) : m_state(std::move(error)) {}  // NOLINT

  bool ok() const { return std::holds_alternative<T>(m_state); }
  const T& value() const { return std::get<T>(m_state); }
  // The runner's error, or null.
  const Error* error() const { return std::get_if<Error>(&m_state); }
  const ArchiverSystemError* systemError() const { return std::get_if<ArchiverSystemError>(&m_state); }
  // Empty on success.
  QString errorDescription() const {
    if (const Error* own = error()) return own->errorDescription();
    if (const ArchiverSystemError* system = systemError()) return system->errorDescription();
    return {};
  }

 private:
  std::variant<T, Error, ArchiverSystemError> m_state;
};

// An operation that gives nothing but success.
template <class Error>
using ArchiverStatus = ArchiverResult<std::monostate, Error>;
