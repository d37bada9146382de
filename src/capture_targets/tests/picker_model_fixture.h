#pragma once

#include "capture_targets/window_manager_overlay_model.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"

#include <QHash>
#include <QMutex>
#include <functional>
#include <memory>

// A scripted window catalogue for picker tests: loads answer from `items`/`own` after
// `latencyMs` on the test clock; titles, window descriptions and background-only windows are
// scripted too. Every window that has a description is eligible.
struct PickerModelFixture {
  TestScheduler scheduler;
  NotificationCenter center;
  NotificationCenter workspace;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  QList<CapturableWindowItem> items;
  QList<CapturableWindowItem> own;
  QHash<quint32, QString> titles;
  QSet<quint32> gone;            // no window-list entry any more
  QSet<quint32> backgroundOnly;  // windows of background-only processes
  QSet<quint32> ineligible;      // listed, but the rules refuse them now
  int latencyMs = 0;
  int loads = 0;
  QList<WindowManagerOverlayModelEnvironment::LoadRequest> requests;
  // Thumbnail captures, in order; written on worker threads that may outlive the fixture.
  struct CaptureLog {
    QMutex lock;
    QList<quint32> ids;
  };
  std::shared_ptr<CaptureLog> captures = std::make_shared<CaptureLog>();
  QList<quint32> capturedSoFar() {
    QMutexLocker l(&captures->lock);
    return captures->ids;
  }
  void clearCaptured() {
    QMutexLocker l(&captures->lock);
    captures->ids.clear();
  }
  bool pickerOpen = true;

  static CapturableWindowItem item(quint32 id, const QString& app, const QString& title = {}, qint32 pid = 100) {
    CapturableWindowItem i;
    i.id = id;
    i.ownerPID = pid;
    i.ownerName = app;
    i.appDisplayName = app;
    i.title = title;
    i.windowDisplayTitle = title;
    i.listTitle = title.isEmpty() ? app : app + QStringLiteral(" — ") + title;
    i.quartzBounds = QRectF(0, 0, 400, 300);
    return i;
  }

  WindowManagerOverlayModelEnvironment environment() {
    WindowManagerOverlayModelEnvironment e;
    e.load = [this](const WindowManagerOverlayModelEnvironment::LoadRequest& request,
                    std::function<void(WindowManagerOverlayModelEnvironment::LoadResult)> done) {
      ++loads;
      requests << request;
      WindowManagerOverlayModelEnvironment::LoadResult result{items, {}, own};
      scheduler.after(latencyMs, [done, result] { done(result); });
    };
    e.onScreenTitles = [this](const QSet<quint32>& ids) {
      QHash<quint32, QString> out;
      for (quint32 id : ids)
        if (titles.contains(id)) out.insert(id, titles.value(id));
      return out;
    };
    e.pickerPanelWindowID = [] { return std::optional<quint32>(999); };
    e.isPickerOpen = [this] { return pickerOpen; };
    e.windowDescription = [this](quint32 id) -> std::optional<WindowListEntry> {
      if (gone.contains(id)) return std::nullopt;
      WindowListEntry entry;
      entry.windowNumber = id;
      return entry;
    };
    e.isEligible = [this](const WindowListEntry& entry, WindowSelectionEligibility::Context, bool) {
      return !ineligible.contains(*entry.windowNumber);
    };
    e.isBackgroundOnlyAppWindowID = [this](quint32 id) { return backgroundOnly.contains(id); };
    e.isOwnApplicationExcluded = [](bool) { return false; };
    e.isPickableOwnWindow = [](const WindowListEntry&) { return true; };
    e.capturer.still = [log = captures](quint32 id, int) -> std::optional<QImage> {
      {
        QMutexLocker l(&log->lock);
        log->ids << id;
      }
      QImage image(8, 8, QImage::Format_ARGB32);
      image.fill(Qt::blue);
      return image;
    };
    e.capturer.ownWindow = [](quint32) { return std::optional<QImage>(); };
    e.scheduler = &scheduler;
    e.center = &center;
    e.workspaceCenter = &workspace;
    e.defaults = defaults.get();
    return e;
  }

  std::unique_ptr<WindowManagerOverlayModel> model(const WindowManagerOverlaySession& session) {
    auto m = std::make_unique<WindowManagerOverlayModel>(session, environment());
    scheduler.advance(latencyMs);
    return m;
  }
};
