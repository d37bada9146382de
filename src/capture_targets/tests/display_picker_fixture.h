#pragma once

#include "capture_targets/display_recording_picker_model.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QMutex>
#include <QTest>
#include <memory>

// A scripted display catalogue and screen list for display picker tests: loads answer from
// `displays` (or fail with `error`) on a worker, as the real read does.
struct DisplayPickerFixture {
  TestScheduler scheduler;
  NotificationCenter center;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  struct Script {
    QMutex lock;
    QList<ShareableDisplay> displays;
    QString error;  // non-empty: the read fails
    QSet<quint32> builtIn;
    int reads = 0;
  };
  std::shared_ptr<Script> script = std::make_shared<Script>();
  QList<ScreenDescription> screens;
  QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(10, 15, 30), Qt::UTC);

  static ShareableDisplay display(quint32 id, const QRect& frame) {
    ShareableDisplay d;
    d.displayID = id;
    d.frame = frame;
    return d;
  }
  static ScreenDescription screen(quint32 id, const QRectF& frame, const QString& name) {
    ScreenDescription s;
    s.displayID = id;
    s.frame = frame;
    s.name = name;
    return s;
  }
  void setDisplays(const QList<ShareableDisplay>& displays, const QString& error = QString()) {
    QMutexLocker l(&script->lock);
    script->displays = displays;
    script->error = error;
  }
  int reads() {
    QMutexLocker l(&script->lock);
    return script->reads;
  }
  // Two 1920 × 1080 monitors side by side, "Office Monitor" and "Side".
  void twoMonitors() {
    setDisplays({display(2, QRect(1920, 0, 1920, 1080)), display(1, QRect(0, 0, 1920, 1080))});
    screens = {screen(1, QRectF(0, 0, 1920, 1080), QStringLiteral("Office Monitor")),
               screen(2, QRectF(1920, 0, 1920, 1080), QStringLiteral("Side"))};
  }
  DisplayRecordingPickerModel::Environment environment() {
    DisplayRecordingPickerModel::Environment e;
    const std::shared_ptr<Script> s = script;
    e.readCatalog = [s] {
      QMutexLocker l(&s->lock);
      ++s->reads;
      DisplayCatalogRead read;
      if (s->error.isEmpty()) read.displays = s->displays;
      read.error = s->error;
      read.builtInDisplayIDs = s->builtIn;
      return read;
    };
    e.screens = [this] { return screens; };
    e.now = [this] { return now; };
    e.scheduler = &scheduler;
    return e;
  }
  std::unique_ptr<DisplayRecordingPickerModel> makeModel() {
    return std::make_unique<DisplayRecordingPickerModel>(*settings, environment());
  }
  // Waits for the load in flight (started at creation or by loadDisplays) to apply.
  static bool waitForLoad(DisplayRecordingPickerModel& model) {
    return QTest::qWaitFor([&] { return !model.isLoadingDisplays() && (!model.displays().isEmpty() || model.loadError()); }, 5000);
  }
};
