#include "platform/testing/test_registry.h"
#include "camera_windows/camera_core_window_role.h"
#include "platform/foundation/user_defaults.h"

#include <QtTest>

class CameraCoreWindowFramesTest : public QObject {
  Q_OBJECT

 private slots:
  void storedFramesAreCheckedBeforeUse_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("used");
    QTest::newRow("exactly the minimum, on screen") << QStringLiteral("{{100, 100}, {480, 400}}") << true;
    QTest::newRow("479 wide") << QStringLiteral("{{100, 100}, {479, 520}}") << false;
    QTest::newRow("399 high") << QStringLiteral("{{100, 100}, {640, 399}}") << false;
    QTest::newRow("on a head that is gone") << QStringLiteral("{{3000, 100}, {640, 520}}") << false;
    QTest::newRow("overlapping by only 80") << QStringLiteral("{{-560, 100}, {640, 520}}") << false;
    QTest::newRow("overlapping by 81") << QStringLiteral("{{-559, 100}, {640, 520}}") << true;
    QTest::newRow("unreadable") << QStringLiteral("wide and tall") << false;
  }
  void storedFramesAreCheckedBeforeUse() {
    QFETCH(QString, stored);
    QFETCH(bool, used);
    auto defaults = UserDefaults::makeScratch();
    const QList<QRectF> screens{QRectF(0, 0, 1920, 1080)};
    QCOMPARE(CameraCoreWindowFrames::storedCameraWindowFrame(CameraCoreWindowRole::primary, *defaults, screens),
             std::nullopt);  // nothing stored yet
    defaults->set(QStringLiteral("CameraCoreCaptureWindowFrame"), stored);
    const auto frame = CameraCoreWindowFrames::storedCameraWindowFrame(CameraCoreWindowRole::primary, *defaults, screens);
    QCOMPARE(frame.has_value(), used);
    // Each role keeps its own key.
    QVERIFY(!CameraCoreWindowFrames::storedCameraWindowFrame(CameraCoreWindowRole::secondary, *defaults, screens));
  }

  void savedFramesReadBack() {
    auto defaults = UserDefaults::makeScratch();
    CameraCoreWindowFrames::saveCameraWindowFrame(CameraCoreWindowRole::secondary, QRect(40, 60, 700, 500), *defaults);
    QCOMPARE(defaults->stringValue(QStringLiteral("CameraCoreSecondaryCaptureWindowFrame")),
             QStringLiteral("{{40, 60}, {700, 500}}"));
    QCOMPARE(CameraCoreWindowFrames::storedCameraWindowFrame(CameraCoreWindowRole::secondary, *defaults,
                                                             {QRectF(0, 0, 1280, 800)}),
             std::optional<QRect>(QRect(40, 60, 700, 500)));
  }

  void minimumSizeFollowsTheSidePanel() {
    using namespace CameraCoreWindowFrames;
    QCOMPARE(cameraWindowMinimumSize(true, false), QSize(720, 400));
    QCOMPARE(cameraWindowMinimumSize(false, false), QSize(480, 400));
    QCOMPARE(cameraWindowMinimumSize(true, true), QSize(480, 400));  // a Camera 2 window has no panel
    QCOMPARE(grownToMinimum(QRect(30, 40, 500, 450), QSize(720, 400)), std::optional<QRect>(QRect(30, 40, 720, 450)));
    QCOMPARE(grownToMinimum(QRect(30, 40, 800, 450), QSize(720, 400)), std::nullopt);
    QCOMPARE(CameraCoreWindowRoles::accessibilityWindowLabel(CameraCoreWindowRole::secondary),
             QStringLiteral("CameraCore Camera 2 window"));
  }
};

QUILLORA_TEST_MAIN(CameraCoreWindowFramesTest)
#include "test_camera_core_window_frames.moc"
