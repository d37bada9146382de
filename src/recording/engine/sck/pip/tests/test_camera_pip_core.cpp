#include "platform/testing/test_registry.h"
#include "recording/engine/sck/pip/camera_pip_core.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QtTest>

class CameraPiPCoreTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UserDefaults> m_defaults;
  std::unique_ptr<NotificationCenter> m_center;
  std::unique_ptr<TestScheduler> m_scheduler;
  std::unique_ptr<AppSettings> m_settings;

 private slots:
  void init() {
    m_defaults = UserDefaults::makeScratch();
    m_center = std::make_unique<NotificationCenter>();
    m_scheduler = std::make_unique<TestScheduler>();
    m_settings = std::make_unique<AppSettings>(*m_defaults, *m_center, *m_scheduler);
  }
  void cleanup() {
    m_settings.reset();
    m_scheduler.reset();
    m_center.reset();
    m_defaults.reset();
  }

  void layoutFollowsTheSizePreset_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QRectF>("rectYUp");
    QTest::addColumn<double>("radius");
    QTest::newRow("medium") << "medium" << QRectF(1520, 45, 320, 180) << 13.5;
    QTest::newRow("extra small") << "extra small" << QRectF(1672, 49.5, 160, 90) << 6.75;
    QTest::newRow("extra large") << "extra large" << QRectF(1216, 36, 640, 360) << 27.0;
    QTest::newRow("unknown name") << "huge" << QRectF(1520, 45, 320, 180) << 13.5;
  }
  void layoutFollowsTheSizePreset() {
    QFETCH(QString, preset);
    QFETCH(QRectF, rectYUp);
    QFETCH(double, radius);
    m_settings->setCameraSizePreset(preset);
    m_settings->setCameraPiPNormalizedX(0.95);
    m_settings->setCameraPiPNormalizedY(0.05);
    const CameraPiPCore::Snapshot layout = CameraPiPCore::currentLayout(*m_settings);
    const QRectF placed = CameraPiPCore::placement(QRectF(0, 0, 1920, 1080), QSizeF(layout.pipWidth, layout.pipHeight),
                                                   layout.normalizedX, layout.normalizedY);
    QCOMPARE(placed, rectYUp);
    QCOMPARE(CameraPiPCore::cornerRadius(layout.pipWidth, layout.pipHeight), radius);
    // In rows (origin top left) the same rectangle sits at the frame's bottom.
    QCOMPARE(CameraPiPCore::toRows(placed, 1080).bottom(), 1080 - rectYUp.y());
  }

  void badSizesGetTheDefaultRadius() {
    LogCapture log;
    QCOMPARE(CameraPiPCore::cornerRadius(0, 180), 12.0);
    QVERIFY(log.hasLine("⚠️ AppSettings: Invalid PiP dimensions for corner radius, using default"));
    QCOMPARE(CameraPiPCore::cornerRadius(40, 40), 4.0);
  }

  void storesTheBubblePositionNormalised_data() {
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    const QRectF visible(100, 50, 1000, 600);
    QTest::newRow("flush right") << QRectF(800, 50, 300, 200) << 1.0 << 0.0;
    QTest::newRow("left of the frame") << QRectF(20, 250, 300, 200) << 0.0 << 0.5;
    QTest::newRow("wider than the frame") << QRectF(0, 450, 1200, 200) << 0.3 << 1.0;
    QTest::newRow("beyond the top") << QRectF(450, 900, 300, 200) << 0.5 << 1.0;
  }
  void storesTheBubblePositionNormalised() {
    QFETCH(QRectF, window);
    QFETCH(double, x);
    QFETCH(double, y);
    m_settings->setCameraPiPNormalizedX(0.3);
    m_settings->setCameraPiPNormalizedY(0.7);
    QStringList posted;
    m_center->addObserver({}, [&](const Notification& n) { posted << n.name; });
    CameraPiPCore::storeNormalizedPosition(window, QRectF(100, 50, 1000, 600), *m_settings);
    QCOMPARE(m_settings->cameraPiPNormalizedX(), x);
    QCOMPARE(m_settings->cameraPiPNormalizedY(), y);
    QVERIFY2(posted.isEmpty(), qPrintable(posted.join(',')));
  }
};

QUILLORA_TEST_MAIN(CameraPiPCoreTest)
#include "test_camera_pip_core.moc"
