#pragma once

#include "platform/capture/capture_stream.h"
#include "platform/capture/shareable_content.h"

#include <QList>
#include <QMutex>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MobilityCoreExclusionMonitor;
class SerialQueue;
class X11WindowStackWatcher;

// The excluded-window scanner of one captured display or window. Masking has one mechanism: the
// capture stream's filter, which paints excluded windows out with what lies beneath and follows
// them as they move. What the stream cannot see by itself is an excluded application that starts,
// or whose windows appear, after the recording began. Every 12 seconds (and once at the start)
// the controller reads the shareable content on its own queue, works out which applications the
// recording leaves out and hands a changed list to `onExclusions`, which updates the stream's
// filter; no sink masks a second time. It also keeps the frame rectangles of those windows and of
// the system interface (docks and notification bubbles, never the desktop), counts them for the
// engine's exclusion monitor, and pauses its polling while the recording manager asks it to
// ("PauseExclusionScanning"; a game-mode pause ends with "GameModeDeactivated" too). While
// polling it can also rescan whenever the desktop's windows change place or order (at most every
// 50 ms, from an X watcher of its own), so that a window that appears or moves is counted at once.
class RecordingExclusionMaskingController : public std::enable_shared_from_this<RecordingExclusionMaskingController> {
 public:
  struct Settings {
    QStringList excludedBundleIDs;
    bool excludeDock = false;
    bool excludeMenuBar = false;
    bool excludeWallpaper = false;
    bool configured() const { return !excludedBundleIDs.isEmpty() || excludeDock || excludeMenuBar || excludeWallpaper; }
  };
  using ExclusionsHandler = std::function<void(const QList<ShareableApplication>& applications)>;
  using ContentSource = std::function<std::optional<ShareableContent>()>;
  using ExclusionBuilder = std::function<QList<ShareableApplication>(const ShareableContent&, const QStringList&)>;
  using SettingsSource = std::function<Settings()>;

  // `displayID` none for a window capture, whose filter leaves nothing out: it scans nothing.
  static std::shared_ptr<RecordingExclusionMaskingController> make(MobilityCoreExclusionMonitor* monitor, int expectedW,
                                                                   int expectedH, std::optional<quint32> displayID,
                                                                   const Settings& settings,
                                                                   ExclusionsHandler onExclusions,
                                                                   const QString& logPrefix = QStringLiteral("MobilityCore"));
  // The controller of a real recording's display stream: the exclusions go into `stream`'s filter
  // (`baseFilter` with the excluded applications replaced), the settings are read through
  // `settingsSource` when there is one (so that a change during the recording counts at the next
  // scan), window changes trigger rescans, and the scanning notifications are observed.
  static std::shared_ptr<RecordingExclusionMaskingController> makeForStream(
      MobilityCoreExclusionMonitor* monitor, int expectedW, int expectedH, std::optional<quint32> displayID,
      const Settings& settings, SettingsSource settingsSource, std::weak_ptr<CaptureStream> stream,
      const CaptureContentFilter& baseFilter, const QString& logPrefix = QStringLiteral("MobilityCore"));
  ~RecordingExclusionMaskingController();

  // Tests replace where the content and the exclusions come from, and the scan interval.
  void setSources(ContentSource content, ExclusionBuilder builder);
  void setScanIntervalMs(int ms) { m_intervalMs = ms; }
  // The exclusions are read afresh at every tick and scan; without a source, those given at
  // construction.
  void setSettingsSource(SettingsSource source);
  // From the next startWindowScanning on, also rescan when windows change place or order (X
  // events, at most every `minIntervalMs`), until scanning stops.
  void setRescansOnWindowChanges(bool on, int minIntervalMs = 50);

  void observeScanningNotifications();
  void startWindowScanning();
  // Invalidates the scan timer (the field of the same name): no scan starts after this returns.
  void stopWindowScanning();

  // One scan on the scan queue, also while paused (an application launch or a window change).
  void scheduleScan();

  bool isScanning() const { return m_timerGeneration.load() != 0 && m_scanning.load(); }
  bool isScanningPaused() const { return m_isScanningPaused.load(); }
  bool isGameModeActive() const { return m_isGameModeActive.load(); }
  bool isWatchingWindowChanges() const;
  int scansDone() const { return m_scans.load(); }
  // The excluded windows' frames in the captured frame's pixels, as last scanned.
  QList<QRectF> excludedWindowBounds() const;

  // The engine's label in every log line: "MobilityCore", or "AppCore" for that engine's sinks.
  const QString logPrefix;

  // One scan; runs on the scan queue.
  void scanOnQueue();

 private:
  RecordingExclusionMaskingController(MobilityCoreExclusionMonitor* monitor, int expectedW, int expectedH,
                                      std::optional<quint32> displayID, const Settings& settings,
                                      ExclusionsHandler onExclusions, const QString& logPrefix);
  void scheduleNext(quint64 generation);
  void windowScanTimerFired(quint64 generation);
  Settings currentSettings() const;
  void startWatchingWindowChanges();
  void stopWatchingWindowChanges();

  MobilityCoreExclusionMonitor* m_exclusionMonitor;
  int m_expectedW;
  int m_expectedH;
  std::optional<quint32> m_displayID;
  Settings m_settings;
  SettingsSource m_settingsSource;
  mutable QMutex m_settingsLock;
  ExclusionsHandler m_onExclusions;
  ContentSource m_content;
  ExclusionBuilder m_builder;
  int m_intervalMs = 12000;
  std::unique_ptr<SerialQueue> m_exclusionScanQueue;
  mutable QMutex m_exclusionLock;
  QList<QRectF> m_excludedWindowBounds;
  QStringList m_lastApplications;  // scan queue only
  bool m_hasScanned = false;       // scan queue only
  std::atomic<quint64> m_timerGeneration{0};
  std::atomic<bool> m_scanning{false};
  std::atomic<bool> m_isScanningPaused{false};
  std::atomic<bool> m_isGameModeActive{false};
  std::atomic<int> m_scans{0};
  std::atomic<bool> m_scanQueued{false};
  std::vector<quint64> m_observerTokens;
  std::atomic<bool> m_rescansOnWindowChanges{false};
  std::atomic<int> m_windowChangeIntervalMs{50};
  mutable QMutex m_watcherLock;
  std::unique_ptr<X11WindowStackWatcher> m_watcher;
};
