#include "platform/testing/test_registry.h"
#include "camera_windows/pip/camera_overlay_capture_service.h"
#include "camera_windows/pip/camera_pip_power_button.h"
#include "platform/media/synthetic_camera.h"
#include "platform/testing/log_capture.h"
#include "ui/theme/theme_context.h"
#include "colour_vision/colour_vision_mapping.h"
#include "settings/store/system_colors.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

}  // namespace

class CameraOverlayCaptureServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void startsOnTheChosenCameraAndStopReleasesIt() {
    auto a = SyntheticCamera::make({.uniqueID = QStringLiteral("synthetic:A"), .name = QStringLiteral("A"),
                                     .formats = {*SyntheticCamera::parseFormat(QStringLiteral("1280x720@1-60"))}});
    auto b = SyntheticCamera::make({.uniqueID = QStringLiteral("synthetic:B"), .name = QStringLiteral("B"),
                                     .formats = {*SyntheticCamera::parseFormat(QStringLiteral("640x480@30"))}});
    CameraOverlayCaptureService service([a, b] { return std::vector<std::shared_ptr<CameraDevice>>{a, b}; });
    LogCapture log;
    bool configured = false;
    std::optional<PlatformError> error;
    service.configure(CameraCoreResolution::p720, 30, QStringLiteral("synthetic:unknown"),
                      [&](std::optional<PlatformError> e) {
                        configured = true;
                        error = e;
                      });
    QTRY_VERIFY(configured);
    // A chosen camera that is not connected is waited for, never replaced by another one.
    QVERIFY(error);
    QCOMPARE(error->localizedDescription, QStringLiteral("The chosen camera is not connected."));
    QVERIFY(!service.videoInput());
    configured = false;
    service.configure(CameraCoreResolution::p720, 30, std::nullopt, [&](std::optional<PlatformError> e) {
      configured = true;
      error = e;
    });
    QTRY_VERIFY(configured);
    QVERIFY(!error);
    QCOMPARE(service.videoInput(), a);  // none chosen: the first camera
    QCOMPARE(a->activeMinFrameDuration(), MediaTime(1, 30));

    bool started = false;
    service.start([&] { started = true; });
    QTRY_VERIFY(started);
    QVERIFY(service.isRunning());
    QVERIFY(log.hasLine("📹 CameraOverlayCaptureService: startRunning() end (session.isRunning=true)"));
    QCOMPARE(a->consumerCount(), 1);
    QSignalSpy frames(&service, &CameraOverlayCaptureService::frameAvailable);
    QTRY_VERIFY(!frames.isEmpty());
    QCOMPARE(service.latestFrame()->width(), 1280);

    // Started again: nothing logged, still running.
    log.clear();
    started = false;
    service.start([&] { started = true; });
    QTRY_VERIFY(started);
    QVERIFY(!log.contains("startRunning"));

    bool stopped = false;
    service.stop([&] { stopped = true; });
    QTRY_VERIFY(stopped);
    QVERIFY(!service.isRunning());
    QCOMPARE(a->consumerCount(), 0);
    QVERIFY(!a->isStreaming());
    QVERIFY(log.containsInOrder({"📹 CameraOverlayCaptureService: stop() begin (session.isRunning=true)",
                                 "📹 CameraOverlayCaptureService: stop() end (session.isRunning=false)"}));
  }

  void noCameraFailsTheConfiguration() {
    CameraOverlayCaptureService service([] { return std::vector<std::shared_ptr<CameraDevice>>{}; });
    bool configured = false;
    std::optional<PlatformError> error;
    service.configure(CameraCoreResolution::p1080, 30, std::nullopt, [&](std::optional<PlatformError> e) {
      configured = true;
      error = e;
    });
    QTRY_VERIFY(configured);
    QVERIFY(error.has_value());
    bool started = false;
    service.start([&] { started = true; });
    QTRY_VERIFY(started);
    QVERIFY(!service.isRunning());
  }

  void powerButtonShowsItsState_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("essential");
    QTest::addColumn<bool>("colourblind");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("on") << true << false << false << QColor::fromRgbF(0.2f, 1.0f, 0.38f);
    QTest::newRow("off") << false << false << false << QColor::fromRgbF(1.0f, 0.15f, 0.22f);
  }
  void powerButtonShowsItsState() {
    QFETCH(bool, on);
    QFETCH(bool, essential);
    QFETCH(bool, colourblind);
    QFETCH(QColor, colour);
    ThemeContext theme = ThemeContext::make(QuilloraUITheme::modern, ColorScheme::light);
    if (essential) theme.d.effects.settingsIconMode = QuilloraSettingsIconMode::essential;
    ColorVisionSettings vision;
    vision.redGreenColorblindModeEnabled = colourblind;
    QCOMPARE(CameraPiPPowerButton::stateColor(on, theme, vision), colour);

    CameraPiPPowerButton button;
    int toggles = 0;
    connect(&button, &QAbstractButton::clicked, [&] { ++toggles; });
    button.setOn(on);
    QCOMPARE(button.toolTip(), on ? QStringLiteral("Turn camera off") : QStringLiteral("Turn camera on"));
    QCOMPARE(button.accessibleName(), on ? QStringLiteral("Camera on") : QStringLiteral("Camera off"));
    // Only the circle takes clicks: a corner of the square does not.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(toggles, 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(23, 23));
    QCOMPARE(toggles, 1);
    QCOMPARE(button.isOn(), on);  // the caller decides
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image);
    // The symbol is drawn in the state colour at the centre's bar.
    const QColor centre = image.pixelColor(23, 16);
    QVERIFY2(std::abs(centre.hue() - colour.hue()) < 12, qPrintable(centre.name()));
  }

  void essentialThemeUsesTheLabelColours() {
    ThemeContext theme = ThemeContext::make(QuilloraUITheme::modern, ColorScheme::light);
    theme.d.effects.settingsIconMode = QuilloraSettingsIconMode::essential;
    ColorVisionSettings vision;
    vision.redGreenColorblindModeEnabled = true;  // the theme wins
    QVERIFY(CameraPiPPowerButton::stateColor(true, theme, vision) != CameraPiPPowerButton::stateColor(false, theme, vision));
    QVERIFY(CameraPiPPowerButton::stateColor(false, theme, vision) != QColor::fromRgbF(1.0f, 0.15f, 0.22f));
    ThemeContext plain = ThemeContext::make(QuilloraUITheme::modern, ColorScheme::light);
    QCOMPARE(CameraPiPPowerButton::stateColor(true, plain, vision), colorblindAdjustedColor(SystemColors::cyan(), vision));
  }
};

QUILLORA_TEST_MAIN(CameraOverlayCaptureServiceTest)
#include "test_camera_overlay_capture_service.moc"
