#pragma once

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "recording/manager/recording_manager.h"
#include "settings/store/app_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

// Settings over a scratch domain and a recording manager, with the notifications posted and the
// keys written recorded in order.
struct ExclusionTestRig {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<RecordingManager> manager;
  QStringList posted;
  QStringList written;

  ExclusionTestRig() {
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    manager = std::make_unique<RecordingManager>(center);
    QObject::connect(defaults.get(), &UserDefaults::valueChanged, [this](const QString& key) { written << key; });
    center.addObserver({}, [this](const Notification& n) { posted << n.name; });
  }
  void clearLog() {
    posted.clear();
    written.clear();
  }
  QStringList stored(const QString& key) const { return defaults->stringArrayValue(key).value_or(QStringList{}); }
  int postedCount(const QString& name) const { return int(posted.count(name)); }
};

// Writes an application entry under $XDG_DATA_HOME/applications.
inline void writeExclusionTestEntry(const QString& id, const QByteArray& body) {
  const QString path = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write("[Desktop Entry]\n" + body);
}
