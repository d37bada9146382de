#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QObject>
#include <QStringList>
#include <memory>

// A settings object over a scratch domain; every notification and every key write recorded.
struct StoreTestRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  QStringList posted;
  QStringList writtenKeys;

  StoreTestRig() {
    QObject::connect(defaults.get(), &UserDefaults::valueChanged,
                     [this](const QString& key) { writtenKeys.append(key); });
    center.addObserver({}, [this](const Notification& n) { posted.append(n.name); });
  }
  std::unique_ptr<AppSettings> create() {
    auto settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    clear();
    return settings;
  }
  void clear() {
    posted.clear();
    writtenKeys.clear();
  }
  QVariant stored(const QString& key) const {
    return defaults->hasStoredValue(key) ? defaults->object(key) : QVariant();
  }
};
