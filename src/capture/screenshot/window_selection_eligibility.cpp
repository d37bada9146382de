#include "capture/screenshot/window_selection_eligibility.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"

#include "platform/capture/x11_window_list.h"

#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QScreen>
#include <QSet>

namespace {

const QString kFinder = QStringLiteral("com.apple.finder");

QMutex g_environmentLock;
WindowEligibilityEnvironment* g_environment = nullptr;

thread_local std::optional<WindowSelectionEligibility::RejectReason> t_lastRejection;

const QSet<QString>& builtInExcludedBundleIDs() {
  static const QSet<QString> ids{
      QStringLiteral("com.apple.notificationcenterui"), QStringLiteral("com.apple.controlcenter"),
      QStringLiteral("com.apple.dock"),                 QStringLiteral("com.apple.systemuiserver"),
      QStringLiteral("com.apple.WindowManager"),        QStringLiteral("com.apple.loginwindow"),
      QStringLiteral("com.apple.Spotlight"),            QStringLiteral("com.apple.wallpaper.agent")};
  return ids;
}

const QSet<QString>& builtInExcludedOwnerNames() {
  static const QSet<QString> names{QStringLiteral("Dock"),          QStringLiteral("WindowServer"),
                                   QStringLiteral("SystemUIServer"), QStringLiteral("Control Center"),
                                   QStringLiteral("Notification Center"), QStringLiteral("NotificationCenter"),
                                   QStringLiteral("ControlCenter"), QStringLiteral("Spotlight"),
                                   QStringLiteral("loginwindow")};
  return names;
}

WindowEligibilityEnvironment env() { return WindowSelectionEligibility::environment(); }

bool nonEmpty(const std::optional<QString>& text) { return text && !text->isEmpty(); }

std::optional<QString> bundleOfProcess(qint32 pid) {
  if (pid == 0) return std::nullopt;
  const WindowEligibilityEnvironment e = env();
  if (!e.runningApplication) return std::nullopt;
  const auto app = e.runningApplication(pid);
  return app ? app->bundleIdentifier : std::nullopt;
}

// The entry's own identifier, else its running application's.
std::optional<QString> entryBundleID(const WindowListEntry& info) {
  if (nonEmpty(info.ownerBundleIdentifier)) return info.ownerBundleIdentifier;
  return bundleOfProcess(info.ownerPID.value_or(0));
}

bool refuse(WindowSelectionEligibility::RejectReason reason, std::optional<quint32> windowNumber, const QString& owner,
            const std::optional<QString>& bundle, bool verbose) {
  t_lastRejection = reason;
  if (verbose) {
    qlog(QStringLiteral("rejected id=%1 app=%2 bundle=%3 reason=%4")
             .arg(windowNumber ? QString::number(*windowNumber) : QStringLiteral("?"),
                  owner.isEmpty() ? QStringLiteral("?") : owner, nonEmpty(bundle) ? *bundle : QStringLiteral("?"),
                  WindowSelectionEligibility::reasonName(reason)));
  }
  return false;
}

bool accept() {
  t_lastRejection.reset();
  return true;
}

bool isUserExcluded(const std::optional<QString>& resolved, const QString& ownerName,
                    WindowSelectionEligibility::Context context, std::optional<quint32> windowNumber) {
  const WindowEligibilityEnvironment e = env();
  const QStringList list =
      e.exclusionList ? e.exclusionList(WindowSelectionEligibility::exclusionSettingsKey(context)) : QStringList{};
  if (list.isEmpty()) return false;
  if (nonEmpty(resolved) &&
      (WindowInfoRules::matchesExcludedBundleID(*resolved, list) || list.contains(ownerName)))
    return true;
  if (!ownerName.isEmpty() && list.contains(ownerName)) return true;
  if (windowNumber && e.windowOwnerInfo) {
    if (const auto owner = e.windowOwnerInfo(*windowNumber)) {
      if (nonEmpty(owner->bundleIdentifier) && WindowInfoRules::matchesExcludedBundleID(*owner->bundleIdentifier, list))
        return true;
      if (!owner->ownerName.isEmpty() && list.contains(owner->ownerName)) return true;
    }
  }
  return false;
}

bool userRecognized(const std::optional<QString>& bundle, qint32 pid, const QString& ownerName) {
  const WindowEligibilityEnvironment e = env();
  return e.isUserRecognizedGameClient && e.isUserRecognizedGameClient(bundle, pid, ownerName);
}

}  // namespace

WindowListEntry WindowListEntry::from(const WindowServerWindow& w) {
  WindowListEntry entry;
  if (w.pid > 0) entry.ownerPID = w.pid;
  entry.alpha = w.alpha;
  entry.ownerName = w.ownerName;
  entry.windowNumber = w.id;
  entry.layer = w.layer;
  entry.bounds = WindowListEntry::Bounds{double(w.frame.x()), double(w.frame.y()), double(w.frame.width()),
                                         double(w.frame.height())};
  entry.name = w.title;
  entry.ownerBundleIdentifier = w.ownerBundleIdentifier;
  return entry;
}

WindowEligibilityEnvironment WindowEligibilityEnvironment::standard() {
  WindowEligibilityEnvironment e;
  e.runningApplication = [](qint32 pid) -> std::optional<RunningApplication> {
    if (pid <= 0) return std::nullopt;
    const auto snapshot = X11WindowList::recent();
    const ::RunningApplication* app = snapshot->application(pid);
    if (!app) return std::nullopt;
    const auto policy = app->activationPolicy == ::RunningApplication::ActivationPolicy::regular     ? ActivationPolicy::regular
                        : app->activationPolicy == ::RunningApplication::ActivationPolicy::accessory ? ActivationPolicy::accessory
                                                                                                   : ActivationPolicy::prohibited;
    return RunningApplication{app->bundleIdentifier, policy};
  };
  e.screenFrames = [] {
    QList<QRectF> frames;
    if (qGuiApp)
      for (QScreen* screen : QGuiApplication::screens()) frames << QRectF(screen->geometry());
    return frames;
  };
  e.exclusionList = [](const QString& key) {
    return UserDefaults::standard().stringArrayValue(key).value_or(QStringList{});
  };
  // The window server's on-screen windows, top-most first, read at most every quarter second.
  e.onScreenWindowList = [] {
    QList<WindowListEntry> entries;
    for (const WindowServerWindow& w : X11WindowList::recent()->windows)
      if (w.onScreen) entries << WindowListEntry::from(w);
    return entries;
  };
  e.windowDescription = [](quint32 windowNumber) -> std::optional<WindowListEntry> {
    const auto snapshot = X11WindowList::recent();
    const WindowServerWindow* w = snapshot->window(windowNumber);
    if (!w) return std::nullopt;
    return WindowListEntry::from(*w);
  };
  e.windowOwnerInfo = [](quint32 windowNumber) -> std::optional<WindowOwner> {
    const auto snapshot = X11WindowList::recent();
    const WindowServerWindow* w = snapshot->window(windowNumber);
    if (!w) return std::nullopt;
    return WindowOwner{w->ownerBundleIdentifier, w->ownerName};
  };
  return e;
}

QString WindowSelectionEligibility::reasonName(RejectReason reason) {
  switch (reason) {
    case RejectReason::excludedPID: return QStringLiteral("excludedPID");
    case RejectReason::lowAlpha: return QStringLiteral("lowAlpha");
    case RejectReason::nonZeroLayer: return QStringLiteral("nonZeroLayer");
    case RejectReason::tooSmall: return QStringLiteral("tooSmall");
    case RejectReason::noBundleID: return QStringLiteral("noBundleID");
    case RejectReason::nonRegularApp: return QStringLiteral("nonRegularApp");
    case RejectReason::builtInExcluded: return QStringLiteral("builtInExcluded");
    case RejectReason::userExcluded: return QStringLiteral("userExcluded");
    case RejectReason::offScreen: return QStringLiteral("offScreen");
    case RejectReason::finderDesktop: return QStringLiteral("finderDesktop");
    case RejectReason::finderUntitled: return QStringLiteral("finderUntitled");
  }
  return {};
}

QString WindowSelectionEligibility::exclusionSettingsKey(Context context) {
  return context == Context::windowCapture ? QStringLiteral("ExcludedAppsFromWindowCapture")
                                           : QStringLiteral("ExcludedAppsFromMobilityCoreRecording");
}

void WindowSelectionEligibility::setEnvironment(const WindowEligibilityEnvironment& environment) {
  QMutexLocker lock(&g_environmentLock);
  delete g_environment;
  g_environment = new WindowEligibilityEnvironment(environment);
}

WindowEligibilityEnvironment WindowSelectionEligibility::environment() {
  QMutexLocker lock(&g_environmentLock);
  if (!g_environment) g_environment = new WindowEligibilityEnvironment(WindowEligibilityEnvironment::standard());
  return *g_environment;
}

std::optional<WindowSelectionEligibility::RejectReason> WindowSelectionEligibility::lastRejection() {
  return t_lastRejection;
}

bool WindowSelectionEligibility::isBuiltInExcluded(const std::optional<QString>& bundleID, const QString& ownerName) {
  return (nonEmpty(bundleID) && builtInExcludedBundleIDs().contains(*bundleID)) ||
         builtInExcludedOwnerNames().contains(ownerName);
}

bool WindowSelectionEligibility::passesOwnerRules(const std::optional<QString>& bundleID, qint32 pid,
                                                  const QString& ownerName, Context context,
                                                  std::optional<quint32> windowNumber, bool supportsGameClientWindows,
                                                  bool verbose) {
  const std::optional<QString> resolved = WindowInfoRules::resolvedWindowOwnerBundleID(bundleID, ownerName, pid);
  const bool recognisedFirst = supportsGameClientWindows && userRecognized(bundleID, pid, ownerName);
  // A window whose process is unknown (no _NET_WM_PID, no local X client) has no application to
  // ask about: it is offered as it is, without an owner, unless the exclusions name it.
  const bool ownerUnknown = pid <= 0;
  if (!recognisedFirst && !ownerUnknown) {
    if (!nonEmpty(resolved)) return refuse(RejectReason::noBundleID, windowNumber, ownerName, resolved, verbose);
    if (*resolved != kFinder && ownerName != QLatin1String("Finder")) {
      const bool gameClient = supportsGameClientWindows &&
                              (userRecognized(resolved, pid, ownerName) ||
                               WindowInfoRules::isRecognizedGameClientWindow(resolved, pid, ownerName));
      if (!gameClient) {
        const WindowEligibilityEnvironment e = env();
        const auto app = e.runningApplication ? e.runningApplication(pid) : std::nullopt;
        if (!app || app->activationPolicy == WindowEligibilityEnvironment::ActivationPolicy::prohibited)
          return refuse(RejectReason::nonRegularApp, windowNumber, ownerName, resolved, verbose);
      }
    }
  }
  if (isBuiltInExcluded(resolved, ownerName))
    return refuse(RejectReason::builtInExcluded, windowNumber, ownerName, resolved, verbose);
  if (isUserExcluded(resolved, ownerName, context, windowNumber))
    return refuse(RejectReason::userExcluded, windowNumber, ownerName, resolved, verbose);
  return accept();
}

bool WindowSelectionEligibility::filterWindowInfos(const WindowListEntry& info, Context context, qint32 excludedPID,
                                                   bool supportsGameClientWindows, bool verbose) {
  const QString ownerName = info.ownerName.value_or(QString());
  const qint32 pid = info.ownerPID.value_or(0);
  if (excludedPID != 0 && pid == excludedPID && info.ownerPID)
    return refuse(RejectReason::excludedPID, info.windowNumber, ownerName, info.ownerBundleIdentifier, verbose);
  if (info.alpha && *info.alpha < 0.01)
    return refuse(RejectReason::lowAlpha, info.windowNumber, ownerName, info.ownerBundleIdentifier, verbose);
  const std::optional<QString> resolved =
      WindowInfoRules::resolvedWindowOwnerBundleID(entryBundleID(info), ownerName, pid);
  if (info.layer && *info.layer != 0 && !(*info.layer >= 1 && *info.layer <= 3)) {
    const bool passes = supportsGameClientWindows &&
                        WindowInfoRules::isVisibleNormalWindowInfo(
                            info, WindowInfoRules::isRecognizedGameClientWindow(resolved, pid, ownerName));
    if (!passes) return refuse(RejectReason::nonZeroLayer, info.windowNumber, ownerName, resolved, verbose);
  }
  const bool bigEnough = info.bounds && info.bounds->width && info.bounds->height && *info.bounds->width >= 50 &&
                         *info.bounds->height >= 50;
  if (!bigEnough) return refuse(RejectReason::tooSmall, info.windowNumber, ownerName, resolved, verbose);
  if (WindowInfoRules::isFinderDesktopWindowInfo(info))
    return refuse(RejectReason::finderDesktop, info.windowNumber, ownerName, resolved, verbose);
  if (WindowInfoRules::isUntitledFinderWindow(resolved, ownerName, WindowInfoRules::windowInfoTitle(info)))
    return refuse(RejectReason::finderUntitled, info.windowNumber, ownerName, resolved, verbose);
  return passesOwnerRules(resolved, pid, ownerName, context, info.windowNumber, supportsGameClientWindows, verbose);
}

bool WindowSelectionEligibility::filterShareableWindows(const WindowListEntry& info, Context context,
                                                        qint32 excludedPID, bool verbose) {
  const QString ownerName = info.ownerName.value_or(QString());
  const qint32 pid = info.ownerPID.value_or(0);
  if (excludedPID != 0 && info.ownerPID && pid == excludedPID)
    return refuse(RejectReason::excludedPID, info.windowNumber, ownerName, info.ownerBundleIdentifier, verbose);
  if (!WindowInfoRules::isVisibleNormalWindowInfo(info, true))
    return refuse(RejectReason::tooSmall, info.windowNumber, ownerName, info.ownerBundleIdentifier, verbose);
  if (WindowInfoRules::isFinderDesktopWindowInfo(info))
    return refuse(RejectReason::finderDesktop, info.windowNumber, ownerName, info.ownerBundleIdentifier, verbose);
  const std::optional<QString> resolved =
      WindowInfoRules::resolvedWindowOwnerBundleID(entryBundleID(info), ownerName, pid);
  if (isBuiltInExcluded(resolved, ownerName))
    return refuse(RejectReason::builtInExcluded, info.windowNumber, ownerName, resolved, verbose);
  if (isUserExcluded(resolved, ownerName, context, info.windowNumber))
    return refuse(RejectReason::userExcluded, info.windowNumber, ownerName, resolved, verbose);
  return accept();
}

bool WindowSelectionEligibility::isEligibleSCWindow(const ShareableWindow& window, Context context,
                                                    qint32 excludedPID, bool supportsGameClientWindows, bool verbose) {
  const std::optional<ShareableWindow::Owner>& owner = window.owningApplication;
  const QString ownerName = owner ? owner->applicationName : QString();
  const qint32 pid = owner ? owner->processID : 0;
  if (excludedPID != 0 && owner && pid == excludedPID)
    return refuse(RejectReason::excludedPID, window.windowID, ownerName, std::nullopt, verbose);
  const std::optional<QString> resolved =
      WindowInfoRules::resolvedWindowOwnerBundleID(owner ? owner->bundleIdentifier : std::nullopt, ownerName, pid);
  const bool isFinder = (resolved && *resolved == kFinder) || ownerName == QLatin1String("Finder");
  const QString title = window.title.value_or(QString()).trimmed();
  if (isFinder) {
    WindowListEntry entry;
    entry.ownerName = ownerName;
    entry.name = window.title.value_or(QString());
    entry.layer = 0;
    entry.bounds = WindowListEntry::Bounds{window.frame.x(), window.frame.y(), window.frame.width(), window.frame.height()};
    if (nonEmpty(resolved)) entry.ownerBundleIdentifier = resolved;
    if (WindowInfoRules::isFinderDesktopWindowInfo(entry))
      return refuse(RejectReason::finderDesktop, window.windowID, ownerName, resolved, verbose);
  }
  if (WindowInfoRules::isUntitledFinderWindow(resolved, ownerName, title))
    return refuse(RejectReason::finderUntitled, window.windowID, ownerName, resolved, verbose);
  const bool visible = isFinder || window.isOnScreen ||
                       (supportsGameClientWindows && WindowInfoRules::isWindowOnScreenAndVisible(window.windowID));
  if (!visible) return refuse(RejectReason::offScreen, window.windowID, ownerName, resolved, verbose);
  if (window.frame.width() < 50 || window.frame.height() < 50)
    return refuse(RejectReason::tooSmall, window.windowID, ownerName, resolved, verbose);
  return passesOwnerRules(resolved, pid, ownerName, context, window.windowID, supportsGameClientWindows, verbose);
}

namespace throttle_detail {
QMutex throttleLock;
QHash<QString, double> throttleStamps;
}  // namespace throttle_detail

void WindowSelectionEligibility::throttleClear(const QString& key) {
  QMutexLocker lock(&throttle_detail::throttleLock);
  throttle_detail::throttleStamps.remove(key);
}

bool WindowSelectionEligibility::throttleAllows(const QString& key, double interval, std::optional<double> nowSeconds) {
  using namespace throttle_detail;
  static QElapsedTimer clock = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  QMutexLocker lock(&throttleLock);
  const double now = nowSeconds ? *nowSeconds : clock.nsecsElapsed() / 1e9;
  const auto stamp = throttleStamps.constFind(key);
  if (stamp != throttleStamps.constEnd() && interval > now - *stamp) return false;
  throttleStamps.insert(key, now);
  return true;
}

namespace WindowInfoRules {

std::optional<QString> resolvedWindowOwnerBundleID(const std::optional<QString>& bundleID, const QString& ownerName,
                                                   qint32 pid) {
  if (nonEmpty(bundleID)) return bundleID;
  if (ownerName == QLatin1String("Finder")) return kFinder;
  if (pid != 0) {
    const std::optional<QString> running = bundleOfProcess(pid);
    if (running && *running == kFinder) return kFinder;
  }
  return bundleID;
}

QString windowInfoTitle(const WindowListEntry& info) { return info.name.value_or(QString()).trimmed(); }

bool isFinderDesktopWindowInfo(const WindowListEntry& info) {
  const QString ownerName = info.ownerName.value_or(QString());
  const std::optional<QString> owner =
      nonEmpty(info.ownerBundleIdentifier)
          ? info.ownerBundleIdentifier
          : resolvedWindowOwnerBundleID(info.ownerBundleIdentifier, ownerName, info.ownerPID.value_or(0));
  const bool belongsToFinder = (owner && *owner == kFinder) || ownerName == QLatin1String("Finder");
  if (!belongsToFinder) return false;
  if (info.layer && *info.layer < 0) return true;
  if (!info.bounds || !info.bounds->x || !info.bounds->y || !info.bounds->width || !info.bounds->height) return false;
  if (!windowInfoTitle(info).isEmpty()) return false;
  return isScreenSizedFrame(*info.bounds->x, *info.bounds->y, *info.bounds->width, *info.bounds->height);
}

bool isScreenSizedFrame(double x, double y, double width, double height) {
  const WindowEligibilityEnvironment e = env();
  const QList<QRectF> screens = e.screenFrames ? e.screenFrames() : QList<QRectF>{};
  for (const QRectF& screen : screens) {
    if (qAbs(screen.x() - x) <= 48 && qAbs(screen.y() - y) <= 48 && qAbs(screen.width() - width) <= 48 &&
        qAbs(screen.height() - height) <= 48)
      return true;
  }
  return false;
}

bool hasVisibleNormalWindow(qint32 pid, bool allowElevatedLayers) {
  const WindowEligibilityEnvironment e = env();
  if (!e.onScreenWindowList) return false;
  for (const WindowListEntry& entry : e.onScreenWindowList())
    if (entry.ownerPID.value_or(0) == pid && isVisibleNormalWindowInfo(entry, allowElevatedLayers)) return true;
  return false;
}

bool isBackgroundOnlyAppWindow(const std::optional<QString>& bundleID, const QString& ownerName, qint32 pid) {
  const std::optional<QString> resolved = resolvedWindowOwnerBundleID(bundleID, ownerName, pid);
  if (!nonEmpty(resolved)) return false;
  if (*resolved == kFinder || ownerName == QLatin1String("Finder")) return false;
  const WindowEligibilityEnvironment e = env();
  const auto app = e.runningApplication ? e.runningApplication(pid) : std::nullopt;
  return app && app->activationPolicy == WindowEligibilityEnvironment::ActivationPolicy::prohibited;
}

bool isBackgroundOnlyAppWindowID(quint32 windowNumber) {
  const WindowEligibilityEnvironment e = env();
  const std::optional<WindowListEntry> entry = e.windowDescription ? e.windowDescription(windowNumber) : std::nullopt;
  if (!entry) return false;
  const QString owner = entry->ownerName.value_or(QString());
  const qint32 pid = entry->ownerPID.value_or(0);
  return isBackgroundOnlyAppWindow(resolvedWindowOwnerBundleID(entry->ownerBundleIdentifier, owner, pid), owner, pid);
}

bool isUntitledFinderWindow(const std::optional<QString>& bundleID, const QString& ownerName, const QString& title) {
  const bool finder = (bundleID && *bundleID == kFinder) || ownerName == QLatin1String("Finder");
  return finder && title.trimmed().isEmpty();
}

bool isVisibleNormalWindowInfo(const WindowListEntry& info, bool allowElevatedLayers) {
  if (info.alpha && *info.alpha < 0.01) return false;
  if (info.layer && *info.layer != 0 && !(allowElevatedLayers && *info.layer >= 1 && *info.layer <= 25)) return false;
  if (!info.bounds || !info.bounds->width || !info.bounds->height) return false;
  return *info.bounds->width >= 50 && *info.bounds->height >= 50;
}

bool isRecognizedGameClientWindow(const std::optional<QString>& bundleID, qint32 pid, const QString& ownerName) {
  if ((bundleID && *bundleID == kFinder) || ownerName == QLatin1String("Finder")) return false;
  if (WindowSelectionEligibility::isBuiltInExcluded(bundleID, ownerName) || pid == 0) return false;
  if (userRecognized(bundleID, pid, ownerName)) return hasVisibleNormalWindow(pid, true);
  const std::optional<QString> resolved = resolvedWindowOwnerBundleID(bundleID, ownerName, pid);
  if (!nonEmpty(resolved) || builtInExcludedBundleIDs().contains(*resolved) ||
      builtInExcludedOwnerNames().contains(*resolved))
    return false;
  const WindowEligibilityEnvironment e = env();
  const auto app = e.runningApplication ? e.runningApplication(pid) : std::nullopt;
  if (!app) return false;
  const bool candidate = app->activationPolicy == WindowEligibilityEnvironment::ActivationPolicy::prohibited ||
                         (e.isKnownGameClient && e.isKnownGameClient(*resolved)) ||
                         (e.isGameProcess && e.isGameProcess(resolved, pid));
  return candidate && hasVisibleNormalWindow(pid, true);
}

bool isWindowOnScreenAndVisible(quint32 windowNumber) {
  const WindowEligibilityEnvironment e = env();
  if (!e.onScreenWindowList) return false;
  for (const WindowListEntry& entry : e.onScreenWindowList()) {
    if (entry.windowNumber != windowNumber) continue;
    const QString owner = entry.ownerName.value_or(QString());
    return isVisibleNormalWindowInfo(
        entry, isRecognizedGameClientWindow(entryBundleID(entry), entry.ownerPID.value_or(0), owner));
  }
  return false;
}

bool matchesExcludedBundleID(const QString& bundleID, const QStringList& excluded) {
  return MobilityCoreWindowExclusionHelper::matchesExcludedBundleID(bundleID, excluded);
}

}  // namespace WindowInfoRules
