#include "platform/testing/test_registry.h"
#include "camera/devices/camera_core_capture_status.h"
#include "camera/devices/camera_core_device_catalog.h"
#include "camera/devices/camera_core_slot_selection.h"
#include "camera/devices/camera_core_system_preferred_camera_observer.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/test_scheduler.h"
#include "settings/store/app_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using OptionalID = std::optional<QString>;

namespace {
std::shared_ptr<CameraDevice> syntheticCamera(const QString& name) {
  return SyntheticCamera::make({QStringLiteral("synthetic:") + name, name,
                                {*SyntheticCamera::parseFormat(QStringLiteral("1280x720@30"))}});
}
}  // namespace

class CameraCoreDevicesTest : public QObject {
  Q_OBJECT

 private slots:
  void storedChoicesResolveToConnectedDevices_data() {
    QTest::addColumn<OptionalID>("primary");
    QTest::addColumn<OptionalID>("secondary");
    QTest::addColumn<OptionalID>("microphone");
    QTest::addColumn<QStringList>("videos");
    QTest::addColumn<bool>("allowFallback");
    QTest::addColumn<OptionalID>("fallback");
    QTest::addColumn<OptionalID>("expectedPrimary");
    QTest::addColumn<OptionalID>("expectedSecondary");
    QTest::addColumn<OptionalID>("expectedMicrophone");
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), mic = QStringLiteral("mic");
    const QStringList both{a, b};
    QTest::newRow("connected choices") << OptionalID(b) << OptionalID(a) << OptionalID(mic) << both << true
                                       << OptionalID(a) << OptionalID(b) << OptionalID(a) << OptionalID(mic);
    QTest::newRow("no cameras") << OptionalID(a) << OptionalID() << OptionalID() << QStringList() << true
                                << OptionalID(a) << OptionalID() << OptionalID() << OptionalID();
    QTest::newRow("missing Camera 1: fallback") << OptionalID(QStringLiteral("gone")) << OptionalID() << OptionalID()
                                                << both << true << OptionalID(b) << OptionalID(b) << OptionalID()
                                                << OptionalID();
    QTest::newRow("missing Camera 1, no fallback allowed") << OptionalID(QStringLiteral("gone")) << OptionalID()
                                                           << OptionalID() << both << false << OptionalID(b)
                                                           << OptionalID() << OptionalID() << OptionalID();
    QTest::newRow("Camera 2 equal to Camera 1") << OptionalID(a) << OptionalID(a) << OptionalID() << both << true
                                                << OptionalID() << OptionalID(a) << OptionalID() << OptionalID();
    QTest::newRow("Camera 2 equal to the fallback") << OptionalID(QStringLiteral("gone")) << OptionalID(a)
                                                    << OptionalID() << both << true << OptionalID(a) << OptionalID(a)
                                                    << OptionalID() << OptionalID();
    QTest::newRow("Camera 2 without Camera 1") << OptionalID() << OptionalID(b) << OptionalID(QStringLiteral("gone"))
                                               << both << false << OptionalID() << OptionalID() << OptionalID(b)
                                               << OptionalID();
    QTest::newRow("ids are exact texts") << OptionalID(QStringLiteral("A")) << OptionalID() << OptionalID() << both
                                         << false << OptionalID() << OptionalID() << OptionalID() << OptionalID();
  }
  void storedChoicesResolveToConnectedDevices() {
    QFETCH(OptionalID, primary);
    QFETCH(OptionalID, secondary);
    QFETCH(OptionalID, microphone);
    QFETCH(QStringList, videos);
    QFETCH(bool, allowFallback);
    QFETCH(OptionalID, fallback);
    QFETCH(OptionalID, expectedPrimary);
    QFETCH(OptionalID, expectedSecondary);
    QFETCH(OptionalID, expectedMicrophone);
    const auto resolved = CameraCoreSlotSelection::resolve(primary, secondary, microphone, videos,
                                                           {QStringLiteral("mic")}, allowFallback, fallback);
    QCOMPARE(resolved, (CameraCoreResolvedDeviceSelection{expectedPrimary, expectedSecondary, expectedMicrophone}));
  }

  void availabilityTexts() {
    QCOMPARE(statusText(CameraCoreDeviceAvailability::available), std::nullopt);
    QCOMPARE(statusText(CameraCoreDeviceAvailability::inUse), std::optional<QString>(QStringLiteral("Camera is in use by another app.")));
    CameraCoreCaptureStatusSnapshot snapshot;
    snapshot.primaryAvailability = CameraCoreDeviceAvailability::noneFound;
    QCOMPARE(snapshot.primaryStatusText(), std::optional<QString>(QStringLiteral("No camera found.")));
  }

  void catalogueFollowsCamerasComingAndGoing() {
    QTemporaryDir folder;
    CameraDeviceRegistry registry({QStringLiteral("/nonexistent"), folder.path(), true});
    CameraCoreDeviceCatalog catalog(registry, nullptr);
    QVERIFY(catalog.videoDevices().isEmpty());
    QSignalSpy changed(&catalog, &CameraCoreDeviceCatalog::devicesChanged);
    QFile file(folder.filePath(QStringLiteral("Desk.camera")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1280x720@30\n");
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(catalog.videoDevices(),
                              (QList<CameraCoreDeviceInfo>{{QStringLiteral("synthetic:Desk"), QStringLiteral("Desk"),
                                                            CameraCoreMediaType::video}}),
                              1000);
    QVERIFY(QFile::remove(file.fileName()));
    QTRY_VERIFY_WITH_TIMEOUT(catalog.videoDeviceIDs().isEmpty(), 1000);
    QCOMPARE(changed.count(), 2);
    QVERIFY(catalog.audioDevices().isEmpty());
  }

  void preferredCameraObserverFollowsChoiceAndCameras() {
    auto defaults = UserDefaults::makeScratch();
    NotificationCenter center;
    TestScheduler scheduler;
    AppSettings settings(*defaults, center, scheduler);
    CameraDeviceRegistry registry({QStringLiteral("/nonexistent"), QString(), false});
    registry.plug(syntheticCamera(QStringLiteral("A")));
    registry.plug(syntheticCamera(QStringLiteral("B")));
    CameraCoreSystemPreferredCameraObserver observer(settings, registry);
    int fired = 0;
    observer.onChange = [&] { ++fired; };
    QCOMPARE(observer.preferredCameraID(), OptionalID(QStringLiteral("synthetic:A")));
    settings.setCameraCoreCameraID(QStringLiteral("synthetic:B"));
    QCOMPARE(fired, 1);
    QCOMPARE(observer.preferredCameraID(), OptionalID(QStringLiteral("synthetic:B")));
    registry.plug(syntheticCamera(QStringLiteral("C")));  // no change of the preferred camera
    QCOMPARE(fired, 1);
    registry.unplug(QStringLiteral("synthetic:B"));
    QCOMPARE(fired, 2);
    QCOMPARE(observer.preferredCameraID(), OptionalID(QStringLiteral("synthetic:A")));
  }
};

QUILLORA_TEST_MAIN(CameraCoreDevicesTest)
#include "test_camera_core_devices.moc"
