// The pickers' pending targets and the all-displays audio display of the integration.
#include "recording/engine/integration/quillora_mobility_core_integration.h"

#include "platform/capture/display_helpers.h"
#include "platform/capture/screen_descriptions.h"
#include "platform/foundation/log.h"
#include "recording/manager/recording_orchestrator.h"
#include "recording/manager/recording_target_catalog.h"
#include "recording/overlays/mobility_core_recording_overlay_controller.h"
#include "recording/overlays/region_kill_switch_presenter.h"
#include "settings/store/app_settings.h"

#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

QString pendingRectText(const QRectF& r) {
  return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString pendingIDListText(const std::vector<quint32>& ids) {
  QStringList parts;
  for (quint32 id : ids) parts << QString::number(id);
  return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

// ---- pending targets --------------------------------------------------------------------------

void QuilloraMobilityCoreIntegration::refreshOverlays() {
  auto& overlay = MobilityCoreRecordingOverlayController::shared();
  overlay.overlayPresentationGeneration += 1;
  overlay.applyPosition();
  RegionKillSwitchPresenter::shared().update();
}

void QuilloraMobilityCoreIntegration::setPendingWindowID(quint32 windowID) {
  orchestrator().pendingTargets().windowID = windowID;
  qlog(QStringLiteral("🎬 Quillora: Set pending window ID: %1").arg(windowID));
}

void QuilloraMobilityCoreIntegration::setPendingRegion(const QRectF& rect, quint32 displayID) {
  orchestrator().pendingTargets().region = rect;
  orchestrator().pendingTargets().regionDisplayID = displayID;
  RecordingTargetCatalog::regionTargets(orchestrator().pendingTargets(), QStringLiteral("region"));
  refreshOverlays();
  qlog(QStringLiteral("🎬 Quillora: Set pending region: %1 on display %2").arg(pendingRectText(rect)).arg(displayID));
}

void QuilloraMobilityCoreIntegration::setPendingMultiWindowIDs(const std::vector<quint32>& windowIDs, int micSlot) {
  RecordingPendingTargets& pending = orchestrator().pendingTargets();
  pending.multiWindowIDs = windowIDs;
  pending.micSlot = std::max(1, std::min(micSlot, int(windowIDs.size())));
  qlog(QStringLiteral("🎬 Quillora: Set pending multi-window IDs: %1, mic slot: %2")
           .arg(pendingIDListText(windowIDs))
           .arg(pending.micSlot));
}

void QuilloraMobilityCoreIntegration::setPendingMultiRegionTargets(const std::vector<RegionTarget>& regions, int micSlot) {
  constexpr size_t kMostRegions = 5;
  std::vector<RegionTarget> kept(regions.begin(), regions.begin() + std::min(regions.size(), kMostRegions));
  RecordingPendingTargets& pending = orchestrator().pendingTargets();
  pending.multiRegions = kept;
  pending.micSlot = micSlot < 1 ? 1 : std::min(micSlot, std::max(int(kept.size()), 1));
  RecordingTargetCatalog::regionTargets(pending, QStringLiteral("multiRegion"));
  refreshOverlays();
  qlog(QStringLiteral("🎬 Quillora: Set pending multi-region targets: %1, mic slot: %2").arg(kept.size()).arg(pending.micSlot));
}

void QuilloraMobilityCoreIntegration::setPendingDisplay(quint32 displayID, const std::optional<QString>& fileNameSegment) {
  RecordingPendingTargets& pending = orchestrator().pendingTargets();
  pending.selectedDisplayID = displayID;
  pending.outputFileNameSegment = fileNameSegment;
  qlog(QStringLiteral("🎬 Quillora: Set pending display ID: %1, filename segment: %2")
           .arg(displayID)
           .arg(fileNameSegment.value_or(QStringLiteral("nil"))));
}

void QuilloraMobilityCoreIntegration::clearPendingTargets() {
  if (!orchestrator().pendingTargets().isEmpty()) qlog(QStringLiteral("🎬 Quillora: Cleared pending capture target"));
  orchestrator().setPendingTargets(RecordingPendingTargets{});
}

// ---- all-displays audio -----------------------------------------------------------------------

void QuilloraMobilityCoreIntegration::prepareAllDisplaysAudio(const MobilityCoreCaptureMode& mode,
                                                              std::function<void()> done) {
  m_engine->options().allDisplaysPrimaryDisplayID.reset();
  const AppSettings& s = settings();
  const bool allDisplays = std::holds_alternative<MobilityCoreCaptureMode::AllDisplays>(mode.value);
  if (!allDisplays || s.displayMode() != QLatin1String("multi") || s.recordingTarget() != QLatin1String("all") ||
      (!isAppCoreEngine() && !s.recordMicrophone())) {
    if (done) done();
    return;
  }
  if (s.allDisplaysDuplicateAudioToAllFiles()) {
    qlog(QStringLiteral("🎬 Quillora: All-displays duplicate audio to every file (allDisplaysPrimaryDisplayID=nil)"));
    if (done) done();
    return;
  }
  std::weak_ptr<bool> alive = m_alive;
  m_fetchContent([this, alive, done](std::optional<ShareableContent> content, QString error) {
    if (alive.expired()) return;
    applyAllDisplaysAudioContent(content, error);
    if (done) done();
  });
}

void QuilloraMobilityCoreIntegration::applyAllDisplaysAudioContent(const std::optional<ShareableContent>& content,
                                                                   const QString& error) {
  if (!content) {
    qlog(QStringLiteral("⚠️ Quillora: SCShareableContent failed for primary display resolution — ") + error +
         QStringLiteral(". Using duplicate-audio behavior."));
    return;
  }
  QStringList ids;
  for (const ShareableDisplay& display : content->displays) ids << QString::number(display.displayID);
  qlog(QStringLiteral("🔊 Quillora: SCShareableContent displays (IDs): [") + ids.join(QStringLiteral(", ")) + QLatin1Char(']'));
  const QScreen* primary = primaryScreen();
  const std::optional<quint32> primaryID = primary ? std::optional<quint32>(displayID(primary)) : std::nullopt;
  const quint32 chosen = resolveAllDisplaysAudioDisplayID(settings().allDisplaysAudioDisplayID(), *content,
                                                          ScreenDescriptions::current(), primaryID, displayID(nullptr));
  m_engine->options().allDisplaysPrimaryDisplayID = chosen;
  qlog(QStringLiteral("🎬 Quillora: All-displays single-audio primary display ID=%1 (matches one pipeline when multi-display routing is active)")
           .arg(chosen));
}

quint32 QuilloraMobilityCoreIntegration::resolveAllDisplaysAudioDisplayID(std::optional<quint32> stored,
                                                                          const ShareableContent& content,
                                                                          const QList<ScreenDescription>& screens,
                                                                          std::optional<quint32> primaryScreenDisplayID,
                                                                          quint32 mainDisplayID) {
  const quint32 primary = primaryScreenDisplayID ? *primaryScreenDisplayID
                          : !content.displays.isEmpty() ? content.displays.first().displayID
                                                        : mainDisplayID;
  const quint32 candidate = stored.value_or(primary);
  if (content.display(candidate)) return candidate;
  if (stored) {
    if (std::optional<quint32> mapped = mapLegacyDisplayID(*stored, content, screens, mainDisplayID)) {
      qlog(QStringLiteral("⚠️ Quillora: Mapped legacy stored ID %1 → SCDisplay %2 (namespace alignment)").arg(*stored).arg(*mapped));
      return *mapped;
    }
  }
  const quint32 fallback = content.display(primary)          ? primary
                           : !content.displays.isEmpty() ? content.displays.first().displayID
                                                         : candidate;
  qlog(QStringLiteral("⚠️ Quillora: All-displays audio primary %1 not in SCShareableContent; using fallback %2")
           .arg(candidate)
           .arg(fallback));
  return fallback;
}

std::optional<quint32> QuilloraMobilityCoreIntegration::mapLegacyDisplayID(quint32 stored, const ShareableContent& content,
                                                                           const QList<ScreenDescription>& screens,
                                                                           quint32 mainDisplayID) {
  for (const ScreenDescription& screen : screens) {
    const quint32 number = screen.displayID.value_or(mainDisplayID);
    if (number != stored) continue;
    if (content.display(number)) return number;
    const int pixelWidth = int(screen.frame.width() * screen.scale);
    const int pixelHeight = int(screen.frame.height() * screen.scale);
    std::optional<quint32> match;
    int matches = 0;
    for (const ShareableDisplay& display : content.displays) {
      if (std::abs(display.width() - pixelWidth) <= 2 && std::abs(display.height() - pixelHeight) <= 2) {
        match = display.displayID;
        ++matches;
      }
    }
    if (matches == 1) return match;
  }
  return std::nullopt;
}
