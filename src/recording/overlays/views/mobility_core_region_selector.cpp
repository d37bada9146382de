#include "recording/overlays/views/mobility_core_region_selector.h"

#include "notifications/notification_helper.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/shareable_content.h"
#include "platform/foundation/log.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"
#include "recording/overlays/multi_region_session_panel_model.h"
#include "recording/overlays/pixel_aligned_capture_rect.h"
#include "recording/overlays/region_kill_switch_presenter.h"
#include "recording/overlays/views/multi_region_overlay_coordinator.h"
#include "recording/overlays/views/multi_region_setup_dialog.h"

#include <QLineF>
#include <QUuid>
#include <algorithm>

namespace {


void hideControlBarForSelection() {
  MobilityCoreRecordingOverlayController& bar = MobilityCoreRecordingOverlayController::shared();
  ++bar.overlayPresentationGeneration;
  bar.hide();
}

void refreshKillSwitchesAboveOverlays() {
  RegionKillSwitchPresenter::shared().update();
  RegionKillSwitchPresenter::shared().bringVisiblePanelsToFront();
}

QString pointText(const QPointF& p) {
  return QStringLiteral("(%1, %2)").arg(RegionSelectionGeometry::shortNumber(p.x()),
                                         RegionSelectionGeometry::shortNumber(p.y()));
}

}  // namespace

MobilityCoreRegionSelector& MobilityCoreRegionSelector::shared() {
  static MobilityCoreRegionSelector* instance = [] {
    Services s;
    s.center = &NotificationCenter::defaultCenter();
    s.coordinator = &MultiRegionOverlayCoordinator::shared();
    s.exclusions = &CaptureExclusionRegistry::shared();
    s.screens = &RegionSelectionScreen::current;
    s.resolveDisplay = [](quint32 displayID, std::function<void(std::optional<QSizeF>, QString)> done) {
      ShareableContent::fetch([displayID, done](std::optional<ShareableContent> content, QString error) {
        if (!content) return done(std::nullopt, error.isEmpty() ? QStringLiteral("No answer from the X server") : error);
        const ShareableDisplay* display = content->display(displayID);
        if (!display) return done(std::nullopt, QString());
        // The display's size in device-independent pixels, by its screen's pixel ratio.
        double scale = 1;
        for (const RegionSelectionScreen& screen : RegionSelectionScreen::current())
          if (screen.displayID == displayID && screen.scale > 0) scale = screen.scale;
        done(QSizeF(display->width() / scale, display->height() / scale), QString());
      });
    };
    s.showNotification = [](const QString& title, const QString& text) {
      const bool failure = title.contains(QLatin1String("Failed")) || title.contains(QLatin1String("Error"));
      NotificationHelper::shared().showNotification(title, text, failure);
    };
    s.runSetupDialog = [](qint64 maxCount, std::function<void(SetupAnswer)> done) {
      MultiRegionSetupDialog::run(maxCount, std::move(done));
    };
    s.closeSetupDialog = [] { MultiRegionSetupDialog::closeOpenDialog(); };
    auto* selector = new MobilityCoreRegionSelector(std::move(s));
    MobilityCoreRegionSelectorHook::install(selector);
    return selector;
  }();
  return *instance;
}

MobilityCoreRegionSelector::MobilityCoreRegionSelector(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_observers(*m_services.center) {
  QPointer<MobilityCoreRegionSelector> self(this);
  for (const char* name : {"ColorblindModeChanged", "WindowHighlightColorChanged"})
    m_observers.add(QString::fromLatin1(name), [self](const Notification&) {
      if (self) self->updateOverlayColors();
    });
  if (m_services.coordinator)
    m_services.coordinator->setPointerHandler([self](PointerEvent event, const QPointF& global) {
      if (self) self->handlePointer(event, global);
    });
}

MobilityCoreRegionSelector::~MobilityCoreRegionSelector() {
  if (MobilityCoreRegionSelectorHook::installed() == this) MobilityCoreRegionSelectorHook::install(nullptr);
  if (m_services.coordinator) m_services.coordinator->setPointerHandler({});
  for (const auto& overlay : m_overlays) delete overlay.data();
}

void MobilityCoreRegionSelector::setWindowPicker(std::function<bool()> isActive, std::function<void()> dismiss) {
  m_services.isWindowPickerActive = std::move(isActive);
  m_services.dismissWindowPicker = std::move(dismiss);
}

QList<RegionSelectionOverlay*> MobilityCoreRegionSelector::overlays() const {
  QList<RegionSelectionOverlay*> list;
  for (const auto& overlay : m_overlays)
    if (overlay) list << overlay.data();
  return list;
}

bool MobilityCoreRegionSelector::isSelectionPendingOrOpen() const {
  return m_selectionActive || isMultiRegionSessionActive() || bool(m_pendingSetupCompletion);
}

// ---- answering ----------------------------------------------------------------------------------

void MobilityCoreRegionSelector::answerSelection(std::optional<std::pair<QRectF, quint32>> result) {
  Completion completion = std::exchange(m_completion, {});
  if (completion) completion(std::move(result));
}

void MobilityCoreRegionSelector::answerSession(std::optional<std::vector<RegionTarget>> regions, int micSlot) {
  MultiRegionCompletion completion = std::exchange(m_multiRegionCompletion, {});
  endMultiRegionSession();
  if (completion) completion(std::move(regions), micSlot);
}

void MobilityCoreRegionSelector::abandonSetupDialog() {
  MultiRegionCompletion pending = std::exchange(m_pendingSetupCompletion, {});
  if (!pending) return;
  ++m_setupGeneration;
  if (m_services.closeSetupDialog) m_services.closeSetupDialog();
  pending(std::nullopt, 0);
}

// ---- single region ----------------------------------------------------------------------------

void MobilityCoreRegionSelector::startSelection(Completion completion) {
  qlog(QStringLiteral("🎯 MobilityCoreRegionSelector: Starting region selection for recording"));
  if (m_services.isWindowPickerActive && m_services.isWindowPickerActive()) {
    qlog(QStringLiteral("🧹 MobilityCoreRegionSelector: Window Manager picker is active, cleaning it up to ensure isolation"));
    if (m_services.dismissWindowPicker) m_services.dismissWindowPicker();
  }
  // A session or a setup dialog still open is answered with no regions: its caller never waits.
  abandonSetupDialog();
  if (isMultiRegionSessionActive()) answerSession(std::nullopt, 0);
  if (m_selectionActive) {
    qlog(QStringLiteral("🧹 MobilityCoreRegionSelector: Previous selection still active, auto-cleaning up before starting new selection"));
    cleanup();
  }
  // A selection replaced before it answered answers now, with no region.
  answerSelection(std::nullopt);
  ++m_selectionGeneration;
  m_completion = std::move(completion);
  installPointerHandling();
  hideControlBarForSelection();
  createOverlays();
  refreshKillSwitchesAboveOverlays();
}

void MobilityCoreRegionSelector::cancelSelection() {
  qlog(QStringLiteral("🎯 MobilityCoreRegionSelector: Cancelling region selection"));
  cleanup();
  answerSelection(std::nullopt);
}

void MobilityCoreRegionSelector::installPointerHandling() {
  m_selectionActive = true;
  m_startPoint.reset();
  m_currentRect.reset();
  m_activeScreen.reset();
  m_isDragging = false;
}

void MobilityCoreRegionSelector::createOverlays() {
  const QList<Screen> screens = m_services.screens ? m_services.screens() : QList<Screen>{};
  QPointer<MobilityCoreRegionSelector> self(this);
  for (const Screen& screen : screens) {
    auto* overlay = new RegionSelectionOverlay(screen.frame, *m_services.exclusions,
                                               [self](PointerEvent event, const QPointF& global) {
                                                 if (self) self->handlePointer(event, global);
                                               });
    overlay->present();
    m_overlays.emplace_back(overlay);
  }
  qlog(QStringLiteral("📺 MobilityCoreRegionSelector: Created overlays on %1 screen(s)").arg(screens.size()));
}

void MobilityCoreRegionSelector::updateOverlayColors() {
  const QColor color = regionSelectionOutlineColor();
  for (const auto& overlay : m_overlays)
    if (overlay) {
      overlay->selectionColor = color;
      overlay->updateLayers();
    }
}

void MobilityCoreRegionSelector::cleanup() {
  m_selectionActive = false;
  // Windows go later: a press on one of them may be what ends the selection.
  for (const auto& overlay : m_overlays)
    if (overlay) {
      overlay->hide();
      overlay->deleteLater();
    }
  m_overlays.clear();
  m_startPoint.reset();
  m_currentRect.reset();
  m_activeScreen.reset();
  m_isDragging = false;
  RegionKillSwitchPresenter::shared().update();
  qlog(QStringLiteral("🧹 MobilityCoreRegionSelector: Cleaned up resources"));
}

void MobilityCoreRegionSelector::resetDrawing() {
  if (isMultiRegionSessionActive()) {
    if (m_services.coordinator) m_services.coordinator->clearCurrentSelection();
    return;
  }
  for (const auto& overlay : m_overlays)
    if (overlay) {
      overlay->currentSelectionRect = QRectF();
      overlay->updateLayers();
    }
}

// ---- pointer ----------------------------------------------------------------------------------

void MobilityCoreRegionSelector::handlePointer(PointerEvent event, const QPointF& global) {
  if (!m_selectionActive) return;
  if (isMultiRegionSessionActive() && m_services.coordinator && m_services.coordinator->isSessionPanelEvent(event, global))
    return;
  switch (event) {
    case PointerEvent::leftDown: return handleMouseDown(global);
    case PointerEvent::leftDragged: return handleMouseDragged(global);
    case PointerEvent::leftUp: return handleMouseUp(global);
    case PointerEvent::rightDown: return cancelFromRightButton();
  }
}

void MobilityCoreRegionSelector::cancelFromRightButton() {
  if (isMultiRegionSessionActive()) {
    qlog(QStringLiteral("🎯 MobilityCoreRegionSelector: Cancelling multi-region selection"));
    answerSession(std::nullopt, 0);
    return;
  }
  cancelSelection();
}

std::optional<MobilityCoreRegionSelector::Screen> MobilityCoreRegionSelector::screenContaining(const QPointF& point) const {
  const QList<Screen> screens = m_services.screens ? m_services.screens() : QList<Screen>{};
  for (const Screen& screen : screens) {
    const QRectF frame(screen.frame);
    if (point.x() >= frame.left() && point.x() <= frame.right() && point.y() >= frame.top() && point.y() <= frame.bottom())
      return screen;
  }
  return std::nullopt;
}

std::optional<MobilityCoreRegionSelector::Screen> MobilityCoreRegionSelector::screenWithID(quint32 displayID) const {
  const QList<Screen> screens = m_services.screens ? m_services.screens() : QList<Screen>{};
  for (const Screen& screen : screens)
    if (screen.displayID == displayID) return screen;
  return std::nullopt;
}

void MobilityCoreRegionSelector::handleMouseDown(const QPointF& point) {
  m_startPoint = point;
  m_isDragging = true;
  m_activeScreen = screenContaining(point);
  qlog(QStringLiteral("🖱️ MobilityCoreRegionSelector: Mouse down at ") + pointText(point));
}

void MobilityCoreRegionSelector::handleMouseDragged(const QPointF& point) {
  if (!m_isDragging || !m_startPoint) return;
  m_currentRect = RegionSelectionGeometry::spannedRect(*m_startPoint, point);
  if (!m_activeScreen) return;
  if (isMultiRegionSessionActive()) {
    if (m_services.coordinator) m_services.coordinator->updateCurrentSelection(*m_activeScreen, *m_currentRect);
    return;
  }
  // Only the screen the drag began on draws it, unclipped.
  for (const auto& overlay : m_overlays)
    if (overlay && overlay->screenFrame() == m_activeScreen->frame) {
      overlay->currentSelectionRect = m_currentRect->translated(-QPointF(m_activeScreen->frame.topLeft()));
      overlay->updateLayers();
    }
}

void MobilityCoreRegionSelector::handleMouseUp(const QPointF& point) {
  if (!m_isDragging) return;
  const bool session = isMultiRegionSessionActive();
  if (m_startPoint && !m_currentRect) {
    const double distance = QLineF(*m_startPoint, point).length();
    if (distance < RegionSelectionGeometry::kAccidentalClickDistance) {
      qlog(QStringLiteral("🖱️ MobilityCoreRegionSelector: Accidental click detected, resetting (not cancelling)"));
      m_isDragging = false;
      m_startPoint.reset();
      m_currentRect.reset();
      resetDrawing();
      return;
    }
  }
  if (!m_currentRect) {
    if (session) {
      m_isDragging = false;
      m_startPoint.reset();
      if (m_services.coordinator) m_services.coordinator->clearCurrentSelection();
      return;
    }
    cleanup();
    answerSelection(std::nullopt);
    return;
  }
  m_isDragging = false;
  const QRectF rect = *m_currentRect;
  if (rect.width() < RegionSelectionGeometry::kMinimumSize || rect.height() < RegionSelectionGeometry::kMinimumSize) {
    qlog(QStringLiteral("⚠️ MobilityCoreRegionSelector: Selection too small (%1x%2), minimum is 100.0x100.0")
             .arg(RegionSelectionGeometry::shortNumber(rect.width()), RegionSelectionGeometry::shortNumber(rect.height())));
    if (m_services.showNotification)
      m_services.showNotification(QStringLiteral("Selection Too Small"),
                                  QStringLiteral("Please select a region at least 100×100 pixels"));
    m_startPoint.reset();
    m_currentRect.reset();
    resetDrawing();
    return;
  }
  if (!m_activeScreen) {
    qlog(QStringLiteral("❌ MobilityCoreRegionSelector: Could not determine display for selection"));
    if (session) {
      qlog(QStringLiteral("🎯 MobilityCoreRegionSelector: Cancelling multi-region selection"));
      answerSession(std::nullopt, 0);
      return;
    }
    cleanup();
    answerSelection(std::nullopt);
    return;
  }
  const Screen screen = *m_activeScreen;
  if (session) {
    commitMultiRegion(screen, rect);
    return;
  }
  qlog(QStringLiteral("🔍 Region Selector: Input rect (AppKit global): ") + RegionSelectionGeometry::rectText(rect));
  qlog(QStringLiteral("🔍 Region Selector: Screen frame (AppKit): ") + RegionSelectionGeometry::rectText(QRectF(screen.frame)));
  finishSelection(screen.displayID, RegionSelectionGeometry::displayLocalRect(rect, QRectF(screen.frame)), screen.scale);
}

void MobilityCoreRegionSelector::finishSelection(quint32 displayID, const QRectF& local, double scale) {
  const quint64 generation = m_selectionGeneration;
  QPointer<MobilityCoreRegionSelector> self(this);
  m_services.resolveDisplay(displayID, [self, generation, displayID, local, scale](std::optional<QSizeF> size, QString error) {
    // A selection cancelled or replaced meanwhile has already answered.
    if (!self || generation != self->m_selectionGeneration || !self->m_completion) return;
    if (!size) {
      qlog(error.isEmpty() ? QStringLiteral("❌ MobilityCoreRegionSelector: No SCDisplay for ID %1").arg(displayID)
                           : QStringLiteral("❌ MobilityCoreRegionSelector: SCShareableContent failed: ") + error);
      self->cleanup();
      self->answerSelection(std::nullopt);
      return;
    }
    const PixelAlignedCaptureRect aligned = pixelAlignedCaptureRect(*size, scale, local);
    qlog(QStringLiteral("🔍 Region Selector: Display-local raw (SCK): %1 aligned: %2 pixels: %3x%4")
             .arg(RegionSelectionGeometry::rectText(local), RegionSelectionGeometry::rectText(aligned.pointRect))
             .arg(aligned.pixelWidth)
             .arg(aligned.pixelHeight));
    qlog(QStringLiteral("✅ MobilityCoreRegionSelector: Selected region on display %1").arg(displayID));
    hideControlBarForSelection();
    self->cleanup();
    self->answerSelection(std::make_pair(aligned.pointRect, displayID));
  });
}

// ---- multi-region session ---------------------------------------------------------------------

void MobilityCoreRegionSelector::startMultiRegionSelection(MultiRegionCompletion completion) {
  qlog(QStringLiteral("🎯 MobilityCoreRegionSelector: Starting multi-region selection for recording"));
  if (m_services.isWindowPickerActive && m_services.isWindowPickerActive() && m_services.dismissWindowPicker)
    m_services.dismissWindowPicker();
  cancelMultiRegionSelection();
  abandonSetupDialog();
  m_pendingSetupCompletion = std::move(completion);
  const quint64 generation = ++m_setupGeneration;
  QPointer<MobilityCoreRegionSelector> self(this);
  auto answered = [self, generation](SetupAnswer answer) {
    if (!self || generation != self->m_setupGeneration || !self->m_pendingSetupCompletion) return;
    MultiRegionCompletion done = std::exchange(self->m_pendingSetupCompletion, {});
    if (!answer) {
      qlog(QStringLiteral("🎯 MobilityCoreRegionSelector: Multi-region count selection cancelled"));
      done(std::nullopt, 0);
      return;
    }
    self->m_multiRegionCompletion = std::move(done);
    self->m_multiRegionTargetCount = answer->first;
    self->m_multiRegionTargets.clear();
    self->m_multiRegionMicSlot = int(answer->second);
    self->m_sessionModel = std::make_unique<MultiRegionSessionPanelModel>();
    self->m_sessionModel->setTotalCount(answer->first);
    self->m_sessionModel->setMicSelectionIndex(answer->second);
    self->installPointerHandling();
    if (self->m_services.coordinator) {
      self->m_services.coordinator->beginSession(self->m_sessionModel.get());
      self->m_services.coordinator->showCommittedRegions({});
    }
    qlog(QStringLiteral("📺 MobilityCoreRegionSelector: Multi-region session started — %1 region(s), mic slot %2")
             .arg(answer->first)
             .arg(answer->second));
  };
  if (m_services.runSetupDialog) m_services.runSetupDialog(kMaxRegionCount, answered);
  else answered(std::nullopt);
}

void MobilityCoreRegionSelector::cancelMultiRegionSelection() {
  if (isMultiRegionSessionActive()) {
    qlog(QStringLiteral("🎯 MobilityCoreRegionSelector: Cancelling multi-region selection"));
    answerSession(std::nullopt, 0);
  } else if (m_pendingSetupCompletion) {
    abandonSetupDialog();
  } else if (m_selectionActive) {
    cancelSelection();
  }
}

void MobilityCoreRegionSelector::commitMultiRegion(const Screen& screen, const QRectF& global) {
  const quint32 displayID = screen.displayID;
  const QRectF local = RegionSelectionGeometry::displayLocalRect(global, QRectF(screen.frame));
  const double scale = screen.scale;
  const MultiRegionSessionPanelModel* session = m_sessionModel.get();
  QPointer<MobilityCoreRegionSelector> self(this);
  m_services.resolveDisplay(displayID, [self, session, displayID, local, scale](std::optional<QSizeF> size, QString error) {
    if (!self || !self->isMultiRegionSessionActive() || self->m_sessionModel.get() != session) return;
    if (!size) {
      // The region is dropped; the session goes on and the next drag replaces its drawing.
      qlog(error.isEmpty() ? QStringLiteral("❌ MobilityCoreRegionSelector: No SCDisplay for ID %1").arg(displayID)
                           : QStringLiteral("❌ MobilityCoreRegionSelector: SCShareableContent failed: ") + error);
      return;
    }
    const PixelAlignedCaptureRect aligned = pixelAlignedCaptureRect(*size, scale, local);
    self->m_multiRegionTargets.emplace_back(QUuid::createUuid(), displayID, aligned.pointRect);
    if (self->m_sessionModel) self->m_sessionModel->setCommittedRegions(self->m_multiRegionTargets);
    if (self->m_services.coordinator) self->m_services.coordinator->showCommittedRegions(self->m_multiRegionTargets);
    RegionKillSwitchPresenter::shared().update();
    if (self->m_services.coordinator) self->m_services.coordinator->clearCurrentSelection();
    if (!self->m_isDragging) {
      self->m_startPoint.reset();
      self->m_currentRect.reset();
    }
    const qint64 committed = qint64(self->m_multiRegionTargets.size());
    if (committed < self->m_multiRegionTargetCount) {
      qlog(QStringLiteral("✅ MobilityCoreRegionSelector: Region %1 of %2 committed").arg(committed).arg(self->m_multiRegionTargetCount));
      return;
    }
    qlog(QStringLiteral("✅ MobilityCoreRegionSelector: All %1 regions selected — auto-starting recording")
             .arg(self->m_multiRegionTargetCount));
    self->finishMultiRegionSelectionIfComplete();
  });
}

void MobilityCoreRegionSelector::finishMultiRegionSelectionIfComplete() {
  if (qint64(m_multiRegionTargets.size()) != m_multiRegionTargetCount) return;
  const int micSlot = m_sessionModel ? int(m_sessionModel->micSelectionIndex()) : m_multiRegionMicSlot;
  std::vector<RegionTarget> regions = std::exchange(m_multiRegionTargets, {});
  answerSession(std::move(regions), micSlot);
}

void MobilityCoreRegionSelector::endMultiRegionSession() {
  if (m_services.coordinator) m_services.coordinator->endSession();
  m_sessionModel.reset();
  m_multiRegionCompletion = {};
  m_multiRegionTargetCount = 0;
  m_multiRegionTargets.clear();
  m_multiRegionMicSlot = 1;
  removeMultiRegionMonitors();
}

void MobilityCoreRegionSelector::removeMultiRegionMonitors() {
  m_selectionActive = false;
  m_startPoint.reset();
  m_currentRect.reset();
  m_activeScreen.reset();
  m_isDragging = false;
  RegionKillSwitchPresenter::shared().update();
  qlog(QStringLiteral("🧹 MobilityCoreRegionSelector: Removed multi-region event monitors"));
}

QList<quint32> MobilityCoreRegionSelector::selectionDisplayIDs() const {
  if (!m_selectionActive && !isMultiRegionSessionActive()) return {};
  QList<quint32> ids;
  if (isMultiRegionSessionActive() && !m_multiRegionTargets.empty()) {
    for (const RegionTarget& region : m_multiRegionTargets) ids << region.displayID;
  } else {
    const QList<Screen> screens = m_services.screens ? m_services.screens() : QList<Screen>{};
    for (const Screen& screen : screens) ids << screen.displayID;
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}
