#include "recording/engine/sck/mobility_core_sck_engine.h"

#include "platform/capture/capture_share.h"
#include "platform/foundation/log.h"
#include "recording/engine/core/recording_desktop_share.h"

#include <QSet>
#include <QStringList>

namespace {

PlatformError sckValidationError(const QString& text) { return MobilityCoreError::engineError(text); }

QString sckPointText(const QPointF& p) {
  return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

const ShareableWindow* sckWindowById(const ShareableContent& content, quint32 windowID) {
  for (const ShareableWindow& window : content.windows)
    if (window.windowID == windowID) return &window;
  return nullptr;
}

std::vector<RandrMonitor> sckMonitors(const QList<ShareableDisplay>& displays) {
  std::vector<RandrMonitor> monitors;
  for (const ShareableDisplay& d : displays) monitors.push_back({d.displayID, d.name, d.frame, d.primary});
  return monitors;
}

QString sckDecimalText(double value) {
  QString text = QString::number(value, 'g', 15);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

}  // namespace

std::optional<MobilityCoreSCKEngine::RegionFallback> MobilityCoreSCKEngine::ownWindowRegion(
    quint32 windowID, const ShareableContent& content) {
  const auto pid = m_hooks.windowOwnerPID ? m_hooks.windowOwnerPID(windowID)
                                          : RecordingTargetWindows::ownerOf(windowID);
  if (!pid || qint64(*pid) != m_env.processID) return std::nullopt;
  const auto bounds = m_hooks.windowBounds ? m_hooks.windowBounds(windowID)
                                           : RecordingTargetWindows::boundsOf(windowID);
  if (!bounds || bounds->width() < 50 || bounds->height() < 50) return std::nullopt;
  const auto monitor = OwnWindowRegion::display(*bounds, sckMonitors(content.displays));
  if (!monitor) return std::nullopt;
  const auto region = OwnWindowRegion::displayLocalRegion(*bounds, *monitor);
  if (!region) return std::nullopt;
  return RegionFallback{windowID, *region, *monitor};
}

EngineResult<QList<ShareableDisplay>> MobilityCoreSCKEngine::resolveCaptureTargets(const MobilityCoreCaptureMode& mode,
                                                                                   const ShareableContent& content) {
  using Mode = MobilityCoreCaptureMode;
  const auto notFound = [](quint32 id) {
    qlog(QStringLiteral("❌ MobilityCoreSCK: Window ID %1 not found in SCShareableContent").arg(id));
    return MobilityCoreError::make(MobilityCoreError::Kind::windowNotFound);
  };
  const auto invalid = [](const QString& text) { return MobilityCoreError::streamStartFailed(sckValidationError(text)); };
  const auto noDisplay = [] { return MobilityCoreError::streamStartFailed(); };

  if (std::holds_alternative<Mode::WebRecording>(mode.value))
    return MobilityCoreError::unknown(PlatformError{QStringLiteral("SCKEngine doesn't support web recording mode"), -1, {}});

  if (const auto* window = std::get_if<Mode::Window>(&mode.value)) {
    targetWindowID = window->windowID;
    if (window->windowID == CaptureShare::kWindowChosenByDesktop) {
      // Picked in the desktop's own chooser, which shows now.
      auto chosen = RecordingDesktopShare::chooseWindows(false, m_env.showCursor, int(options.fps));
      if (!chosen) return chosen.failure();
      targetSCWindow = chosen.value().front();
      targetWindowID = targetSCWindow->windowID;
      targetWindowBounds = QRectF(QPointF(0, 0), targetSCWindow->frame.size());
      qlog(QStringLiteral("✅ MobilityCoreSCK: The desktop shares the window to record - size: %1x%2")
               .arg(sckDecimalText(targetSCWindow->frame.width()), sckDecimalText(targetSCWindow->frame.height())));
      return QList<ShareableDisplay>();
    }
    if (const ShareableWindow* found = sckWindowById(content, window->windowID)) {
      targetSCWindow = *found;
      targetWindowBounds = QRectF(0, 0, found->frame.width(), found->frame.height());
      qlog(QStringLiteral("✅ MobilityCoreSCK: Found window for capture - ID: %1, size: %2x%3")
               .arg(window->windowID)
               .arg(sckDecimalText(found->frame.width()), sckDecimalText(found->frame.height())));
      return QList<ShareableDisplay>();
    }
    if (const auto fallback = ownWindowRegion(window->windowID, content)) {
      targetRegion = fallback->region;
      targetRegionDisplayID = fallback->display.displayID;
      qlog(QStringLiteral("✅ MobilityCoreSCK: Own-app window %1 — region-equivalent capture on display %2")
               .arg(window->windowID)
               .arg(fallback->display.displayID));
      const ShareableDisplay* display = content.display(fallback->display.displayID);
      return display ? QList<ShareableDisplay>{*display} : QList<ShareableDisplay>();
    }
    return notFound(window->windowID);
  }

  if (const auto* windows = std::get_if<Mode::Windows>(&mode.value)) {
    const auto& ids = windows->windowIDs;
    if (ids.empty()) return invalid(QStringLiteral("Multi-window capture requires at least one window"));
    if (ids.front() == CaptureShare::kWindowChosenByDesktop) {
      auto chosen = RecordingDesktopShare::chooseWindows(true, m_env.showCursor, int(options.fps));
      if (!chosen) return chosen.failure();
      targetSCWindows = chosen.value();
      // The microphone goes with the window picked first.
      if (options.multiWindowMicWindowID == CaptureShare::kWindowChosenByDesktop)
        options.multiWindowMicWindowID = targetSCWindows.front().windowID;
      qlog(QStringLiteral("✅ MobilityCoreSCK: Multi-window capture configured — %1 window(s) the desktop shares")
               .arg(targetSCWindows.size()));
      return QList<ShareableDisplay>();
    }
    if (ids.size() > 10) return invalid(QStringLiteral("Multi-window capture supports at most %1 windows").arg(10));
    if (QSet<quint32>(ids.begin(), ids.end()).size() != int(ids.size()))
      return invalid(QStringLiteral("Duplicate window IDs in multi-window capture"));
    std::vector<ShareableWindow> shareable;
    std::vector<RegionFallback> fallbacks;
    for (quint32 id : ids) {
      if (const ShareableWindow* found = sckWindowById(content, id)) {
        shareable.push_back(*found);
      } else if (auto fallback = ownWindowRegion(id, content)) {
        fallbacks.push_back(*fallback);
      } else {
        return notFound(id);
      }
    }
    targetSCWindows = shareable;
    targetRegionFallbacks = fallbacks;
    QStringList idTexts;
    for (quint32 id : ids) idTexts << QString::number(id);
    qlog(QStringLiteral("✅ MobilityCoreSCK: Multi-window capture configured — IDs: [%1] (SCK=%2, own-app region=%3)")
             .arg(idTexts.join(QStringLiteral(", ")))
             .arg(shareable.size())
             .arg(fallbacks.size()));
    return QList<ShareableDisplay>();
  }

  if (const auto* region = std::get_if<Mode::Region>(&mode.value)) {
    const ShareableDisplay* display = content.display(region->displayID);
    if (!display) return MobilityCoreError::make(MobilityCoreError::Kind::displayNotFound);
    targetRegion = region->rect;
    targetRegionDisplayID = region->displayID;
    qlog(QStringLiteral("✅ MobilityCoreSCK: Region capture configured - rect: %1, displayID: %2")
             .arg(sckRectText(region->rect))
             .arg(region->displayID));
    return QList<ShareableDisplay>{*display};
  }

  if (const auto* regions = std::get_if<Mode::Regions>(&mode.value)) {
    const auto& targets = regions->targets;
    if (targets.empty()) return invalid(QStringLiteral("Multi-region capture requires at least one region"));
    if (targets.size() > 5) return invalid(QStringLiteral("Multi-region capture supports at most %1 regions").arg(5));
    QSet<QUuid> seen;
    for (const RegionTarget& t : targets) seen.insert(t.id);
    if (seen.size() != int(targets.size())) return invalid(QStringLiteral("Duplicate region IDs in multi-region capture"));
    for (const RegionTarget& t : targets)
      if (!content.display(t.displayID)) return MobilityCoreError::make(MobilityCoreError::Kind::displayNotFound);
    targetRegions = targets;
    qlog(QStringLiteral("✅ MobilityCoreSCK: Multi-region capture configured — %1 region(s)").arg(targets.size()));
    return QList<ShareableDisplay>();
  }

  if (const auto* main = std::get_if<Mode::MainDisplay>(&mode.value)) {
    if (const ShareableDisplay* display = content.display(main->displayID)) return QList<ShareableDisplay>{*display};
    if (content.displays.isEmpty()) return noDisplay();
    return QList<ShareableDisplay>{content.displays.first()};
  }

  if (std::holds_alternative<Mode::CurrentDisplay>(mode.value) || std::holds_alternative<Mode::ActiveDisplay>(mode.value)) {
    if (auto display = displayUnderPointer(content.displays)) return QList<ShareableDisplay>{*display};
    if (content.displays.isEmpty()) return noDisplay();
    return QList<ShareableDisplay>{content.displays.first()};
  }

  if (content.displays.isEmpty()) return noDisplay();
  return content.displays;  // all displays
}

std::optional<ShareableDisplay> MobilityCoreSCKEngine::displayUnderPointer(const QList<ShareableDisplay>& displays) const {
  const QString prefix = QStringLiteral("🔍 MobilityCoreSCK: ");
  const QPointF pointer = m_env.pointer;
  qlog(prefix + QStringLiteral("Mouse location: ") + sckPointText(pointer));
  for (int i = 0; i < m_env.screens.size(); ++i) {
    const ScreenDescription& screen = m_env.screens.at(i);
    qlog(prefix + QStringLiteral("Screen %1: frame=%2, scale=%3").arg(i).arg(sckRectText(screen.frame)).arg(screen.scale));
  }
  for (int i = 0; i < displays.size(); ++i)
    qlog(prefix + QStringLiteral("SCDisplay %1: ID=%2, size=%3x%4")
                      .arg(i)
                      .arg(displays.at(i).displayID)
                      .arg(displays.at(i).width())
                      .arg(displays.at(i).height()));
  const ScreenDescription* found = nullptr;
  for (const ScreenDescription& screen : m_env.screens) {
    // Right and bottom edges lie outside, as with every half-open rectangle.
    const QRectF& f = screen.frame;
    if (pointer.x() >= f.left() && pointer.x() < f.left() + f.width() && pointer.y() >= f.top() &&
        pointer.y() < f.top() + f.height()) {
      found = &screen;
      break;
    }
  }
  if (!found) {
    qlog(prefix + QStringLiteral("No NSScreen contains mouse location!"));
    return std::nullopt;
  }
  qlog(prefix + QStringLiteral("Found screen containing mouse: frame=") + sckRectText(found->frame));
  const quint32 id = found->displayID.value_or(0);
  qlog(prefix + QStringLiteral("Screen display ID: %1").arg(id));
  for (const ShareableDisplay& display : displays)
    if (display.displayID == id) {
      qlog(prefix + QStringLiteral("Found matching display by ID: ID=%1").arg(id));
      return display;
    }
  qlog(prefix + QStringLiteral("No matching display found by ID, falling back to size matching"));
  const int w = int(found->frame.width() * found->scale);
  const int h = int(found->frame.height() * found->scale);
  qlog(prefix + QStringLiteral("Looking for display with size %1x%2").arg(w).arg(h));
  for (const ShareableDisplay& display : displays)
    if (display.width() == w && display.height() == h) {
      qlog(prefix + QStringLiteral("Found matching display by size: ID=%1").arg(display.displayID));
      return display;
    }
  qlog(prefix + QStringLiteral("No matching display found by size either, falling back to first display"));
  if (displays.isEmpty()) return std::nullopt;
  return displays.first();
}

bool MobilityCoreSCKEngine::pipelineCarriesMicrophone(std::optional<quint32> windowID, std::optional<QUuid> regionID,
                                                      std::optional<quint32> displayID) const {
  if (!options.captureMicrophone) return false;
  using Mode = MobilityCoreCaptureMode;
  const MobilityCoreCaptureMode current = mode();
  if (std::holds_alternative<Mode::Windows>(current.value))
    return options.multiWindowMicWindowID && windowID && *options.multiWindowMicWindowID == *windowID;
  if (std::holds_alternative<Mode::Regions>(current.value))
    return options.multiRegionMicTargetID && regionID && *options.multiRegionMicTargetID == *regionID;
  if (std::holds_alternative<Mode::AllDisplays>(current.value))
    return !options.allDisplaysPrimaryDisplayID || (displayID && *options.allDisplaysPrimaryDisplayID == *displayID);
  return true;
}
