#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QObject>
#include <QStringList>
#include <memory>

// A settings object over a scratch defaults domain, recording every key written.
struct MagnifierSettingsRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  QStringList writtenKeys;
  std::unique_ptr<AppSettings> settings;

  MagnifierSettingsRig() {
    QObject::connect(defaults.get(), &UserDefaults::valueChanged, [this](const QString& key) { writtenKeys.append(key); });
  }
  AppSettings& create() {
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    scheduler.runPending();
    writtenKeys.clear();
    return *settings;
  }
  QVariant stored(const QString& key) const { return defaults->hasStoredValue(key) ? defaults->object(key) : QVariant(); }
};
