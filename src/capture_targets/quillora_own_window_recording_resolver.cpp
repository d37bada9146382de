#include "capture_targets/quillora_own_window_recording_resolver.h"

#include "capture_targets/window_manager_overlay_controller.h"
#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/x11_window_list.h"
#include "platform/desktop/running_applications.h"
#include "platform/foundation/user_defaults.h"

#include <QCollator>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMutex>
#include <algorithm>

namespace {

namespace Resolver = QuilloraOwnWindowRecordingResolver;

QMutex g_resolverSystemLock;
Resolver::System* g_resolverSystem = nullptr;

Resolver::System resolverSystem() {
  QMutexLocker lock(&g_resolverSystemLock);
  if (!g_resolverSystem) g_resolverSystem = new Resolver::System(Resolver::System::standard());
  return *g_resolverSystem;
}

qint32 ownPID() { return qint32(QCoreApplication::applicationPid()); }

const WindowServerWindow* findWindow(const WindowServerSnapshot& snapshot, quint32 id) { return snapshot.window(id); }

QIcon ownIcon() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !QGuiApplication::windowIcon().isNull())
    return QGuiApplication::windowIcon();
  return QIcon::fromTheme(QStringLiteral("quillora"));
}

}  // namespace

namespace QuilloraOwnWindowRecordingResolver {

System System::standard() {
  System s;
  s.windowList = [] { return X11WindowList::read(); };
  s.overlayWindowIDs = [] {
    QList<quint32> ids = CaptureExclusionRegistry::shared().windows();
    if (auto panel = WindowManagerOverlayController::shared().panelWindowID()) ids << *panel;
    return ids;
  };
  s.exclusionList = [](const QString& key) {
    return UserDefaults::standard().stringArrayValue(key).value_or(QStringList{});
  };
  return s;
}

void setSystem(const System& system) {
  QMutexLocker lock(&g_resolverSystemLock);
  delete g_resolverSystem;
  g_resolverSystem = new System(system);
}

bool isOwnApplicationExcluded(bool forRecording) {
  const System s = resolverSystem();
  const QString key = WindowSelectionEligibility::exclusionSettingsKey(
      forRecording ? WindowSelectionEligibility::Context::mobilityCoreRecording
                   : WindowSelectionEligibility::Context::windowCapture);
  const QStringList excluded = s.exclusionList ? s.exclusionList(key) : QStringList{};
  return WindowInfoRules::matchesExcludedBundleID(RunningApplications::kOwnBundleIdentifier, excluded);
}

bool isOwnOverlayWindow(quint32 windowID) {
  if (windowID == 0) return false;
  const System s = resolverSystem();
  return s.overlayWindowIDs && s.overlayWindowIDs().contains(windowID);
}

bool isPickableOwnWindow(const WindowListEntry& e, const QSet<quint32>& excluding) {
  if (!e.windowNumber) return false;
  if (excluding.contains(*e.windowNumber) || isOwnOverlayWindow(*e.windowNumber)) return false;
  if (e.ownerPID.value_or(0) != ownPID()) return false;
  if (e.alpha && *e.alpha < 0.01) return false;
  if (e.layer && (*e.layer < 0 || *e.layer > 3)) return false;
  if (!e.bounds || !e.bounds->width || !e.bounds->height) return false;
  return *e.bounds->width >= 50 && *e.bounds->height >= 50;
}

QList<CapturableWindowItem> ownAppWindows(bool forRecording, const QSet<quint32>& excluding) {
  if (isOwnApplicationExcluded(forRecording)) return {};
  const System s = resolverSystem();
  if (!s.windowList) return {};
  const WindowServerSnapshot snapshot = s.windowList();
  const QIcon icon = ownIcon();
  QHash<quint32, CapturableWindowItem> byID;
  for (const WindowServerWindow& w : snapshot.windows) {
    if (!w.onScreen) continue;
    const WindowListEntry entry = WindowListEntry::from(w);
    if (!isPickableOwnWindow(entry, excluding)) continue;
    CapturableWindowItem item;
    item.id = w.id;
    item.ownerPID = ownPID();
    item.ownerName = RunningApplications::kOwnApplicationName;
    item.title = w.title;
    item.bundleID = RunningApplications::kOwnBundleIdentifier;
    item.quartzBounds = QRectF(w.frame);
    item.windowLayer = w.layer;
    item.appIcon = icon;
    item.isOnScreen = true;
    item.sckMatched = false;
    byID.insert(item.id, item);
  }
  QList<CapturableWindowItem> items = byID.values();
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(items.begin(), items.end(), [&](const CapturableWindowItem& a, const CapturableWindowItem& b) {
    const int c = collator.compare(a.title.isEmpty() ? a.ownerName : a.title, b.title.isEmpty() ? b.ownerName : b.title);
    return c != 0 ? c < 0 : a.id < b.id;
  });
  return CapturableWindowItem::withListTitles(items);
}

std::optional<qint32> ownerProcessID(quint32 windowID) {
  const System s = resolverSystem();
  if (!s.windowList) return std::nullopt;
  const WindowServerSnapshot snapshot = s.windowList();
  const WindowServerWindow* w = findWindow(snapshot, windowID);
  if (!w || w->pid == 0) return std::nullopt;
  return w->pid;
}

std::optional<QRectF> windowBounds(quint32 windowID) {
  const System s = resolverSystem();
  if (!s.windowList) return std::nullopt;
  const WindowServerSnapshot snapshot = s.windowList();
  const WindowServerWindow* w = findWindow(snapshot, windowID);
  if (!w) return std::nullopt;
  return QRectF(w->frame);
}

std::optional<RegionFallback> regionFallback(quint32 windowID, const std::vector<RandrMonitor>& displays,
                                             WindowSelectionEligibility::Context context) {
  const System s = resolverSystem();
  if (!s.windowList) return std::nullopt;
  const WindowServerSnapshot snapshot = s.windowList();  // one read for every fact of the window
  const WindowServerWindow* w = findWindow(snapshot, windowID);
  if (!w) return std::nullopt;
  if (w->pid == 0 || w->pid != ownPID()) {
    if (!WindowSelectionEligibility::filterWindowInfos(WindowListEntry::from(*w), context, ownPID(), true)) return std::nullopt;
  }
  const QRectF bounds(w->frame);
  if (bounds.width() < 50 || bounds.height() < 50) return std::nullopt;
  const std::optional<RandrMonitor> monitor = display(bounds, displays);
  if (!monitor) return std::nullopt;
  const std::optional<QRectF> region = displayLocalRegion(bounds, *monitor);
  if (!region) return std::nullopt;
  return RegionFallback{windowID, *region, *monitor};
}

}  // namespace QuilloraOwnWindowRecordingResolver
