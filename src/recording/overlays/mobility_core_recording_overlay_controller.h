#pragma once

#include <QtGlobal>
#include <functional>
#include <utility>

// The recording control bar's placement as the recording code asks for it. The overlay
// windows fill in the placement when they are built; until then a request only counts.
// Main thread.
class MobilityCoreRecordingOverlayController {
 public:
  static MobilityCoreRecordingOverlayController& shared() {
    static MobilityCoreRecordingOverlayController instance;
    return instance;
  }

  // Placements asked for by pending-target changes; raised before each applyPosition().
  quint64 overlayPresentationGeneration = 0;

  // Places the control bar for the current target.
  void applyPosition() {
    if (m_placeControlBar) m_placeControlBar();
  }
  void setPlacement(std::function<void()> placeControlBar) { m_placeControlBar = std::move(placeControlBar); }

 private:
  std::function<void()> m_placeControlBar;
};
