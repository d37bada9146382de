#pragma once

#include "recording/engine/core/mobility_core_error.h"

#include <optional>
#include <utility>
#include <variant>

// What an engine step that can fail gives back instead of throwing: one of our own errors, or
// the platform's error passed on unchanged (the facade later wraps the latter as `unknown`).
class EngineFailure {
 public:
  EngineFailure(MobilityCoreError error) : m_error(std::move(error)) {}
  EngineFailure(PlatformError error) : m_error(std::move(error)) {}

  const MobilityCoreError* coreError() const { return std::get_if<MobilityCoreError>(&m_error); }
  const PlatformError* platformError() const { return std::get_if<PlatformError>(&m_error); }
  QString description() const {
    if (auto* core = coreError()) return core->description();
    return std::get<PlatformError>(m_error).localizedDescription;
  }
  // Our own error as it stands; any other error becomes `unknown` around it.
  MobilityCoreError asCoreError() const {
    if (auto* core = coreError()) return *core;
    return MobilityCoreError::unknown(std::get<PlatformError>(m_error));
  }

 private:
  std::variant<MobilityCoreError, PlatformError> m_error;
};

// A value or the failure that prevented it.
template <class T>
class EngineResult {
 public:
  EngineResult(T value) : m_value(std::move(value)) {}
  EngineResult(EngineFailure failure) : m_failure(std::move(failure)) {}
  EngineResult(MobilityCoreError error) : m_failure(EngineFailure(std::move(error))) {}
  EngineResult(PlatformError error) : m_failure(EngineFailure(std::move(error))) {}

  bool ok() const { return m_value.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *m_value; }
  const T& value() const { return *m_value; }
  T* operator->() { return &*m_value; }
  const EngineFailure& failure() const { return *m_failure; }

 private:
  std::optional<T> m_value;
  std::optional<EngineFailure> m_failure;
};
