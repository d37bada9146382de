#include "recording/manager/recording_exclusion_masking_controller.h"

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/scheduler.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"

#include <QMutexLocker>

namespace {
// The controller's last owner may let go while a scan runs; it must not then be destroyed on its
// own scan queue (which waits for that very scan), so the scan's reference goes to the main thread.
void scanAndRelease(const std::weak_ptr<RecordingExclusionMaskingController>& weak) {
  auto self = weak.lock();
  if (!self) return;
  self->scanOnQueue();
  Scheduler::main().async([self = std::move(self)] {});
}
}  // namespace

std::shared_ptr<RecordingExclusionMaskingController> RecordingExclusionMaskingController::make(
    MobilityCoreExclusionMonitor* monitor, int expectedW, int expectedH, std::optional<quint32> displayID,
    const Settings& settings, ExclusionsHandler onExclusions) {
  return std::shared_ptr<RecordingExclusionMaskingController>(new RecordingExclusionMaskingController(
      monitor, expectedW, expectedH, displayID, settings, std::move(onExclusions)));
}

RecordingExclusionMaskingController::RecordingExclusionMaskingController(MobilityCoreExclusionMonitor* monitor,
                                                                         int expectedW, int expectedH,
                                                                         std::optional<quint32> displayID,
                                                                         const Settings& settings,
                                                                         ExclusionsHandler onExclusions)
    : m_exclusionMonitor(monitor),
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
  for (quint64 token : m_observerTokens) NotificationCenter::defaultCenter().removeObserver(token);
}

void RecordingExclusionMaskingController::setSources(ContentSource content, ExclusionBuilder builder) {
  m_content = std::move(content);
  m_builder = std::move(builder);
}

void RecordingExclusionMaskingController::observeScanningNotifications() {
  std::weak_ptr<RecordingExclusionMaskingController> weak = weak_from_this();
  const auto observe = [&](const QString& name, std::function<void(RecordingExclusionMaskingController&)> act) {
    m_observerTokens.push_back(NotificationCenter::defaultCenter().addObserver(name, [weak, act](const Notification&) {
      if (auto self = weak.lock()) act(*self);
    }));
  };
  observe(QStringLiteral("PauseExclusionScanning"), [](auto& c) { c.m_isScanningPaused.store(true); });
  observe(QStringLiteral("ResumeExclusionScanning"), [](auto& c) { c.m_isScanningPaused.store(false); });
  observe(QStringLiteral("GameModeActivated"), [](auto& c) {
    c.m_isGameModeActive.store(true);
    c.m_isScanningPaused.store(true);
  });
  observe(QStringLiteral("GameModeDeactivated"), [](auto& c) {
    c.m_isGameModeActive.store(false);
    c.m_isScanningPaused.store(false);
  });
}

void RecordingExclusionMaskingController::startWindowScanning() {
  if (!m_displayID || !m_settings.configured()) {
    qlog(logPrefix + QStringLiteral(": No exclusions configured, skipping window scanning"));
    return;
  }
  qlog(logPrefix + QStringLiteral(": Starting event-based window exclusion with low-frequency polling (12s interval)"));
  static std::atomic<quint64> s_generations{0};
  const quint64 generation = ++s_generations;
  m_timerGeneration.store(generation);
  m_scanning.store(true);
  std::weak_ptr<RecordingExclusionMaskingController> weak = weak_from_this();
  m_exclusionScanQueue->async([weak] { scanAndRelease(weak); });
  scheduleNext(generation);
}

void RecordingExclusionMaskingController::scheduleNext(quint64 generation) {
  std::weak_ptr<RecordingExclusionMaskingController> weak = weak_from_this();
  Scheduler::main().after(m_intervalMs, [weak, generation] {
    auto self = weak.lock();
    if (!self || self->m_timerGeneration.load() != generation) return;
    self->m_exclusionScanQueue->async([weak] { scanAndRelease(weak); });
    self->scheduleNext(generation);
  });
}

void RecordingExclusionMaskingController::stopWindowScanning() {
  m_timerGeneration.store(0);
  m_scanning.store(false);
}

QList<QRectF> RecordingExclusionMaskingController::excludedWindowBounds() const {
  QMutexLocker locker(&m_exclusionLock);
  return m_excludedWindowBounds;
}

void RecordingExclusionMaskingController::scanOnQueue() {
  if (!m_scanning.load() || m_isScanningPaused.load()) return;
  const std::optional<ShareableContent> content = m_content ? m_content() : std::nullopt;
  if (!content || !m_scanning.load()) return;
  const QList<ShareableApplication> applications = m_builder(*content, m_settings.excludedBundleIDs);
  QStringList names;
  for (const ShareableApplication& application : applications) names << application.bundleIdentifier;
  QList<QRectF> bounds;
  for (const ShareableWindow& window : content->windows) {
    if (!window.owningApplication || !window.isOnScreen) continue;
    for (const ShareableApplication& application : applications) {
      if (window.owningApplication->processID == application.processID &&
          window.owningApplication->bundleIdentifier.value_or(QString()) == application.bundleIdentifier) {
        bounds << MobilityCoreWindowExclusionHelper::captureFrameRect(m_expectedW, m_expectedH, *m_displayID,
                                                                      window.frame, content->displays);
        break;
      }
    }
  }
  {
    QMutexLocker locker(&m_exclusionLock);
    m_excludedWindowBounds = bounds;
  }
  ++m_scans;
  if (m_hasScanned && names == m_lastApplications) return;
  m_hasScanned = true;
  m_lastApplications = names;
  if (m_onExclusions) m_onExclusions(applications);
}
