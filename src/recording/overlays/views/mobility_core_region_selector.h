#pragma once

#include "platform/foundation/notification_center.h"
#include "recording/engine/core/mobility_core_options.h"
#include "recording/overlays/mobility_core_region_selector_hook.h"
#include "recording/overlays/region_selection_geometry.h"
#include "recording/overlays/views/region_selection_overlay.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CaptureExclusionRegistry;
class MultiRegionOverlayCoordinator;
class MultiRegionSessionPanelModel;

// Draws the rectangle a region recording captures, and in a multi-region session several of them
// one after the other: it covers every screen with a dimmed selection window, follows the left
// button, refuses regions under 100 × 100, turns the drawn rectangle into display-local
// coordinates on whole device pixels and answers the caller. Every completion is called exactly
// once: with the result, or with nothing when the selection is cancelled or replaced. Main thread.
class MobilityCoreRegionSelector : public QObject, public MobilityCoreRegionSelectorHook {
  Q_OBJECT
 public:
  using PointerEvent = RegionSelectionOverlay::PointerEvent;
  using Completion = std::function<void(std::optional<std::pair<QRectF, quint32>>)>;
  using MultiRegionCompletion = std::function<void(std::optional<std::vector<RegionTarget>>, int micSlot)>;
  using SetupAnswer = std::optional<std::pair<qint64, qint64>>;

  using Screen = RegionSelectionScreen;
  struct Services {
    NotificationCenter* center = nullptr;
    MultiRegionOverlayCoordinator* coordinator = nullptr;
    CaptureExclusionRegistry* exclusions = nullptr;
    std::function<QList<Screen>()> screens;
    // The display as a capture sees it now: its size in device-independent pixels; none (with
    // the reason) when it is gone or the desktop did not answer. The completion runs once, on
    // the main thread.
    std::function<void(quint32 displayID, std::function<void(std::optional<QSizeF>, QString error)>)> resolveDisplay;
    std::function<void(const QString& title, const QString& text)> showNotification;
    std::function<bool()> isWindowPickerActive;
    std::function<void()> dismissWindowPicker;
    // The setup dialog: answers (count, microphone region) or nothing, once; closes it early.
    std::function<void(qint64 maxCount, std::function<void(SetupAnswer)>)> runSetupDialog;
    std::function<void()> closeSetupDialog;
  };

  static constexpr qint64 kMaxRegionCount = 5;

  static MobilityCoreRegionSelector& shared();
  explicit MobilityCoreRegionSelector(Services services, QObject* parent = nullptr);
  ~MobilityCoreRegionSelector() override;

  void startSelection(Completion completion);
  void cancelSelection();
  void startMultiRegionSelection(MultiRegionCompletion completion);
  void cancelMultiRegionSelection() override;
  bool isSelectionPendingOrOpen() const override;

  // A selection (single or a session) is on screen.
  bool isSelectionActive() const { return m_selectionActive; }
  bool isMultiRegionSessionActive() const { return bool(m_multiRegionCompletion); }
  // The displays of the selection in progress, ascending.
  QList<quint32> selectionDisplayIDs() const;

  // A pointer event on a selection window, at the global position the event carries.
  void handlePointer(PointerEvent event, const QPointF& global);

  QList<RegionSelectionOverlay*> overlays() const;
  // The window picker lives above this area; the application hands in how to reach it.
  void setWindowPicker(std::function<bool()> isActive, std::function<void()> dismiss);
  const std::vector<RegionTarget>& multiRegionTargets() const { return m_multiRegionTargets; }
  void updateOverlayColors();

 private:
  void installPointerHandling();
  void createOverlays();
  void handleMouseDown(const QPointF& point);
  void handleMouseDragged(const QPointF& point);
  void handleMouseUp(const QPointF& point);
  void cancelFromRightButton();
  void cleanup();
  void resetDrawing();
  void finishSelection(quint32 displayID, const QRectF& local, double scale);
  void commitMultiRegion(const Screen& screen, const QRectF& global);
  void finishMultiRegionSelectionIfComplete();
  void endMultiRegionSession();
  void removeMultiRegionMonitors();
  void abandonSetupDialog();
  void answerSelection(std::optional<std::pair<QRectF, quint32>> result);
  void answerSession(std::optional<std::vector<RegionTarget>> regions, int micSlot);
  std::optional<Screen> screenContaining(const QPointF& point) const;
  std::optional<Screen> screenWithID(quint32 displayID) const;

  Services m_services;
  NotificationObserverSet m_observers;
  std::vector<QPointer<RegionSelectionOverlay>> m_overlays;
  bool m_selectionActive = false;
  std::optional<QPointF> m_startPoint;
  std::optional<QRectF> m_currentRect;
  std::optional<Screen> m_activeScreen;
  Completion m_completion;
  bool m_isDragging = false;
  quint64 m_selectionGeneration = 0;

  MultiRegionCompletion m_pendingSetupCompletion;
  quint64 m_setupGeneration = 0;
  MultiRegionCompletion m_multiRegionCompletion;
  qint64 m_multiRegionTargetCount = 0;
  std::vector<RegionTarget> m_multiRegionTargets;
  int m_multiRegionMicSlot = 1;
  std::unique_ptr<MultiRegionSessionPanelModel> m_sessionModel;
};
