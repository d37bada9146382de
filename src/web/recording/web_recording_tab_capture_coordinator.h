#pragma once

#include "recording/manager/web_recording_tab_recording_coordinator.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class MobilityCoreExclusiveLock;
class WebRecordingCaptureEngine;
class WebRecordingCaptureSessionProviding;
class WebRecordingMicCoordinator;

// One repeating precise timer on the interface thread that ticks every tab recording of a
// window; Qt timers also fire inside menus and modal loops.
class WebRecordingMultiplexedFramePump {
 public:
  WebRecordingMultiplexedFramePump(double frameInterval, std::function<void()> onFrame);
  ~WebRecordingMultiplexedFramePump();

  // No second timer while one runs.
  void start();
  void stop();
  bool isRunning() const { return m_timer != nullptr; }
  double frameInterval() const { return m_frameInterval; }
  int timerIntervalMs() const;

 private:
  std::unique_ptr<QTimer> m_timer;
  std::function<void()> m_onFrame;
  double m_frameInterval;
};

// The recordings of one recording-browser window: one capture engine per recorded tab (at most
// ten active), driven by one shared frame pump at the shortest interval any tab asked for, one
// microphone capture for all of them, and the cross-process capture lock while any tab records.
// Stopped engines stay alive until their files are verified. Interface thread only.
class WebRecordingTabCaptureCoordinator final : public WebRecordingTabRecordingCoordinator {
 public:
  WebRecordingTabCaptureCoordinator();
  ~WebRecordingTabCaptureCoordinator() override;

  static inline const QString kCaptureLockName = QStringLiteral("com.quillora.capture.lock");

  // Makes each tab's capture engine (tests give theirs a volume and a microphone answer).
  std::function<std::shared_ptr<WebRecordingCaptureEngine>()> makeEngine;

  void setSessionProvider(WebRecordingEngine* engine) override;
  void setCaptureSessionProvider(WebRecordingCaptureSessionProviding* provider) { m_sessionProvider = provider; }
  QList<QUuid> recordingTabs() const override;
  std::optional<MobilityCoreState> engineState(const QUuid& tab) const override;
  bool hasFinalizingWork() const override;
  void setAudioTabID(const std::optional<QUuid>& tab) override;

  void start(const QUuid& tab, bool includeAudio, const QString& title, const std::optional<QUuid>& audioTab,
             const MobilityCoreOptions& options,
             std::function<void(const std::optional<WebRecordingError>&)> completion) override;
  void stop(const QUuid& tab, std::function<void(const std::optional<QUrl>&)> completion) override;
  void stopAll(std::function<void(const QList<QUrl>&)> completion) override;
  std::optional<WebRecordingCutShort> cutShort(const QUrl& file) const override;
  void pause(const QUuid& tab, std::function<void(bool)> completion) override;
  void resume(const QUuid& tab, std::function<void(bool)> completion) override;

  // State, for the window and for tests.
  const std::shared_ptr<WebRecordingMicCoordinator>& micCoordinator() const { return m_micCoordinator; }
  QList<QUuid> finalizingTabs() const { return m_finalizingEngines.keys(); }
  bool holdsExclusiveLock() const { return m_exclusiveLock != nullptr; }
  double framePumpInterval() const { return m_framePumpInterval; }
  const WebRecordingMultiplexedFramePump* framePump() const { return m_framePump.get(); }

 private:
  std::optional<WebRecordingError> acquireExclusiveLock();
  void releaseExclusiveLockIfIdle();
  void updateFramePumpInterval(qint64 fps);
  void startFramePumpIfNeeded();
  void dropFramePump();
  void tickEngines();
  void stopNext(QList<QUuid> remaining, std::shared_ptr<QList<QUrl>> urls,
                std::function<void(const QList<QUrl>&)> completion);

  WebRecordingCaptureSessionProviding* m_sessionProvider = nullptr;
  std::shared_ptr<WebRecordingMicCoordinator> m_micCoordinator;
  QHash<QUuid, std::shared_ptr<WebRecordingCaptureEngine>> m_engines;
  QHash<QUuid, std::shared_ptr<WebRecordingCaptureEngine>> m_finalizingEngines;
  // Tabs whose engine is starting: they count against the limit and keep the lock.
  QSet<QUuid> m_startingTabs;
  QHash<QUrl, WebRecordingCutShort> m_cutShortFiles;
  std::unique_ptr<MobilityCoreExclusiveLock> m_exclusiveLock;
  std::unique_ptr<WebRecordingMultiplexedFramePump> m_framePump;
  double m_framePumpInterval = 1.0 / 30.0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
