#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/mobility_core_capture_engine.h"
#include "recording/engine/core/recording_integration_bridge.h"
#include "recording/engine/core/tests/support/scripted_capture_engine.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QFile>
#include <QStringList>
#include <memory>

// The screen engine door as the manager sees it: starts and stops are kept for the test to
// answer.
struct FakeScreenRecordingEngine final : ScreenRecordingEngineService {
  QList<RecordingStartCompletion> starts;
  QList<RecordingStopCompletion> stops;
  void startRecording(const QString&, bool, RecordingStartCompletion completion) override { starts << completion; }
  void stopRecording(RecordingStopCompletion completion) override { stops << completion; }
};

// The integration over a real capture facade driving a scripted engine; the pickers' choices are
// written down.
struct FakeRecordingIntegration final : RecordingIntegrationBridge {
  explicit FakeRecordingIntegration(Scheduler& scheduler, std::shared_ptr<ScriptedCaptureEngine::Script> script)
      : facade(scheduler, ScriptedCaptureEngine::maker(script)) {}
  MobilityCoreCaptureEngine facade;
  QStringList picks;
  void setRecordingParameters(const QString&, bool, RecordingStartCompletion) override {}
  void setOptions(const MobilityCoreOptions&) override {}
  void prepareAllDisplaysAudio(const MobilityCoreCaptureMode&, std::function<void()> done) override { done(); }
  MobilityCoreCaptureEngine& engine() override { return facade; }
  void clearFileNameSegmentOverride() override {}
  void stop(RecordingStopCompletion) override {}
  bool hasFinalizingWork() const override { return false; }
  QList<QUrl> cutShort;  // what the last stop kept only up to a failure, and why
  QString cutShortWhy;
  QList<QUrl> filesCutShortAtLastStop() const override { return cutShort; }
  QString cutShortReason(const QUrl&) const override { return cutShortWhy; }
  std::optional<RecordingFrameCounts> frames;
  std::optional<RecordingFrameCounts> frameCountsAtLastStop() const override { return frames; }
  void setPendingWindowID(quint32 id) override { picks << QStringLiteral("window:%1").arg(id); }
  void setPendingRegion(const QRectF&, quint32 id) override { picks << QStringLiteral("region:%1").arg(id); }
  void setPendingMultiWindowIDs(const std::vector<quint32>& ids, int slot) override {
    picks << QStringLiteral("windows:%1 slot %2").arg(ids.size()).arg(slot);
  }
  void setPendingMultiRegionTargets(const std::vector<RegionTarget>& r, int) override {
    picks << QStringLiteral("regions:%1").arg(r.size());
  }
  void setPendingDisplay(quint32 id, const std::optional<QString>&) override { picks << QStringLiteral("display:%1").arg(id); }
  void clearPendingTargets() override {}
};

// A recording manager over private settings, a test clock and fakes for everything above it;
// what it tells the user, the history and the capture run is written down in order.
struct RecordingManagerRig {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  NotificationCenter workspace;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::shared_ptr<ScriptedCaptureEngine::Script> script = std::make_shared<ScriptedCaptureEngine::Script>();
  FakeScreenRecordingEngine engine;
  std::unique_ptr<FakeRecordingIntegration> integration;
  RecordingAlertPresenter alerts;
  RecordingManagerEnvironment env;
  std::unique_ptr<RecordingManager> manager;

  QStringList run;            // "begin recording: <note>", "<phase>: <message>", "end: <message>"
  QStringList notifications;  // "<title> | <body>"
  QStringList history;
  QStringList incompleteHistory;
  QList<RecordingFrameCounts> journalFrames;
  QList<QList<QUrl>> reveals;
  QStringList diagnostics;    // "<appcore|mobilitycore> <tag>: <detail>"
  QStringList hooks;          // control bar and window calls
  bool controlBarShown = false;

  RecordingManagerRig() {
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    settings->setRecordingEngine(QStringLiteral("sc"));
    settings->setDisplayMode(QStringLiteral("single"));
    settings->setRecordingTarget(QStringLiteral("main"));
    integration = std::make_unique<FakeRecordingIntegration>(scheduler, script);
    env.settings = settings.get();
    env.scheduler = &scheduler;
    env.workspaceCenter = &workspace;
    env.screenEngine = &engine;
    env.integration = integration.get();
    env.beginRun = [this](const QString& kind, const std::optional<QString>& note) {
      run << QStringLiteral("begin ") + kind + QStringLiteral(": ") + note.value_or(QStringLiteral("Run started"));
    };
    env.appendRunEvent = [this](const QString&, const QString& phase, const QString& message) {
      run << phase + QStringLiteral(": ") + message;
    };
    env.endRun = [this](const QString& message) { run << QStringLiteral("end: ") + message; };
    env.noteRunFrames = [this](const RecordingFrameCounts& counts) { journalFrames << counts; };
    env.showCaptureNotification = [this](const QString& t, const QString& b) { notifications << t + QStringLiteral(" | ") + b; };
    env.addRecordingToHistory = [this](const QUrl& url) { history << url.toLocalFile(); };
    env.addIncompleteRecordingToHistory = [this](const QUrl& url) { incompleteHistory << url.toLocalFile(); };
    env.revealSavedFiles = [this](const QList<QUrl>& urls) { reveals << urls; };
    env.appendDiagnosticsError = [this](bool appCore, const QString& tag, const QString&, const QString& detail) {
      diagnostics << (appCore ? QStringLiteral("appcore ") : QStringLiteral("mobilitycore ")) + tag + QStringLiteral(": ") + detail;
    };
    env.hideControlBar = [this] {
      hooks << QStringLiteral("hideControlBar");
      controlBarShown = false;
    };
    env.showControlBar = [this] {
      hooks << QStringLiteral("showControlBar");
      controlBarShown = true;
    };
    env.hasControlBarWindow = [this] { return controlBarShown; };
    env.showControlBarForWindowRecording = [this] { hooks << QStringLiteral("showControlBarForWindowRecording"); };
    env.cancelRegionSelection = [this] { hooks << QStringLiteral("cancelRegionSelection"); };
    env.closeAudioOnlyWindow = [this] { hooks << QStringLiteral("closeAudioOnlyWindow"); };
    env.setPausedOverlayVisible = [this](bool visible) {
      if (visible) hooks << QStringLiteral("pausedOverlay");
    };
    manager = std::make_unique<RecordingManager>(center, env);
  }

  void reinstall() { manager->setEnvironment(env); }

  // A file of `bytes` bytes in the private home.
  QUrl file(const QString& name, qint64 bytes) const {
    const QString path = home.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(int(bytes), 'x'));
    return QUrl::fromLocalFile(path);
  }

  // Answers the last start the engine was asked for.
  void answerStart(const std::optional<EngineFailure>& failure = std::nullopt) {
    if (engine.starts.isEmpty()) return;
    engine.starts.takeLast()(failure);
    scheduler.runPending();
  }
  void answerStop(const EngineResult<QList<QUrl>>& result) {
    if (engine.stops.isEmpty()) return;
    engine.stops.takeLast()(result);
    scheduler.runPending();
  }
  // The facade records through the scripted engine, so that pause and resume reach it.
  void startFacade() {
    integration->facade.start(MobilityCoreCaptureMode::mainDisplay(1));
    scheduler.runPending();
  }
};
