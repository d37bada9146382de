#include "platform/testing/test_registry.h"
#include "camera_windows/camera_core_icon_manager.h"
#include "platform/desktop/recording_status_item.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"

#include <QtTest>

namespace {

// A status item, a symbol, and the recording flags the manager reads, all in the test's hands.
struct IconRig {
  RecordingStatusItem item;
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  bool recording = false;
  bool paused = false;
  QString engine = QStringLiteral("cameracore");
  bool hasSymbol = true;

  std::unique_ptr<CameraCoreIconManager> make() {
    CameraCoreIconManager::Services services;
    services.statusItem = [this] { return &item; };
    services.cameraSymbol = [this] {
      if (!hasSymbol) return QImage();
      QImage symbol(18, 18, QImage::Format_ARGB32_Premultiplied);
      symbol.fill(Qt::transparent);
      for (int y = 6; y < 14; ++y)
        for (int x = 2; x < 12; ++x) symbol.setPixelColor(x, y, QColor(0, 0, 0));
      return symbol;
    };
    services.isRecording = [this] { return recording; };
    services.isPaused = [this] { return paused; };
    services.recordingEngine = [this] { return engine; };
    services.center = &center;
    services.scheduler = &scheduler;
    services.defaults = defaults.get();
    return std::make_unique<CameraCoreIconManager>(services);
  }
};

}  // namespace

class CameraCoreIconManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void badgeGeometryOfAnEighteenPointSymbol() {
    const auto geometry = CameraCoreIconManager::badgeGeometry(QSizeF(18, 18));
    QVERIFY(qAbs(geometry.dot.width() - 5.04) < 1e-9);
    QVERIFY(qAbs(geometry.dot.x() - 13.96) < 1e-9);
    QCOMPARE(geometry.dot.y(), -1.0);  // one point above the top edge
    QVERIFY(qAbs(geometry.leftBar.width() - 3.96) < 1e-9);
    QVERIFY(qAbs(geometry.leftBar.x() - 8.92) < 1e-9);
    QVERIFY(qAbs(geometry.rightBar.x() - geometry.leftBar.right() - 2.16) < 1e-9);
    QVERIFY(qAbs(geometry.rightBar.right() - geometry.dot.right()) < 1e-9);
  }

  void recordingPausedAndBackToNormal() {
    IconRig rig;
    auto manager = rig.make();
    LogCapture log;
    rig.recording = true;
    manager->updateRecordingBadge();
    QCOMPARE(rig.item.toolTip(), CameraCoreIconManager::recordingToolTip);
    QCOMPARE(rig.item.accessibleDescription(), QStringLiteral("Quillora — recording in progress"));
    QVERIFY(log.hasLine(QStringLiteral("🔴 CameraCoreIconManager: Recording badge applied")));
    const QColor dot = rig.item.image().pixelColor(16, 1);
    QVERIFY2(dot.red() > 200 && dot.green() < 120, qPrintable(dot.name()));
    QCOMPARE(rig.item.image().pixelColor(5, 8), QColor(Qt::white));  // the symbol turned white
    QVERIFY(manager->hasBadgeRefreshTimer());

    // The pause notification redraws at once: orange bars.
    rig.paused = true;
    rig.center.post(QStringLiteral("CameraCoreRecordingPausedChanged"), true);
    QCOMPARE(rig.item.toolTip(), CameraCoreIconManager::pausedToolTip);
    QVERIFY(log.hasLine(QStringLiteral("🟠 CameraCoreIconManager: Paused badge applied")));
    const QColor bar = rig.item.image().pixelColor(10, 2);
    QVERIFY2(bar.red() > 200 && bar.green() > 100 && bar.blue() < 80, qPrintable(bar.name()));

    // The recording ends: the tick stops the timer; the manager's own call restores the icon.
    rig.recording = false;
    rig.center.post(QStringLiteral("RecordingStateChanged"), false);
    QVERIFY(!manager->hasBadgeRefreshTimer());
    manager->updateRecordingBadge();
    QCOMPARE(rig.item.toolTip(), CameraCoreIconManager::normalToolTip);
    QCOMPARE(rig.item.accessibleDescription(), CameraCoreIconManager::normalDescription);
    QVERIFY(log.hasLine(QStringLiteral("🔵 CameraCoreIconManager: Normal icon restored")));
    // No stored colour: tinted with the near-white default, not left black.
    QCOMPARE(rig.item.image().pixelColor(5, 8).red(), 255);
  }

  void timerAndOtherEngines() {
    IconRig rig;
    auto manager = rig.make();
    rig.recording = true;
    rig.center.post(QStringLiteral("RecordingStateChanged"), true);
    QVERIFY(manager->hasBadgeRefreshTimer());
    QCOMPARE(rig.item.imageChanges, 0);  // drawn on the first tick only
    rig.scheduler.advance(2000);
    QCOMPARE(rig.item.toolTip(), CameraCoreIconManager::recordingToolTip);
    // Another engine records: the plain camera icon, no badge.
    rig.engine = QStringLiteral("sc");
    manager->updateRecordingBadge();
    QCOMPARE(rig.item.toolTip(), CameraCoreIconManager::normalToolTip);
    // A screen recording's own badge is not wiped by a camera tick: the timer just stops.
    rig.center.post(QStringLiteral("RecordingStateChanged"), true);
    rig.item.setToolTip(QStringLiteral("the screen badge"));
    rig.scheduler.advance(2000);
    QCOMPARE(rig.item.toolTip(), QStringLiteral("the screen badge"));
    QVERIFY(!manager->hasBadgeRefreshTimer());
    // No symbol: nothing drawn and the timer stops.
    rig.engine = QStringLiteral("cameracore");
    rig.hasSymbol = false;
    const int changes = rig.item.imageChanges;
    manager->updateRecordingBadge();
    QCOMPARE(rig.item.imageChanges, changes);
    QVERIFY(!manager->hasBadgeRefreshTimer());
  }

  void storedIconColour() {
    IconRig rig;
    rig.defaults->set(QStringLiteral("QuilloraIconColor"), QStringLiteral("#0000FFFF"));
    auto manager = rig.make();
    QCOMPARE(manager->selectedIconColor(), std::optional<QColor>(QColor(0, 0, 255)));
    manager->restoreNormalIcon();
    QCOMPARE(rig.item.image().pixelColor(5, 8), QColor(0, 0, 255));

    IconRig broken;
    broken.defaults->set(QStringLiteral("QuilloraIconColor"), QStringLiteral("navy-ish"));
    LogCapture log;
    auto unreadable = broken.make();
    QCOMPARE(unreadable->selectedIconColor(), std::nullopt);
    QVERIFY(log.contains(QStringLiteral("❌ CameraCoreIconManager: Failed to load icon color")));
  }
};

QUILLORA_TEST_MAIN(CameraCoreIconManagerTest)
#include "test_camera_core_icon_manager.moc"
