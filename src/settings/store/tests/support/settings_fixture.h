#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_activity.h"
#include "settings/store/app_settings.h"

#include <QStringList>
#include <memory>

// A settings object over a scratch defaults domain, with every notification recorded by name.
struct SettingsFixture {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  QStringList posted;
  QList<QVariantMap> userInfos;
  QStringList writtenKeys;  // every set or removal, in order

  SettingsFixture() {
    QObject::connect(defaults.get(), &UserDefaults::valueChanged, [this](const QString& key) { writtenKeys.append(key); });
    center.addObserver({}, [this](const Notification& n) {
      posted.append(n.name);
      userInfos.append(n.userInfo);
    });
  }

  std::unique_ptr<AppSettings> create() { return std::make_unique<AppSettings>(*defaults, center, scheduler); }
  void clearPosted() {
    writtenKeys.clear();
    posted.clear();
    userInfos.clear();
  }
  QVariant stored(const QString& key) const {
    return defaults->hasStoredValue(key) ? defaults->object(key) : QVariant();
  }
};

// A recording manager stand-in whose answer the test sets; installed while it lives.
class FakeRecordingActivity final : public RecordingActivity {
 public:
  FakeRecordingActivity() { RecordingActivity::install(this); }
  ~FakeRecordingActivity() override { RecordingActivity::install(nullptr); }
  bool isRecording() const override { return recording; }
  bool canChangeEngine() const override { return !recording; }
  bool recording = false;
};
