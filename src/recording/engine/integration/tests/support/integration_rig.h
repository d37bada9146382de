#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "recording/engine/core/tests/support/scripted_capture_engine.h"
#include "recording/engine/integration/quillora_mobility_core_integration.h"
#include "recording/engine/integration/screen_capture_kit_recording_engine.h"
#include "recording/manager/recording_orchestrator.h"
#include "settings/store/app_settings.h"

#include <QFile>
#include <memory>

// The whole screen-recording chain over a scripted engine: adapter → orchestrator → integration →
// facade, with private settings, a test clock, its own notification centre and runtime folder.
struct IntegrationRig {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingOrchestrator> orchestrator;
  std::shared_ptr<ScriptedCaptureEngine::Script> script = std::make_shared<ScriptedCaptureEngine::Script>();
  std::unique_ptr<QuilloraMobilityCoreIntegration> integration;
  std::unique_ptr<ScreenCaptureKitRecordingEngine> adapter;
  int fetches = 0;

  explicit IntegrationRig(QuilloraMobilityCoreIntegration::ContentFetcher fetch = {}) {
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    settings->setRecordingEngine(QStringLiteral("sc"));
    settings->setRecordingTarget(QStringLiteral("window"));
    orchestrator = std::make_unique<RecordingOrchestrator>(settings.get(), &scheduler);
    QuilloraMobilityCoreIntegration::Collaborators c;
    c.settings = settings.get();
    c.scheduler = &scheduler;
    c.center = &center;
    c.orchestrator = orchestrator.get();
    c.makeEngine = ScriptedCaptureEngine::maker(script);
    c.fetchContent = [this, fetch](ShareableContent::Completion completion) {
      ++fetches;
      if (fetch) fetch(std::move(completion));
      else completion(std::nullopt, QStringLiteral("no content in this test"));
    };
    integration = std::make_unique<QuilloraMobilityCoreIntegration>(c);
    orchestrator->setIntegration(integration.get());
    adapter = std::make_unique<ScreenCaptureKitRecordingEngine>(*orchestrator);
    integration->setPendingWindowID(42);
  }

  // A file of `bytes` bytes in the private home.
  QUrl file(const QString& name, int bytes) const {
    const QString path = home.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(bytes, 'x'));
    return QUrl::fromLocalFile(path);
  }
};
