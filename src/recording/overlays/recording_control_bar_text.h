#pragma once

#include "recording/engine/mobility_core_state.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The texts of the recording control bar and the paused overlay, and the bar's own clock.
namespace RecordingControlBarText {

// What the bar says it records: "Sample" in a size preview; otherwise by target and engine
// ("MobilityCore: Main Display", "Window Recording", "Recording" ...). For "active" the display
// name (" · " + name) and the memory hint (" (" + hint + ")") follow when known.
QString targetLabel(const QString& target, const QString& engine, bool isSizePreview,
                    const std::optional<QString>& activeDisplayName = std::nullopt,
                    const std::optional<QString>& memoryPressureHint = std::nullopt);

// Whole seconds as "04:07" below an hour, "1:02:03" from an hour on.
QString formattedDuration(double seconds);
// The paused overlay's clock: "4:07" below an hour, "1:02:03" from an hour on; negative is 0.
QString pausedDuration(double seconds);

// The microphone setting of the engine: recordMicrophone for "sc", the AppCore microphone for
// "appcore", none (no icon) for any other engine.
std::optional<bool> microphoneState(const QString& engine, bool recordMicrophone, bool appCoreMicrophoneEnabled);

}  // namespace RecordingControlBarText

// The bar's elapsed recording time without paused time, as the bar measures it from the moment
// it is first shown. Times are monotonic milliseconds.
class RecordingControlBarClock {
 public:
  bool isStarted() const { return m_startMs.has_value(); }
  void start(qint64 nowMs);
  // The manager's published state changed: a pause begins, or the pause in progress ends.
  void handleEngineStateChange(MobilityCoreState state, qint64 nowMs);
  // Seconds recorded so far (0 before the start, never negative).
  double elapsedSeconds(qint64 nowMs) const;

 private:
  std::optional<qint64> m_startMs;
  qint64 m_pausedAccumulatedMs = 0;
  std::optional<qint64> m_pauseBeganMs;
};
