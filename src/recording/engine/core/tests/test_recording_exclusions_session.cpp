#include "platform/testing/test_registry.h"
#include "platform/testing/solid_colour_window.h"
#include "recording/engine/core/mobility_core_window_exclusion_helper.h"

#include "platform/capture/capture_exclusion_registry.h"
#include "platform/capture/capture_stream.h"
#include "platform/foundation/scheduler.h"
#include "platform/testing/colour_window_process.h"
#include "platform/testing/test_environment.h"
#include "settings/store/app_settings.h"
#include "platform/testing/test_build_paths.h"

#include <QMutex>
#include <QPainter>
#include <QRasterWindow>
#include <QtTest>

// What a display recording built from the user's settings leaves out, on the real screen.
class RecordingExclusionsSessionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void listedApplicationsAndOwnWindowsAreAbsentFromTheFrames() {
    const QColor beneath(240, 200, 0);
    const QString helperPath = testBuildPath(QUILLORA_COLOUR_WINDOW);
    ColourWindowProcess background(helperPath, beneath, QRect(100, 100, 900, 600), QStringLiteral("QuilloraBeneath"));
    QVERIFY(background.waitUntilShown());
    ColourWindowProcess listed(helperPath, QColor(200, 0, 200), QRect(200, 200, 200, 150),
                               QStringLiteral("QuilloraListedApp"));
    QVERIFY(listed.waitUntilShown());
    SolidColourWindow own(QColor(0, 0, 255));
    own.setGeometry(QRect(600, 300, 200, 150));
    own.show();
    QVERIFY(QTest::qWaitForWindowExposed(&own));
    CaptureExclusionRegistry::shared().registerWindow(quint32(own.winId()));
    QTest::qWait(400);

    AppSettings::shared().setExcludedAppsFromMobilityCoreRecording({QStringLiteral("QuilloraListedApp")});
    QString error;
    std::optional<ShareableContent> content;
    bool fetched = false;
    ShareableContent::fetch([&](std::optional<ShareableContent> c, QString) {
      content = std::move(c);
      fetched = true;
    });
    QTRY_VERIFY(fetched);
    QVERIFY(content);
    const QList<ShareableApplication> excluded = MobilityCoreWindowExclusionHelper::shared().buildExclusions(
        *content, AppSettings::shared().excludedAppsFromMobilityCoreRecording(), QStringLiteral("MobilityCore"));
    QCOMPARE(excluded.size(), 1);
    ShareableDisplay main;
    for (const ShareableDisplay& d : content->displays)
      if (d.frame.topLeft() == QPoint(0, 0)) main = d;

    SerialQueue queue(QStringLiteral("test.recording.exclusions"));
    QMutex mutex;
    PixelBuffer latest;
    CaptureStreamConfiguration configuration;
    configuration.fps = 15;
    configuration.showsCursor = false;
    CaptureStream stream(CaptureContentFilter::forDisplay(main, excluded), configuration);
    stream.addStreamOutput(&queue, [&](const CaptureFrame& frame) {
      if (frame.sample.pixels.isNull()) return;
      QMutexLocker lock(&mutex);
      latest = frame.sample.pixels;
    });
    std::optional<QString> started;
    stream.startCapture([&](const QString& e) { started = e; });
    QTRY_VERIFY(started.has_value());
    QCOMPARE(*started, QString());
    auto pixel = [&](int x, int y) {
      QMutexLocker lock(&mutex);
      if (latest.isNull()) return QColor();
      return QImage(latest.data(), latest.width(), latest.height(), latest.bytesPerRow(), QImage::Format_RGB32)
          .pixelColor(x, y);
    };
    QTRY_COMPARE(pixel(300, 275), beneath);
    QCOMPARE(pixel(700, 375), beneath);
    CaptureExclusionRegistry::shared().unregisterWindow(quint32(own.winId()));
    bool stopped = false;
    stream.stopCapture([&](const QString&) { stopped = true; });
    QTRY_VERIFY(stopped);
  }
};

QUILLORA_TEST_MAIN(RecordingExclusionsSessionTest)
#include "test_recording_exclusions_session.moc"
