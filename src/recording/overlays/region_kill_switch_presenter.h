#pragma once

#include <functional>
#include <utility>

// The per-display kill-switch panels of region recordings, shown or hidden from the current
// state. The overlay windows fill in the presentation when they are built; until then an
// update does nothing. Main thread.
class RegionKillSwitchPresenter {
 public:
  static RegionKillSwitchPresenter& shared() {
    static RegionKillSwitchPresenter instance;
    return instance;
  }

  void update() {
    if (m_present) m_present();
  }
  void setPresentation(std::function<void()> present) { m_present = std::move(present); }

 private:
  std::function<void()> m_present;
};
