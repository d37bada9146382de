#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <memory>

// Settings over a scratch domain with web-recording networking on, a loopback server and a
// temporary HOME.
struct WebRecordingFixture {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  LoopbackHttpServer server;

  WebRecordingFixture() {
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    settings->setWebRecordingNetworkEnabled(true);
  }

  static QString page(const QString& title, const QString& body) {
    return QStringLiteral("<!doctype html><html><head><title>%1</title></head><body style=\"margin:0\">%2</body></html>")
        .arg(title, body);
  }
};
