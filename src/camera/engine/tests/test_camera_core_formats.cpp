#include "platform/testing/test_registry.h"
#include "camera/engine/camera_core_format_selection.h"
#include "platform/media/synthetic_camera.h"

#include <QtTest>

namespace {

CameraFormat formatOf(int width, int height, std::vector<CameraFrameRateRange> ranges, uint32_t code = 0) {
  return CameraFormat{width, height, code, std::move(ranges)};
}

struct ConfiguredDevice {
  std::shared_ptr<CameraDevice> device;
  QStringList log;
};

ConfiguredDevice configure(std::vector<CameraFormat> formats, CameraCoreResolution resolution,
                           CameraCoreFrameRate rate) {
  ConfiguredDevice result;
  SyntheticCamera::Description description{QStringLiteral("synthetic:Cam"), QStringLiteral("Cam"), std::move(formats)};
  result.device = SyntheticCamera::make(description);
  const auto error = CameraCoreFormatSelection::configureDeviceFormat(
      *result.device, resolution, rate, [&](const QString& line) { result.log.append(line); });
  if (error) result.log.append(QStringLiteral("error: ") + error->localizedDescription);
  return result;
}

}  // namespace

Q_DECLARE_METATYPE(std::vector<CameraFormat>)

class CameraCoreFormatsTest : public QObject {
  Q_OBJECT

 private slots:
  void formatAndDurationForTheQuality_data() {
    QTest::addColumn<std::vector<CameraFormat>>("formats");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("frameRate");
    QTest::addColumn<int>("chosenIndex");  // -1: device untouched
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QStringList>("log");

    const auto range1to30 = CameraFrameRateRange::between(1, 30);
    QTest::newRow("1080p 1-30 asked at 60: fallback at 30, shortest duration")
        << std::vector<CameraFormat>{formatOf(1920, 1080, {range1to30})} << int(CameraCoreResolution::p1080)
        << int(CameraCoreFrameRate::fps60) << 0 << QStringLiteral("1/30")
        << QStringList{QStringLiteral("CameraCore: Using fallback format @ 30.0fps (requested 60.0fps)"),
                       QStringLiteral("🎬 CameraCore: Configured Cam @ 1080p 30.0fps")};
    QTest::newRow("no 1080p: 720p chosen, log still 1080p")
        << std::vector<CameraFormat>{formatOf(640, 480, {range1to30}), formatOf(1280, 720, {range1to30})}
        << int(CameraCoreResolution::p1080) << int(CameraCoreFrameRate::fps30) << 1 << QStringLiteral("1/30")
        << QStringList{QStringLiteral("🎬 CameraCore: Configured Cam @ 1080p 30.0fps")};
    QTest::newRow("neither size: device default")
        << std::vector<CameraFormat>{formatOf(640, 480, {range1to30})} << int(CameraCoreResolution::p1080)
        << int(CameraCoreFrameRate::fps30) << -1 << QString()
        << QStringList{QStringLiteral("⚠️ CameraCore: No matching format for 1080p; using device default.")};
    QTest::newRow("30 inside 15-60: 2000/60000")
        << std::vector<CameraFormat>{formatOf(1280, 720, {CameraFrameRateRange::between(15, 60)})}
        << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps30) << 0 << QStringLiteral("2000/60000")
        << QStringList{QStringLiteral("🎬 CameraCore: Configured Cam @ 720p 30.0fps")};
    QTest::newRow("fixed 30: its one duration")
        << std::vector<CameraFormat>{formatOf(1280, 720, {CameraFrameRateRange::fixed(MediaTime(1001, 30000))})}
        << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps30) << 0 << QStringLiteral("1001/30000")
        << QStringList{QStringLiteral("CameraCore: Using fallback format @ 29.97002997fps (requested 30.0fps)"),
                       QStringLiteral("🎬 CameraCore: Configured Cam @ 720p 29.97002997fps")};
    QTest::newRow("equal fallback scores: the first listed wins")
        << std::vector<CameraFormat>{formatOf(1280, 720, {range1to30}, 1), formatOf(1280, 720, {range1to30}, 2)}
        << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps60) << 0 << QStringLiteral("1/30")
        << QStringList{QStringLiteral("CameraCore: Using fallback format @ 30.0fps (requested 60.0fps)"),
                       QStringLiteral("🎬 CameraCore: Configured Cam @ 720p 30.0fps")};
    QTest::newRow("exact match beats a faster range listed first")
        << std::vector<CameraFormat>{formatOf(1280, 720, {CameraFrameRateRange::fixed(MediaTime(1, 15))}, 1),
                                     formatOf(1280, 720, {CameraFrameRateRange::fixed(MediaTime(1, 30))}, 2)}
        << int(CameraCoreResolution::p720) << int(CameraCoreFrameRate::fps30) << 1 << QStringLiteral("1/30")
        << QStringList{QStringLiteral("🎬 CameraCore: Configured Cam @ 720p 30.0fps")};
  }
  void formatAndDurationForTheQuality() {
    QFETCH(std::vector<CameraFormat>, formats);
    QFETCH(int, resolution);
    QFETCH(int, frameRate);
    QFETCH(int, chosenIndex);
    QFETCH(QString, duration);
    QFETCH(QStringList, log);
    const ConfiguredDevice configured =
        configure(formats, CameraCoreResolution(resolution), CameraCoreFrameRate(frameRate));
    QCOMPARE(configured.log, log);
    if (chosenIndex < 0) {
      QVERIFY(!configured.device->activeFormat());
      QVERIFY(!configured.device->activeMinFrameDuration().isValid());
      return;
    }
    QCOMPARE(configured.device->activeFormat(), std::optional<CameraFormat>(formats[size_t(chosenIndex)]));
    QCOMPARE(configured.device->activeMinFrameDuration().toString(), duration);
    QCOMPARE(configured.device->activeMaxFrameDuration().toString(), duration);
  }

  void clampingAndSkippedDurations() {
    const CameraFormat twoRanges = formatOf(1280, 720, {CameraFrameRateRange::between(5, 10),
                                                         CameraFrameRateRange::between(20, 25)});
    QCOMPARE(CameraCoreFormatSelection::clampedFrameRate(twoRanges, 22.0), 22.0);
    QCOMPARE(CameraCoreFormatSelection::clampedFrameRate(twoRanges, 30.0), 25.0);
    QCOMPARE(CameraCoreFormatSelection::clampedFrameRate(twoRanges, 15.0), 10.0);  // a tie: the earlier range
    QStringList log;
    auto sink = [&](const QString& line) { log.append(line); };
    QVERIFY(!CameraCoreFormatSelection::frameDuration(formatOf(1280, 720, {}), 30.0, sink).isValid());
    QCOMPARE(log, QStringList{QStringLiteral("⚠️ CameraCore: No frame rate ranges on format; skipping frame duration.")});
  }

  void aCameraThatCannotBeOpenedFailsTheConfiguration() {
    auto control = std::make_shared<SyntheticCamera::Control>();
    control->accessDenied = true;
    auto device = SyntheticCamera::make(
        {QStringLiteral("synthetic:Cam"), QStringLiteral("Cam"), {*SyntheticCamera::parseFormat(QStringLiteral("1280x720@30"))}},
        control);
    QStringList log;
    const auto error = CameraCoreFormatSelection::configureDeviceFormat(
        *device, CameraCoreResolution::p720, CameraCoreFrameRate::fps30, [&](const QString& line) { log.append(line); });
    QVERIFY(error);
    QCOMPARE(error->localizedDescription, QStringLiteral("Camera permission denied."));
    QVERIFY(log.isEmpty());
    QVERIFY(!device->activeFormat());
  }
};

QUILLORA_TEST_MAIN(CameraCoreFormatsTest)
#include "test_camera_core_formats.moc"
