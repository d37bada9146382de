#pragma once

#include "recording/overlays/views/mobility_core_region_selector.h"
#include "recording/overlays/views/multi_region_overlay_coordinator.h"
#include "recording/overlays/views/multi_region_session_panel.h"
#include "support/overlay_test_rig.h"

#include <QCursor>
#include <QSet>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A region selector over two side-by-side 1920 × 1080 screens (displays 1 and 2, the test
// session's M-1 and M-2) with its own coordinator and session panel. The pointer is where the
// test says, or the real one; the displays resolve at once unless removed from `connected`; the
// setup dialog answers when the test says.
struct RegionSelectionRig {
  OverlayTestRig base;
  QPointF pointer;
  bool useRealPointer = false;
  QSet<quint32> connected{1, 2};
  std::vector<std::pair<QString, QString>> notifications;
  std::function<void(MobilityCoreRegionSelector::SetupAnswer)> setupAnswer;
  qint64 setupMax = 0;
  std::unique_ptr<MultiRegionSessionPanelController> panel;
  std::unique_ptr<MultiRegionOverlayCoordinator> coordinator;
  std::unique_ptr<MobilityCoreRegionSelector> selector;

  static QList<RegionSelectionScreen> screens() {
    return {{QRect(0, 0, 1920, 1080), 1, 1.0}, {QRect(1920, 0, 1920, 1080), 2, 1.0}};
  }

  explicit RegionSelectionRig(std::function<QList<RegionSelectionScreen>()> screenSource = &RegionSelectionRig::screens,
                              std::function<quint32(quint32)> displayMap = {}) {
    MultiRegionSessionPanelController::Services p;
    p.settings = base.settings.get();
    p.defaults = base.defaults.get();
    p.exclusions = &base.exclusions;
    p.mover = base.mover.get();
    p.screens = [screenSource] {
      OverlayScreenLayout layout;
      for (const RegionSelectionScreen& s : screenSource()) layout.screens.append({QRectF(s.frame), QRectF(s.frame)});
      layout.mainIndex = layout.screens.isEmpty() ? -1 : 0;
      return layout;
    };
    p.pointer = [this] { return currentPointer(); };
    panel = std::make_unique<MultiRegionSessionPanelController>(std::move(p));
    MultiRegionOverlayCoordinator::Services c;
    c.settings = base.settings.get();
    c.center = &base.center;
    c.exclusions = &base.exclusions;
    c.panel = panel.get();
    c.screens = screenSource;
    coordinator = std::make_unique<MultiRegionOverlayCoordinator>(std::move(c));
    MobilityCoreRegionSelector::Services s;
    s.center = &base.center;
    s.coordinator = coordinator.get();
    s.exclusions = &base.exclusions;
    s.screens = screenSource;
    s.resolveDisplay = [this, displayMap](quint32 id, std::function<void(std::optional<QSizeF>, QString)> done) {
      const quint32 known = displayMap ? displayMap(id) : id;
      if (!connected.contains(known)) return done(std::nullopt, QString());
      done(QSizeF(1920, 1080), QString());
    };
    s.showNotification = [this](const QString& title, const QString& text) { notifications.emplace_back(title, text); };
    s.runSetupDialog = [this](qint64 max, std::function<void(MobilityCoreRegionSelector::SetupAnswer)> done) {
      setupMax = max;
      setupAnswer = std::move(done);
    };
    s.closeSetupDialog = [this] {
      if (auto answer = std::exchange(setupAnswer, {})) answer(std::nullopt);
    };
    selector = std::make_unique<MobilityCoreRegionSelector>(std::move(s));
  }
  ~RegionSelectionRig() {
    selector.reset();
    coordinator.reset();
    panel.reset();
    OverlayTestRig::flushDeletes();
  }

  QPointF currentPointer() const { return useRealPointer ? QPointF(QCursor::pos()) : pointer; }

  void at(QPointF p, MobilityCoreRegionSelector::PointerEvent event) {
    pointer = p;
    selector->handlePointer(event, p);
  }
  // A left-button drag from `from` to `to` in a few steps.
  void drag(QPointF from, QPointF to) {
    using E = MobilityCoreRegionSelector::PointerEvent;
    at(from, E::leftDown);
    for (int i = 1; i <= 4; ++i) at(from + (to - from) * i / 4, E::leftDragged);
    at(to, E::leftUp);
  }
  void answerSetup(qint64 count, qint64 mic) {
    if (auto answer = std::exchange(setupAnswer, {})) answer(std::make_pair(count, mic));
  }
};
