#pragma once

#include "platform/foundation/notification_center.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/overlays/multi_region_session_panel_model.h"
#include "recording/overlays/region_selection_geometry.h"
#include "recording/overlays/views/region_selection_overlay.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <vector>

class AppSettings;
class CaptureExclusionRegistry;
class MultiRegionSessionPanelController;


// What the user sees during a multi-region session: one selection window per screen with the
// committed regions and the rectangle being drawn, the session panel shown or hidden by the
// setting, the outline colour. The regions themselves live in the region selector. Main thread.
class MultiRegionOverlayCoordinator : public QObject {
  Q_OBJECT
 public:
  struct Services {
    AppSettings* settings = nullptr;
    NotificationCenter* center = nullptr;
    CaptureExclusionRegistry* exclusions = nullptr;
    MultiRegionSessionPanelController* panel = nullptr;
    std::function<QList<RegionSelectionScreen>()> screens;
  };

  static MultiRegionOverlayCoordinator& shared();
  explicit MultiRegionOverlayCoordinator(Services services, QObject* parent = nullptr);
  ~MultiRegionOverlayCoordinator() override;

  // Where the selection windows send their presses (the region selector).
  void setPointerHandler(RegionSelectionOverlay::PointerHandler handler) { m_pointerHandler = std::move(handler); }

  void beginSession(MultiRegionSessionPanelModel* model);
  void showCommittedRegions(const std::vector<RegionTarget>& regions);
  void updateCurrentSelection(const RegionSelectionScreen& screen, const QRectF& global);
  void clearCurrentSelection();
  bool isSessionPanelEvent(RegionSelectionOverlay::PointerEvent event, const QPointF& global) const;
  // Panel and selection windows closed, model forgotten; harmless when nothing is shown.
  void endSession();
  void applySessionPanelVisibility(bool visible);
  void updateOverlayColors();

  bool isDraggingPanel = false;
  MultiRegionSessionPanelModel* activeSessionModel() const { return m_activeSessionModel; }
  QList<MultiRegionSelectionOverlay*> selectionOverlays() const;
  MultiRegionSessionPanelController& panelController() const { return *m_services.panel; }

 private:
  void createSelectionOverlays();
  void raisePanelsAboveOverlays();

  Services m_services;
  NotificationObserverSet m_observers;
  RegionSelectionOverlay::PointerHandler m_pointerHandler;
  std::vector<std::pair<RegionSelectionScreen, QPointer<MultiRegionSelectionOverlay>>> m_selectionOverlays;
  QPointer<MultiRegionSessionPanelModel> m_activeSessionModel;
};
