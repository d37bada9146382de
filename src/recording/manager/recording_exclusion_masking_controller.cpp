#include "recording/manager/recording_exclusion_masking_controller.h"

#include "platform/capture/x11_window_stack_watcher.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"

#include <QMutexLocker>

namespace {
// The controller's last owner may let go while a scan runs; it must not then be destroyed on its
// own scan queue (which waits for that very scan), so the scan's reference goes to the main thread.
void releaseMaskingControllerOnMain(std::shared_ptr<RecordingExclusionMaskingController> self) {
  Scheduler::main().async([self = std::move(self)] {});
}
}  // namespace

std::shared_ptr<RecordingExclusionMaskingController> RecordingExclusionMaskingController::make(
    MobilityCoreExclusionMonitor* monitor, int expectedW, int expectedH, std::optional<quint32> displayID,
    const Settings& settings, ExclusionsHandler onExclusions, const QString& logPrefix) {
  return std::shared_ptr<RecordingExclusionMaskingController>(new RecordingExclusionMaskingController(
      monitor, expectedW, expectedH, displayID, settings, std::move(onExclusions), logPrefix));
}

std::shared_ptr<RecordingExclusionMaskingController> RecordingExclusionMaskingController::makeForStream(
    MobilityCoreExclusionMonitor* monitor, int expectedW, int expectedH, std::optional<quint32> displayID,
    const Settings& settings, SettingsSource settingsSource, std::weak_ptr<CaptureStream> stream,
    const CaptureContentFilter& filter, const QString& logPrefix) {
  // Only what the filter leaves out is changed later; the desktop's stream of the target stays
  // with the capture stream alone.
  CaptureContentFilter baseFilter = filter;
  baseFilter.display.sharedStream.reset();
  baseFilter.window.sharedStream.reset();
  auto controller = make(monitor, expectedW, expectedH, displayID, settings,
                         [stream = std::move(stream), baseFilter](const QList<ShareableApplication>& applications) {
                           auto live = stream.lock();
                           if (!live) return;
                           CaptureContentFilter next = baseFilter;
                           next.excludedApplications = applications;
                           live->updateContentFilter(next);
                         },
                         logPrefix);
  if (settingsSource) controller->setSettingsSource(std::move(settingsSource));
  controller->setRescansOnWindowChanges(true);
  controller->observeScanningNotifications();
  return controller;
}

RecordingExclusionMaskingController::RecordingExclusionMaskingController(MobilityCoreExclusionMonitor* monitor,
                                                                         int expectedW, int expectedH,
                                                                         std::optional<quint32> displayID,
                                                                         const Settings& settings,
                                                                         ExclusionsHandler onExclusions,
                                                                         const QString& logPrefix)
    : logPrefix(logPrefix),
      m_exclusionMonitor(monitor),
      m_expectedW(expectedW),
      m_expectedH(expectedH),
      m_displayID(displayID),
      m_settings(settings),
      m_onExclusions(std::move(onExclusions)),
      m_exclusionScanQueue(std::make_unique<SerialQueue>(QStringLiteral("com.quillora.recording.exclusion.scan"))) {
  m_content = [] { return ShareableContent::fetchBlocking(); };
  m_builder = [](const ShareableContent& content, const QStringList& ids) {
    return MobilityCoreWindowExclusionHelper::shared().buildExclusions(content, ids);
  };
}

RecordingExclusionMaskingController::~RecordingExclusionMaskingController() {
  m_timerGeneration.store(0);
  stopWatchingWindowChanges();
  for (quint64 token : m_observerTokens) NotificationCenter::defaultCenter().removeObserver(token);
}

void RecordingExclusionMaskingController::setSources(ContentSource content, ExclusionBuilder builder) {
  m_content = std::move(content);
  m_builder = std::move(builder);
}

void RecordingExclusionMaskingController::setSettingsSource(SettingsSource source) {
  QMutexLocker locker(&m_settingsLock);
  m_settingsSource = std::move(source);
}

RecordingExclusionMaskingController::Settings RecordingExclusionMaskingController::currentSettings() const {
  SettingsSource source;
  {
    QMutexLocker locker(&m_settingsLock);
    source = m_settingsSource;
  }
  return source ? source() : m_settings;
}

void RecordingExclusionMaskingController::setRescansOnWindowChanges(bool on, int minIntervalMs) {
  m_windowChangeIntervalMs.store(minIntervalMs);
  m_rescansOnWindowChanges.store(on);
}

bool RecordingExclusionMaskingController::isWatchingWindowChanges() const {
  QMutexLocker locker(&m_watcherLock);
  return m_watcher && m_watcher->isRunning();
}

void RecordingExclusionMaskingController::startWatchingWindowChanges() {
  if (!m_rescansOnWindowChanges.load()) return;
  QMutexLocker locker(&m_watcherLock);
  if (m_watcher) return;
  auto watcher = std::make_unique<X11WindowStackWatcher>();
  std::weak_ptr<RecordingExclusionMaskingController> weak = weak_from_this();
  // Runs on the watcher's thread; the last reference, should it be this one, is let go on the
  // main thread (the controller's end stops the watcher).
  const bool started = watcher->start(
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->scheduleScan();
        Scheduler::main().async([self = std::move(self)] {});
      },
      m_windowChangeIntervalMs.load());
  if (started) m_watcher = std::move(watcher);
}

void RecordingExclusionMaskingController::stopWatchingWindowChanges() {
  std::unique_ptr<X11WindowStackWatcher> watcher;
  {
    QMutexLocker locker(&m_watcherLock);
    watcher = std::move(m_watcher);
  }
  if (watcher) watcher->stop();
}

void RecordingExclusionMaskingController::observeScanningNotifications() {
  std::weak_ptr<RecordingExclusionMaskingController> weak = weak_from_this();
  const auto observe = [&](const QString& name,
                           std::function<void(RecordingExclusionMaskingController&, const Notification&)> act) {
    m_observerTokens.push_back(
        NotificationCenter::defaultCenter().addObserver(name, [weak, act](const Notification& notification) {
          if (auto self = weak.lock()) act(*self, notification);
        }));
  };
  observe(QStringLiteral("PauseExclusionScanning"), [](auto& c, const Notification& n) {
    if (n.userInfo.value(QStringLiteral("gameMode")).toBool()) {
      c.m_isGameModeActive.store(true);
      qlog(QStringLiteral("🎮 ") + c.logPrefix + QStringLiteral(": Game mode pause activated"));
    }
    c.m_isScanningPaused.store(true);
  });
  observe(QStringLiteral("ResumeExclusionScanning"), [](auto& c, const Notification&) {
    c.m_isGameModeActive.store(false);
    c.m_isScanningPaused.store(false);
  });
  observe(QStringLiteral("GameModeActivated"), [](auto& c, const Notification& n) {
    const QVariant id = n.userInfo.value(QStringLiteral("bundleID"));
    if (id.metaType() == QMetaType::fromType<QString>())
      qlog(QStringLiteral("🎮 ") + c.logPrefix + QStringLiteral(": Game mode activated for: ") + id.toString());
  });
  observe(QStringLiteral("GameModeDeactivated"), [](auto& c, const Notification&) {
    // Only a game-mode pause ends here; a plain pause waits for "ResumeExclusionScanning".
    if (!c.m_isGameModeActive.exchange(false)) return;
    c.m_isScanningPaused.store(false);
  });
}

void RecordingExclusionMaskingController::startWindowScanning() {
  if (m_timerGeneration.load() != 0) return;
  if (!m_displayID || !currentSettings().configured()) {
    qlog(QStringLiteral("🔍 ") + logPrefix + QStringLiteral(": No exclusions configured, skipping window scanning"));
    return;
  }
  static std::atomic<quint64> s_generations{0};
  const quint64 generation = ++s_generations;
  m_timerGeneration.store(generation);
  m_scanning.store(true);
  scheduleScan();
  qlog(QStringLiteral("🔍 ") + logPrefix +
       QStringLiteral(": Starting event-based window exclusion with low-frequency polling (12s interval)"));
  startWatchingWindowChanges();
  scheduleNext(generation);
}

void RecordingExclusionMaskingController::scheduleScan() {
  // At most one scan waits on the queue: a dragged window changes faster than a scan reads the
  // desktop, and the waiting scan will see every change made before it starts.
  if (m_scanQueued.exchange(true)) return;
  std::weak_ptr<RecordingExclusionMaskingController> weak = weak_from_this();
  m_exclusionScanQueue->async([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->m_scanQueued.store(false);
    self->scanOnQueue();
    releaseMaskingControllerOnMain(std::move(self));
  });
}

void RecordingExclusionMaskingController::scheduleNext(quint64 generation) {
  std::weak_ptr<RecordingExclusionMaskingController> weak = weak_from_this();
  Scheduler::main().after(m_intervalMs, [weak, generation] {
    auto self = weak.lock();
    if (!self || self->m_timerGeneration.load() != generation) return;
    self->windowScanTimerFired(generation);
  });
}

void RecordingExclusionMaskingController::windowScanTimerFired(quint64 generation) {
  if (m_isScanningPaused.load()) return scheduleNext(generation);
  if (!currentSettings().configured()) {
    qlog(QStringLiteral("🔍 ") + logPrefix + QStringLiteral(": Exclusions removed, stopping window scanning"));
    // The last rectangles stay until the next scan.
    stopWindowScanning();
    return;
  }
  scheduleScan();
  scheduleNext(generation);
}

void RecordingExclusionMaskingController::stopWindowScanning() {
  m_timerGeneration.store(0);
  m_scanning.store(false);
  stopWatchingWindowChanges();
}

QList<QRectF> RecordingExclusionMaskingController::excludedWindowBounds() const {
  QMutexLocker locker(&m_exclusionLock);
  return m_excludedWindowBounds;
}

void RecordingExclusionMaskingController::scanOnQueue() {
  if (!m_scanning.load()) return;
  const Settings settings = currentSettings();
  if (!settings.configured()) {
    {
      QMutexLocker locker(&m_exclusionLock);
      m_excludedWindowBounds.clear();
    }
    if (m_exclusionMonitor) m_exclusionMonitor->metrics.excludedWindowCount = 0;
    return;
  }
  const std::optional<ShareableContent> content = m_content ? m_content() : std::nullopt;
  // An unreadable window list leaves the last rectangles and count in place.
  if (!content || !m_scanning.load()) return;
  const QList<ShareableApplication> applications = m_builder(*content, settings.excludedBundleIDs);
  QStringList names;
  for (const ShareableApplication& application : applications) names << application.bundleIdentifier;
  QList<QRectF> bounds;
  for (const ShareableWindow& window : content->windows) {
    if (!window.isOnScreen) continue;
    // The system interface is counted whenever anything is excluded; the desktop never is.
    bool masked = window.kind == ShareableWindow::Kind::dock || window.kind == ShareableWindow::Kind::notification;
    if (!masked && window.owningApplication && window.kind != ShareableWindow::Kind::desktop) {
      for (const ShareableApplication& application : applications) {
        if (window.owningApplication->processID == application.processID &&
            window.owningApplication->bundleIdentifier.value_or(QString()) == application.bundleIdentifier) {
          masked = true;
          break;
        }
      }
    }
    if (masked)
      bounds << MobilityCoreWindowExclusionHelper::captureFrameRect(m_expectedW, m_expectedH, *m_displayID, window.frame,
                                                                    content->displays);
  }
  {
    QMutexLocker locker(&m_exclusionLock);
    m_excludedWindowBounds = bounds;
  }
  if (m_exclusionMonitor) m_exclusionMonitor->metrics.excludedWindowCount = bounds.size();
  ++m_scans;
  if (m_hasScanned && names == m_lastApplications) return;
  m_hasScanned = true;
  m_lastApplications = names;
  if (m_onExclusions) m_onExclusions(applications);
}
