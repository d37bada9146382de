#pragma once

// The Focus Display picker as the application opens it, on a Wayland desktop whose pixels only
// the desktop's portal gives: scratch settings, the real panel and thumbnail loader.
#include "capture_targets/display_picker_thumbnail_loader.h"
#include "capture_targets/display_recording_picker_controller.h"
#include "capture_targets/views/display_recording_picker_panel.h"
#include "capture_targets/views/display_recording_picker_view.h"
#include "capture_targets/views/picker_panel_window.h"
#include "platform/capture/randr_monitors.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/wayland_session.h"
#include "settings/store/app_settings.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

struct WaylandFocusDisplayPicker {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  TestScheduler scheduler;
  NotificationCenter center;
  std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
  DisplayRecordingPickerPanelController* panel = nullptr;
  std::unique_ptr<DisplayRecordingPickerController> controller;

  WaylandFocusDisplayPicker() {
    DisplayRecordingPickerController::Environment e = DisplayRecordingPickerController::Environment::standard();
    e.makePresenter = [this] {
      auto made = std::make_unique<DisplayRecordingPickerPanelController>(defaults.get());
      panel = made.get();
      return made;
    };
    e.makeModel = [this] { return std::make_unique<DisplayRecordingPickerModel>(*settings); };
    e.isWindowPickerActive = [] { return false; };
    e.autoStartRecordingAfterDisplaySelection = [] { return false; };
    controller = std::make_unique<DisplayRecordingPickerController>(e);
  }
  ~WaylandFocusDisplayPicker() { controller->cancelSelection(); }

  // The panel opens where the user last left it.
  void placePanel(const QRect& frame) {
    PickerPanelFrame::save(*defaults, DisplayRecordingPickerPanelController::kFrameKey, QRectF(frame));
  }
  void open() { controller->present(DisplayRecordingPickerIntent::screenshotStart, [](std::optional<DisplayPickerResult>) {}); }
  DisplayRecordingPickerView* view() const { return panel ? panel->view() : nullptr; }
  DisplayPickerThumbnailLoader* loader() const { return view() ? &view()->thumbnailLoader() : nullptr; }
  // Every display's thumbnail is in, or has failed for good.
  bool waitUntilSettled(const QList<quint32>& displays, int timeoutMs = 30000) {
    return QTest::qWaitFor([&] {
      if (!loader() || !controller->isPanelShown()) return false;
      return std::all_of(displays.begin(), displays.end(), [&](quint32 id) {
        return loader()->thumbnail(id).has_value() || loader()->failedDisplayIDs().contains(id);
      });
    }, timeoutMs);
  }
};

// What the session's compositor calls its virtual monitors (its display configuration's
// "display-name").
inline const QString kDesktopsName = QStringLiteral("MetaVendor");

// XWayland's monitors, left to right, and the compositor's name for each: Meta-0 at the origin.
struct PickerTestDisplay {
  quint32 id = 0;
  QRect geometry;
  QString connector;
};

inline QList<PickerTestDisplay> pickerTestDisplays() {
  QList<PickerTestDisplay> result;
  for (const RandrMonitor& monitor : RandrMonitors::current())
    result.append({monitor.displayID, monitor.geometry,
                   monitor.geometry.x() == 0 ? QStringLiteral("Meta-0") : QStringLiteral("Meta-1")});
  std::sort(result.begin(), result.end(),
            [](const PickerTestDisplay& a, const PickerTestDisplay& b) { return a.geometry.x() < b.geometry.x(); });
  return result;
}

// Both test displays carry the desktop's one name: the user reads them numbered left to right.
inline QString shownDesktopsName(const QList<PickerTestDisplay>& displays, const PickerTestDisplay& display) {
  int place = 1;
  for (const PickerTestDisplay& other : displays) place += other.geometry.x() < display.geometry.x() ? 1 : 0;
  return kDesktopsName + QStringLiteral(" (%1)").arg(place);
}

inline QList<quint32> idsOf(const QList<PickerTestDisplay>& displays) {
  QList<quint32> ids;
  for (const PickerTestDisplay& display : displays) ids << display.id;
  return ids;
}

// Every file in the Pictures folder (where GNOME's screenshot service writes) with a digest.
using WaylandSession::picturesFolderNow;

// `rect` of the desktop as a thumbnail of `display` shows it, less its smoothed edges.
inline QRect inThumbnail(const QRect& rect, const PickerTestDisplay& display, const QImage& thumbnail) {
  const double s = double(thumbnail.width()) / display.geometry.width();
  const QRect local = rect.intersected(display.geometry).translated(-display.geometry.topLeft());
  if (local.isEmpty()) return {};
  return QRect(QPoint(int(local.left() * s), int(local.top() * s)), QPoint(int(local.right() * s), int(local.bottom() * s)))
      .adjusted(2, 2, -2, -2);
}

// Opens `picker` over the window of `colour` at `where` and checks each display's thumbnail:
// the window where it is, and under the picker's own place too (the picker is never in its own
// display's picture), on exactly one display.
inline void openAndSeeTheWindowInTheThumbnails(WaylandFocusDisplayPicker& picker, const QRect& where,
                                               const QList<PickerTestDisplay>& displays, const QColor& colour) {
  picker.placePanel(QRect(where.center() - QPoint(340, 280), QSize(680, 560)));
  picker.open();
  QVERIFY(picker.waitUntilSettled(idsOf(displays)));
  DisplayRecordingPickerPanel* panel = picker.panel->panel();
  QVERIFY(QTest::qWaitForWindowExposed(panel));
  int underPanelSeen = 0;
  for (const PickerTestDisplay& display : displays) {
    const std::optional<QImage> thumbnail = picker.loader()->thumbnail(display.id);
    QVERIFY2(thumbnail, qPrintable(display.connector));
    QCOMPARE(thumbnail->size(), QSize(192, 108));
    // The still is most often in before the picker shows; a loaded desktop's answer can come after
    // it has shown all the same, and then the picker's place is greyed. Either way none of the
    // picker's own pixels are there.
    QImage seen = *thumbnail;
    const QRect underPanel = inThumbnail(panel->frameGeometry() & where, display, seen);
    const bool greyed = !underPanel.isEmpty() && WaylandSession::isSolid(seen, underPanel, QColor(128, 128, 128), 6);
    if (greyed) QPainter(&seen).fillRect(underPanel.adjusted(-4, -4, 4, 4), colour);
    const QRect shown = inThumbnail(where, display, seen);
    if (!shown.isEmpty()) QVERIFY2(WaylandSession::isSolid(seen, shown, colour, 6), qPrintable(display.connector));
    if (underPanel.isEmpty()) continue;
    QVERIFY2(greyed || WaylandSession::isSolid(seen, underPanel, colour, 6), qPrintable(display.connector));
    ++underPanelSeen;
  }
  QCOMPARE(underPanelSeen, 1);
}
