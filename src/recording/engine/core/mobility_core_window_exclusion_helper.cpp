#include "recording/engine/core/mobility_core_window_exclusion_helper.h"

#include "platform/capture/randr_monitors.h"
#include "platform/foundation/log.h"
#include "settings/store/app_settings.h"

#include <algorithm>

namespace {

const QStringList kHelperSuffixes = {QStringLiteral(".helper"), QStringLiteral(".Helper"), QStringLiteral("-Helper")};

// Only a trailing ".app" is ignored: "com.apple.x" must stay itself.
QString withoutAppSuffix(const QString& identifier) {
  return identifier.endsWith(QLatin1String(".app")) ? identifier.chopped(4) : identifier;
}

bool sitsOnTopEdge(const QRectF& frame, const QList<ShareableDisplay>& displays) {
  for (const ShareableDisplay& display : displays) {
    const QRectF area(display.frame);
    if (qAbs(frame.top() - area.top()) < 1.0 && frame.right() > area.left() && frame.left() < area.right()) return true;
  }
  return false;
}

// The applications owning windows that `wanted` picks, each once, in the content's order.
QList<int> ownersOf(const ShareableContent& content, const std::function<bool(const ShareableWindow&)>& wanted) {
  QList<int> owners;
  for (const ShareableWindow& window : content.windows) {
    if (!window.owningApplication || !wanted(window)) continue;
    const ShareableWindow::Owner& owner = *window.owningApplication;
    for (int i = 0; i < content.applications.size(); ++i) {
      const ShareableApplication& application = content.applications.at(i);
      if (application.processID == owner.processID &&
          application.bundleIdentifier == owner.bundleIdentifier.value_or(QString()) && !owners.contains(i))
        owners << i;
    }
  }
  std::sort(owners.begin(), owners.end());
  return owners;
}

QString quotedList(const QList<ShareableApplication>& applications) {
  QStringList quoted;
  for (const ShareableApplication& application : applications)
    quoted << QLatin1Char('"') + application.bundleIdentifier + QLatin1Char('"');
  return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

MobilityCoreWindowExclusionHelper& MobilityCoreWindowExclusionHelper::shared() {
  static MobilityCoreWindowExclusionHelper helper(
      [] {
        AppSettings& settings = AppSettings::shared();
        return Settings{settings.excludeDockFromRecording(), settings.excludeWallpaperFromRecording(),
                        settings.excludeMenuBarFromRecording()};
      },
      [] {
        QList<ShareableDisplay> displays;
        for (const RandrMonitor& monitor : RandrMonitors::current())
          displays.append({monitor.displayID, monitor.name, monitor.geometry, monitor.primary});
        return displays;
      });
  return helper;
}

MobilityCoreWindowExclusionHelper::MobilityCoreWindowExclusionHelper(SettingsSource settings, DisplaysSource displays)
    : m_settings(std::move(settings)), m_displays(std::move(displays)) {}

QList<ShareableApplication> MobilityCoreWindowExclusionHelper::buildExclusions(const ShareableContent& content,
                                                                               const QStringList& excludedBundleIDs,
                                                                               const std::optional<QString>& logTag) const {
  const QString prefix = logTag ? QLatin1Char('[') + *logTag + QStringLiteral("] ") : QString();
  const Settings settings = m_settings ? m_settings() : Settings{};
  QList<ShareableApplication> excluded;

  const QList<int> dockOwners = ownersOf(content, [&](const ShareableWindow& w) {
    return w.kind == ShareableWindow::Kind::dock && !sitsOnTopEdge(w.frame, content.displays);
  });
  const QList<int> wallpaperOwners =
      ownersOf(content, [](const ShareableWindow& w) { return w.kind == ShareableWindow::Kind::desktop; });

  if (settings.excludeDockFromRecording) {
    for (int index : dockOwners) {
      excluded << content.applications.at(index);
      qlog(QStringLiteral("✅ ") + prefix + QStringLiteral("Exclusion: Dock exclusion enabled - excluding ") +
           content.applications.at(index).bundleIdentifier);
    }
    if (dockOwners.isEmpty())
      qlog(QStringLiteral("⚠️ ") + prefix + QStringLiteral("Exclusion: Dock exclusion enabled but dock app not found"));
  }
  if (settings.excludeWallpaperFromRecording) {
    for (int index : wallpaperOwners) {
      excluded << content.applications.at(index);
      qlog(QStringLiteral("✅ ") + prefix + QStringLiteral("Exclusion: Wallpaper exclusion enabled - excluding ") +
           content.applications.at(index).bundleIdentifier);
    }
    if (wallpaperOwners.isEmpty())
      qlog(QStringLiteral("⚠️ ") + prefix +
           QStringLiteral("Exclusion: Wallpaper exclusion enabled but the desktop window not found"));
  }
  if (settings.excludeMenuBarFromRecording) {
    const std::pair<QString, QList<int>> groups[] = {
        {QStringLiteral("top panel"), ownersOf(content, [&](const ShareableWindow& w) {
           return w.kind == ShareableWindow::Kind::dock && sitsOnTopEdge(w.frame, content.displays);
         })},
        {QStringLiteral("notification window"),
         ownersOf(content, [](const ShareableWindow& w) { return w.kind == ShareableWindow::Kind::notification; })},
    };
    for (const auto& [label, owners] : groups) {
      for (int index : owners) {
        excluded << content.applications.at(index);
        qlog(QStringLiteral("✅ ") + prefix + QStringLiteral("Exclusion: Menu bar exclusion enabled - excluding ") +
             content.applications.at(index).bundleIdentifier);
      }
      if (owners.isEmpty())
        qlog(QStringLiteral("⚠️ ") + prefix + QStringLiteral("Exclusion: Menu bar exclusion enabled but ") + label +
             QStringLiteral(" not found in shareable content"));
    }
  }

  QStringList listed;
  for (const QString& identifier : excludedBundleIDs)
    if (!listed.contains(identifier)) listed << identifier;
  if (listed.isEmpty() && excluded.isEmpty()) {
    qlog(QStringLiteral("🔍 ") + prefix + QStringLiteral("Exclusion: No apps to exclude"));
    return excluded;
  }
  qlog(QStringLiteral("🔍 ") + prefix + QStringLiteral("Exclusion: Checking %1 apps against %2 excluded bundle IDs")
                                              .arg(content.applications.size())
                                              .arg(listed.size()));
  QStringList reserved;
  for (int index : dockOwners + wallpaperOwners) reserved << content.applications.at(index).bundleIdentifier;
  for (const ShareableApplication& application : content.applications) {
    const QString& identifier = application.bundleIdentifier;
    if (identifier.isEmpty() || reserved.contains(identifier)) continue;
    if (listed.contains(identifier)) {
      excluded << application;
      qlog(QStringLiteral("✅ ") + prefix + QStringLiteral("Exclusion: Direct match - excluding ") + identifier);
      continue;
    }
    for (const QString& member : listed) {
      if (!isHelperMatch(identifier, member)) continue;
      excluded << application;
      qlog(QStringLiteral("✅ ") + prefix + QStringLiteral("Exclusion: Helper match - excluding ") + identifier +
           QStringLiteral(" (helper of ") + member + QLatin1Char(')'));
      break;
    }
  }
  qlog(QStringLiteral("🔍 ") + prefix + QStringLiteral("Exclusion: Found %1 apps to exclude: ").arg(excluded.size()) +
       quotedList(excluded));
  return excluded;
}

bool MobilityCoreWindowExclusionHelper::isHelperMatch(const QString& application, const QString& listed) {
  const QString candidate = withoutAppSuffix(application);
  const QString base = withoutAppSuffix(listed);
  for (const QString& suffix : kHelperSuffixes) {
    if (!candidate.contains(suffix)) continue;
    if (QString(candidate).remove(suffix) == base) return true;
  }
  return false;
}

bool MobilityCoreWindowExclusionHelper::matchesExcludedBundleID(const QString& bundleID,
                                                                const QStringList& excludedBundleIDs) {
  if (excludedBundleIDs.contains(bundleID)) return true;
  for (const QString& member : excludedBundleIDs)
    if (!member.isEmpty() && isHelperMatch(bundleID, member)) return true;
  return false;
}

MobilityCoreWindowExclusionHelper::WindowOwnerInfo MobilityCoreWindowExclusionHelper::windowOwnerInfo(
    quint32 windowID) const {
  const X11WindowOwner owner = windowOwnerOf(windowID);
  return {owner.bundleIdentifier, owner.ownerName};
}

QRectF MobilityCoreWindowExclusionHelper::captureFrameRect(int width, int height, quint32 displayID,
                                                           const QRectF& windowRect) const {
  return captureFrameRect(width, height, displayID, windowRect, m_displays ? m_displays() : QList<ShareableDisplay>{});
}

QRectF MobilityCoreWindowExclusionHelper::captureFrameRect(int width, int height, quint32 displayID,
                                                           const QRectF& windowRect,
                                                           const QList<ShareableDisplay>& displays) {
  const auto found = std::find_if(displays.begin(), displays.end(),
                                  [&](const ShareableDisplay& d) { return d.displayID == displayID; });
  if (found == displays.end() || found->frame.isEmpty()) return windowRect;
  const QRectF frame(found->frame);
  const double sx = double(width) / frame.width();
  const double sy = double(height) / frame.height();
  double x = (windowRect.x() - frame.x()) * sx;
  double y = (windowRect.y() - frame.y()) * sy;
  double w = windowRect.width() * sx;
  double h = windowRect.height() * sy;
  // Clamped to the frame with the unclamped origin: a window partly left of the frame keeps its
  // scaled width, one beyond the right edge ends with width 0 at x = W.
  w = std::min(double(width) - x, w);
  h = std::min(double(height) - y, h);
  x = std::min(double(width), x);
  y = std::min(double(height), y);
  return QRectF(std::max(0.0, x), std::max(0.0, y), std::max(0.0, w), std::max(0.0, h));
}
