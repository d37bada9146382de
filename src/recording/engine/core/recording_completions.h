#pragma once

#include "recording/engine/core/engine_failure.h"

#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

// The completions of a recording's start and stop, as the engine adapter, the orchestration and
// the integration pass them along. Each is called exactly once, on the main thread.

// Success is no failure.
using RecordingStartCompletion = std::function<void(const std::optional<EngineFailure>& failure)>;
// The saved files, or why none were saved.
using RecordingStopCompletion = std::function<void(const EngineResult<QList<QUrl>>& result)>;

// What a completion receives when a newer start or stop replaced it before it was answered.
inline PlatformError recordingOperationCancelledError() {
  return PlatformError{QStringLiteral("QuilloraMobilityCore"), -999,
                       QStringLiteral("The request was replaced by a newer one and cancelled.")};
}
