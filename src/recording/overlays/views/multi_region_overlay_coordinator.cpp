#include "recording/overlays/views/multi_region_overlay_coordinator.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/foundation/log.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"
#include "recording/overlays/multi_region_session_panel_model.h"
#include "recording/overlays/region_kill_switch_presenter.h"
#include "recording/overlays/views/multi_region_session_panel.h"
#include "settings/store/app_settings.h"

MultiRegionOverlayCoordinator& MultiRegionOverlayCoordinator::shared() {
  static MultiRegionOverlayCoordinator* instance = [] {
    Services s;
    s.settings = &AppSettings::shared();
    s.center = &NotificationCenter::defaultCenter();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.panel = &MultiRegionSessionPanelController::shared();
    s.screens = &RegionSelectionScreen::current;
    return new MultiRegionOverlayCoordinator(std::move(s));
  }();
  return *instance;
}

MultiRegionOverlayCoordinator::MultiRegionOverlayCoordinator(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_observers(*m_services.center) {
  QPointer<MultiRegionOverlayCoordinator> self(this);
  for (const char* name : {"ColorblindModeChanged", "WindowHighlightColorChanged"})
    m_observers.add(QString::fromLatin1(name), [self](const Notification&) {
      if (self) self->updateOverlayColors();
    });
  if (m_services.panel)
    m_services.panel->setDragActiveHandler([self](bool active) {
      if (self) self->isDraggingPanel = active;
    });
  m_observers.add(QStringLiteral("MultiRegionSessionPanelVisibilityChanged"), [self](const Notification&) {
    if (self) self->applySessionPanelVisibility(self->m_services.settings->showMultiRegionSessionPanel());
  });
}

MultiRegionOverlayCoordinator::~MultiRegionOverlayCoordinator() {
  for (auto& entry : m_selectionOverlays) delete entry.second.data();
}

QList<MultiRegionSelectionOverlay*> MultiRegionOverlayCoordinator::selectionOverlays() const {
  QList<MultiRegionSelectionOverlay*> list;
  for (const auto& entry : m_selectionOverlays)
    if (entry.second) list << entry.second.data();
  return list;
}

void MultiRegionOverlayCoordinator::beginSession(MultiRegionSessionPanelModel* model) {
  endSession();
  MobilityCoreRecordingOverlayController& bar = MobilityCoreRecordingOverlayController::shared();
  ++bar.overlayPresentationGeneration;
  bar.hide();
  m_activeSessionModel = model;
  if (m_services.settings->showMultiRegionSessionPanel() && model) m_services.panel->show(model);
  else m_services.panel->hide();
  createSelectionOverlays();
  raisePanelsAboveOverlays();
}

void MultiRegionOverlayCoordinator::raisePanelsAboveOverlays() {
  RegionKillSwitchPresenter::shared().update();
  RegionKillSwitchPresenter::shared().bringVisiblePanelsToFront();
  if (QWidget* panel = m_services.panel->panel(); panel && panel->isVisible()) panel->raise();
}

void MultiRegionOverlayCoordinator::createSelectionOverlays() {
  const QList<RegionSelectionScreen> screens = m_services.screens ? m_services.screens() : QList<RegionSelectionScreen>{};
  QPointer<MultiRegionOverlayCoordinator> self(this);
  for (const RegionSelectionScreen& screen : screens) {
    auto handler = [self](RegionSelectionOverlay::PointerEvent event, const QPointF& global) {
      if (self && self->m_pointerHandler) self->m_pointerHandler(event, global);
    };
    auto* overlay = new MultiRegionSelectionOverlay(screen.frame, *m_services.exclusions, std::move(handler));
    overlay->present();
    m_selectionOverlays.emplace_back(screen, overlay);
  }
  qlog(QStringLiteral("📺 MultiRegionOverlayCoordinator: Created selection overlays on %1 screen(s)").arg(screens.size()));
}

void MultiRegionOverlayCoordinator::showCommittedRegions(const std::vector<RegionTarget>& regions) {
  for (auto& [screen, overlay] : m_selectionOverlays) {
    if (!overlay) continue;
    QList<QRectF> rects;
    // A region whose display is gone is not drawn; the selector still holds it.
    for (const RegionTarget& region : regions)
      if (region.displayID == screen.displayID) rects << RegionSelectionGeometry::windowRectFromDisplayLocal(region.rect);
    overlay->committedRects = rects;
    overlay->updateLayers();
  }
}

void MultiRegionOverlayCoordinator::updateCurrentSelection(const RegionSelectionScreen& screen, const QRectF& global) {
  for (auto& [known, overlay] : m_selectionOverlays)
    if (overlay && known.frame == screen.frame) {
      overlay->currentSelectionRect = global.translated(-QPointF(screen.frame.topLeft()));
      overlay->updateLayers();
    }
}

void MultiRegionOverlayCoordinator::clearCurrentSelection() {
  for (auto& entry : m_selectionOverlays)
    if (entry.second) {
      entry.second->currentSelectionRect = QRectF();
      entry.second->updateLayers();
    }
}

bool MultiRegionOverlayCoordinator::isSessionPanelEvent(RegionSelectionOverlay::PointerEvent event,
                                                        const QPointF& global) const {
  switch (event) {
    case RegionSelectionOverlay::PointerEvent::leftDown: {
      QWidget* panel = m_services.panel->panel();
      return panel && panel->isVisible() && QRectF(panel->frameGeometry()).contains(global);
    }
    case RegionSelectionOverlay::PointerEvent::leftDragged:
    case RegionSelectionOverlay::PointerEvent::leftUp: return isDraggingPanel;
    case RegionSelectionOverlay::PointerEvent::rightDown: return false;
  }
  return false;
}

void MultiRegionOverlayCoordinator::endSession() {
  isDraggingPanel = false;
  m_activeSessionModel = nullptr;
  m_services.panel->hide();
  for (auto& entry : m_selectionOverlays)
    if (entry.second) {
      entry.second->hide();
      entry.second->deleteLater();
    }
  m_selectionOverlays.clear();
  RegionKillSwitchPresenter::shared().update();
}

void MultiRegionOverlayCoordinator::applySessionPanelVisibility(bool visible) {
  if (!visible) {
    m_services.panel->hide();
    return;
  }
  if (m_services.settings->showMultiRegionSessionPanel() && m_activeSessionModel) m_services.panel->show(m_activeSessionModel);
  else m_services.panel->hide();
  raisePanelsAboveOverlays();
}

void MultiRegionOverlayCoordinator::updateOverlayColors() {
  const QColor color = regionSelectionOutlineColor();
  for (auto& entry : m_selectionOverlays)
    if (entry.second) {
      entry.second->selectionColor = color;
      entry.second->updateLayers();
    }
}
