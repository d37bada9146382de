#pragma once

#include "platform/testing/recording_alert_presenter.h"
#include "recording/manager/recording_manager.h"
#include "web/recording/tests/support/fake_web_recording_windows.h"
#include "web/recording/tests/support/web_recording_fixture.h"
#include "web/recording/web_recording_bookmark_store.h"
#include "web/recording/web_recording_window_controller.h"

#include <memory>

// Scratch settings with web recording on and the web-recording target of the screen engine, a
// recording manager whose tab coordinators are stand-ins (kept in `coordinators`), the
// recording bookmarks of the scratch domain, and every alert recorded.
struct WebRecordingManagerRig : WebRecordingFixture {
  std::unique_ptr<RecordingManager> manager;
  std::unique_ptr<WebRecordingBookmarkStore> bookmarks;
  QList<std::shared_ptr<FakeWebRecordingTabCoordinator>> coordinators;
  RecordingAlertPresenter alerts;

  WebRecordingManagerRig() {
    settings->setRecordingEngine(QStringLiteral("sc"));
    settings->setRecordingTarget(QStringLiteral("webRecording"));
    RecordingManagerEnvironment env;
    env.settings = settings.get();
    env.makeWebRecordingTabCoordinator = [this] {
      coordinators << std::make_shared<FakeWebRecordingTabCoordinator>();
      return coordinators.last();
    };
    manager = std::make_unique<RecordingManager>(center, env);
    bookmarks = std::make_unique<WebRecordingBookmarkStore>(*defaults);
  }

  QUrl url(const char* path) const { return server.url(QString::fromLatin1(path)); }

  // Recording windows (tabbed and standalone) made from here on use the rig's parts; the caller
  // puts the shared ones back when done.
  void makeRecordingWindowsHere() {
    WebRecordingWindowController::environmentFactory() = [this] {
      WebRecordingWindowEnvironment environment;
      environment.settings = settings.get();
      environment.recordingManager = manager.get();
      environment.center = &center;
      environment.scheduler = &scheduler;
      environment.bookmarks = bookmarks.get();
      environment.defaults = defaults.get();
      return environment;
    };
  }
};
