#pragma once

#include "platform/capture/shareable_content.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>

// Which running applications a screen recording leaves out: the desktop's dock panels, its
// wallpaper (desktop) window and its top panels and notification bubbles when the matching
// settings are on, and every application whose identifier the user listed, with its helper
// processes. The capture pipelines turn the result into their stream's filter; the window
// pickers and the masking code use its matching rule and its window geometry.
//
// On this desktop the fixed groups are found by what their windows are (_NET_WM_WINDOW_TYPE):
//   dock      dock windows that do not sit on a display's top edge
//   wallpaper the desktop window
//   menu bar  dock windows on a display's top edge (top panels), then notification windows
// The dock and wallpaper owners are never matched against the user's list: they are left out only
// through their own settings.
class MobilityCoreWindowExclusionHelper {
 public:
  struct Settings {
    bool excludeDockFromRecording = false;
    bool excludeWallpaperFromRecording = false;
    bool excludeMenuBarFromRecording = false;
  };
  using SettingsSource = std::function<Settings()>;
  using DisplaysSource = std::function<QList<ShareableDisplay>()>;

  // Over the shared settings and the X server's monitors.
  static MobilityCoreWindowExclusionHelper& shared();
  MobilityCoreWindowExclusionHelper(SettingsSource settings, DisplaysSource displays);

  // The applications to leave out, in order: the fixed groups, then the user's list. Never fails;
  // an application can appear twice (a top panel that the user also listed).
  QList<ShareableApplication> buildExclusions(const ShareableContent& content, const QStringList& excludedBundleIDs,
                                              const std::optional<QString>& logTag = std::nullopt) const;

  // Direct match, else a helper match against some listed identifier.
  static bool matchesExcludedBundleID(const QString& bundleID, const QStringList& excludedBundleIDs);
  // Whether `application` is a helper process of `listed`: ".helper", ".Helper" or "-Helper"
  // removed from it leaves the listed identifier. A trailing ".app" is ignored on both sides.
  static bool isHelperMatch(const QString& application, const QString& listed);

  struct WindowOwnerInfo {
    std::optional<QString> bundleIdentifier;
    QString ownerName;
  };
  // One X round trip set; not on the interface thread.
  WindowOwnerInfo windowOwnerInfo(quint32 windowID) const;

  // A window rectangle (root pixels, y down) in the pixel space of a W × H frame of display
  // `displayID`; unchanged when no display has that identifier.
  QRectF captureFrameRect(int width, int height, quint32 displayID, const QRectF& windowRect) const;
  static QRectF captureFrameRect(int width, int height, quint32 displayID, const QRectF& windowRect,
                                 const QList<ShareableDisplay>& displays);

 private:
  SettingsSource m_settings;
  DisplaysSource m_displays;
};

// What masking excluded windows costs an engine: whether monitoring and masking are on, and the
// statistics the masking controller keeps.
struct ExclusionMetrics {
  qint64 totalMaskingOperations = 0;
  double averageMaskingTime = 0;
  double maxMaskingTime = 0;
  double minMaskingTime = std::numeric_limits<double>::max();
  qint64 excludedWindowCount = 0;
  bool maskingEnabled = true;
  qint64 performanceWarnings = 0;
};

class MobilityCoreExclusionMonitor {
 public:
  // "MobilityCore" for the screen engine, "AppCore" for the per-application audio engine.
  explicit MobilityCoreExclusionMonitor(const QString& engineIdentifier) : engineIdentifier(engineIdentifier) {}

  void startMonitoring() { reset(true); }
  void stopMonitoring() { reset(false); }

  const QString engineIdentifier;
  double maskingTimeThreshold = 0.016;
  double sustainedHighTimeThreshold = 0.02;
  double sustainedHighDuration = 5.0;
  double recoveryDuration = 3.0;
  bool isMonitoring = false;
  bool maskingEnabled = true;
  ExclusionMetrics metrics;
  QList<double> recentMaskingTimes;
  std::optional<QDateTime> sustainedHighStartTime;
  std::optional<QDateTime> recoveryStartTime;

 private:
  void reset(bool monitoring) {
    isMonitoring = monitoring;
    maskingEnabled = true;
    metrics = ExclusionMetrics{};
    recentMaskingTimes.clear();
    sustainedHighStartTime.reset();
    recoveryStartTime.reset();
  }
};
