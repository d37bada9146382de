#pragma once

#include "platform/capture/shareable_content.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct WindowServerWindow;

// One entry of the window server's window list, as the capture-target catalogue builds it from
// the EWMH client list. Absent fields are the keys the entry does not carry.
struct WindowListEntry {
  struct Bounds {
    std::optional<double> x, y, width, height;
  };
  std::optional<qint32> ownerPID;
  std::optional<double> alpha;
  std::optional<QString> ownerName;
  std::optional<quint32> windowNumber;
  std::optional<int> layer;
  std::optional<Bounds> bounds;
  std::optional<QString> name;                   // the window title
  std::optional<QString> ownerBundleIdentifier;  // desktop-file id, else WM_CLASS

  // The entry of one window of the window server's list; every key present except an alpha the
  // window does not set and an owner without pid or identifier.
  static WindowListEntry from(const WindowServerWindow& window);
};

// What the rules ask of the desktop, injectable for tests. Defaults: running applications from
// /proc (regular, identifier unknown), Qt's screen frames, the stored exclusion lists, and no
// game-client recognition or window-owner lookup until the capture-target catalogue installs them.
struct WindowEligibilityEnvironment {
  enum class ActivationPolicy { regular, accessory, prohibited };
  struct RunningApplication {
    std::optional<QString> bundleIdentifier;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
  };
  struct WindowOwner {
    std::optional<QString> bundleIdentifier;
    QString ownerName;
  };

  std::function<std::optional<RunningApplication>(qint32 pid)> runningApplication;
  std::function<QList<QRectF>()> screenFrames;
  std::function<QList<WindowListEntry>()> onScreenWindowList;
  // The description of exactly that window, on screen or not (the single-window query).
  std::function<std::optional<WindowListEntry>(quint32 windowNumber)> windowDescription;
  std::function<std::optional<WindowOwner>(quint32 windowNumber)> windowOwnerInfo;
  std::function<bool(const std::optional<QString>& bundleID, qint32 pid, const QString& ownerName)> isUserRecognizedGameClient;
  std::function<bool(const QString& bundleID)> isKnownGameClient;
  // A game by what the process and its application say of it (Steam, the Game category).
  std::function<bool(const std::optional<QString>& bundleID, qint32 pid)> isGameProcess;
  std::function<QStringList(const QString& settingsKey)> exclusionList;

  static WindowEligibilityEnvironment standard();
};

class WindowSelectionEligibility {
 public:
  WindowSelectionEligibility() = delete;

  enum class Context { windowCapture, mobilityCoreRecording };
  enum class RejectReason {
    excludedPID, lowAlpha, nonZeroLayer, tooSmall, noBundleID, nonRegularApp, builtInExcluded, userExcluded,
    offScreen, finderDesktop, finderUntitled
  };
  static QString reasonName(RejectReason reason);
  static QString exclusionSettingsKey(Context context);

  // The environment every predicate consults; tests install their own.
  static void setEnvironment(const WindowEligibilityEnvironment& environment);
  static WindowEligibilityEnvironment environment();

  static bool filterWindowInfos(const WindowListEntry& info, Context context, qint32 excludedPID,
                                bool supportsGameClientWindows, bool verbose = false);
  static bool filterShareableWindows(const WindowListEntry& info, Context context, qint32 excludedPID,
                                     bool verbose = false);
  static bool isEligibleSCWindow(const ShareableWindow& window, Context context, qint32 excludedPID,
                                 bool supportsGameClientWindows, bool verbose = false);
  static bool passesOwnerRules(const std::optional<QString>& bundleID, qint32 pid, const QString& ownerName,
                               Context context, std::optional<quint32> windowNumber, bool supportsGameClientWindows,
                               bool verbose = false);
  static bool isBuiltInExcluded(const std::optional<QString>& bundleID, const QString& ownerName);
  // The reason the last predicate call on this thread refused its window (for tests and logs).
  static std::optional<RejectReason> lastRejection();

  // True when the key was not allowed within the last `interval` seconds; a refusal keeps the
  // stored time. `nowSeconds` (monotonic) is for tests; by default the process's monotonic clock.
  static bool throttleAllows(const QString& key, double interval, std::optional<double> nowSeconds = std::nullopt);
  // Forgets the key's stamp, so that its next throttleAllows is allowed.
  static void throttleClear(const QString& key);
};

// Window-list helpers the rules build on.
namespace WindowInfoRules {
std::optional<QString> resolvedWindowOwnerBundleID(const std::optional<QString>& bundleID, const QString& ownerName,
                                                   qint32 pid);
QString windowInfoTitle(const WindowListEntry& info);
bool isFinderDesktopWindowInfo(const WindowListEntry& info);
bool isUntitledFinderWindow(const std::optional<QString>& bundleID, const QString& ownerName, const QString& title);
bool isVisibleNormalWindowInfo(const WindowListEntry& info, bool allowElevatedLayers);
bool isRecognizedGameClientWindow(const std::optional<QString>& bundleID, qint32 pid, const QString& ownerName);
bool isWindowOnScreenAndVisible(quint32 windowNumber);
inline QString trimmedWindowTitle(const WindowListEntry& info) { return windowInfoTitle(info); }
inline bool isVisibleNormalWindowID(quint32 windowNumber) { return isWindowOnScreenAndVisible(windowNumber); }
// Within 48 of some screen's frame on each of x, y, width and height.
bool isScreenSizedFrame(double x, double y, double width, double height);
// Some on-screen window of the process passes isVisibleNormalWindowInfo.
bool hasVisibleNormalWindow(qint32 pid, bool allowElevatedLayers);
// The owner runs only windows the window manager does not manage (a background-only process).
bool isBackgroundOnlyAppWindow(const std::optional<QString>& bundleID, const QString& ownerName, qint32 pid);
bool isBackgroundOnlyAppWindowID(quint32 windowNumber);
// An excluded application also covers its helper processes (the capture exclusions' rule).
bool matchesExcludedBundleID(const QString& bundleID, const QStringList& excluded);
}  // namespace WindowInfoRules
