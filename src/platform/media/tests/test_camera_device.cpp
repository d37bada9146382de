#include "platform/testing/test_registry.h"
#include "platform/foundation/scheduler.h"
#include "platform/media/camera_device.h"
#include "platform/media/camera_device_registry.h"
#include "platform/media/camera_frame_converter.h"
#include "platform/media/synthetic_camera.h"
#include "platform/media/v4l2_camera.h"
#include "platform/testing/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <atomic>
#include <cerrno>

namespace {

// Frames and errors one consumer saw, filled on its queue.
struct SeenFrames {
  QMutex mutex;
  std::vector<qint64> counters;
  std::vector<MediaTime> stamps;
  QSize lastSize;
  QStringList errors;
  int holdMs = 0;  // a slow consumer

  CameraDevice::FrameHandler frameHandler() {
    return [this](const VideoSampleBuffer& frame) {
      if (holdMs) QThread::msleep(holdMs);
      QMutexLocker lock(&mutex);
      counters.push_back(SyntheticCamera::frameCounter(frame.pixels));
      stamps.push_back(frame.presentationTime());
      lastSize = QSize(frame.pixels.width(), frame.pixels.height());
    };
  }
  CameraDevice::ErrorHandler errorHandler() {
    return [this](const PlatformError& error) {
      QMutexLocker lock(&mutex);
      errors.append(error.localizedDescription);
    };
  }
  int count() {
    QMutexLocker lock(&mutex);
    return int(counters.size());
  }
  QStringList errorTexts() {
    QMutexLocker lock(&mutex);
    return errors;
  }
};

SyntheticCamera::Description cameraDescription(const QString& name, const QStringList& formats) {
  SyntheticCamera::Description description{QStringLiteral("synthetic:") + name, name, {}};
  for (const QString& text : formats) description.formats.push_back(*SyntheticCamera::parseFormat(text));
  return description;
}

}  // namespace

class CameraDeviceTest : public QObject {
  Q_OBJECT

 private slots:
  void formatLinesParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("minRate");
    QTest::addColumn<double>("maxRate");
    QTest::newRow("one rate") << "1280x720@30" << true << 30.0 << 30.0;
    QTest::newRow("range") << "1920x1080@15-60" << true << 15.0 << 60.0;
    QTest::newRow("reversed range") << "1920x1080@60-15" << false << 0.0 << 0.0;
    QTest::newRow("no rate") << "1280x720" << false << 0.0 << 0.0;
    QTest::newRow("zero size") << "0x720@30" << false << 0.0 << 0.0;
  }
  void formatLinesParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, minRate);
    QFETCH(double, maxRate);
    const auto format = SyntheticCamera::parseFormat(text);
    QCOMPARE(format.has_value(), valid);
    if (!valid) return;
    QCOMPARE(format->frameRateRanges.size(), size_t(1));
    const CameraFrameRateRange& range = format->frameRateRanges.front();
    QCOMPARE(range.minFrameRate, minRate);
    QCOMPARE(range.maxFrameRate, maxRate);
    QCOMPARE(range.minFrameDuration, MediaTime(1, int32_t(maxRate)));
    QCOMPARE(range.maxFrameDuration, MediaTime(1, int32_t(minRate)));
  }

  void oneStreamFeedsEverySessionOnItsQueue() {
    auto control = std::make_shared<SyntheticCamera::Control>();
    auto device = SyntheticCamera::make(cameraDescription(QStringLiteral("A"), {QStringLiteral("640x360@30")}), control);
    SerialQueue first(QStringLiteral("first")), second(QStringLiteral("second"));
    SeenFrames a, b;
    PlatformError error;
    const auto tokenA = device->addConsumer(&first, a.frameHandler(), a.errorHandler(), &error);
    const auto tokenB = device->addConsumer(&second, b.frameHandler(), b.errorHandler(), &error);
    QVERIFY(tokenA && tokenB);
    QCOMPARE(control->streamsStarted.load(), 1);
    QCOMPARE(device->deliveredSize(), QSize(640, 360));
    QTRY_VERIFY_WITH_TIMEOUT(a.count() >= 10 && b.count() >= 10, 3000);
    device->removeConsumer(tokenA);
    QVERIFY(device->isStreaming());
    device->removeConsumer(tokenB);
    QVERIFY(!device->isStreaming());
    first.waitForIdle(1000);
    second.waitForIdle(1000);
    QMutexLocker lock(&a.mutex);
    QCOMPARE(a.lastSize, QSize(640, 360));
    for (size_t i = 1; i < a.counters.size(); ++i) {
      QVERIFY(a.counters[i] > a.counters[i - 1]);
      QVERIFY(a.stamps[i] > a.stamps[i - 1]);
    }
    // Stamped on CLOCK_MONOTONIC: close to now, on the host timescale.
    QVERIFY((MediaTime::hostNow() - a.stamps.back()).seconds() < 2.0);
  }

  void aSlowSessionGetsTheNewestFrame() {
    auto device = SyntheticCamera::make(cameraDescription(QStringLiteral("A"), {QStringLiteral("320x180@60")}));
    SerialQueue queue(QStringLiteral("slow"));
    SeenFrames slow;
    slow.holdMs = 100;
    PlatformError error;
    const auto token = device->addConsumer(&queue, slow.frameHandler(), slow.errorHandler(), &error);
    QVERIFY(token);
    QTest::qWait(700);
    device->removeConsumer(token);
    queue.waitForIdle(2000);
    QMutexLocker lock(&slow.mutex);
    // About 7 handled out of about 42 drawn: frames waiting were replaced, not queued up.
    QVERIFY2(slow.counters.size() <= 9, qPrintable(QString::number(slow.counters.size())));
    QVERIFY(slow.counters.size() >= 3);
    QVERIFY(slow.counters.back() - slow.counters.front() > qint64(slow.counters.size()) * 2);
  }

  void faultsReachTheSessions() {
    auto control = std::make_shared<SyntheticCamera::Control>();
    auto device = SyntheticCamera::make(cameraDescription(QStringLiteral("A"), {QStringLiteral("320x180@30")}), control);
    SerialQueue queue(QStringLiteral("faults"));
    SeenFrames seen;
    PlatformError error;

    control->busy = true;
    QCOMPARE(device->addConsumer(&queue, seen.frameHandler(), seen.errorHandler(), &error), CameraDevice::Token(0));
    QCOMPARE(error.localizedDescription, QStringLiteral("Camera is in use by another app."));
    QVERIFY(CameraDeviceErrors::isBusy(error));
    QCOMPARE(device->consumerCount(), 0);
    control->busy = false;

    control->accessDenied = true;
    QVERIFY(!device->lockForConfiguration(&error));
    QCOMPARE(error.localizedDescription, QStringLiteral("Camera permission denied."));
    control->accessDenied = false;
    QVERIFY(device->lockForConfiguration(&error));
    device->unlockForConfiguration();

    // A runtime error ends the stream; a later session starts it again.
    const auto token = device->addConsumer(&queue, seen.frameHandler(), seen.errorHandler(), &error);
    QVERIFY(token);
    QTRY_VERIFY_WITH_TIMEOUT(seen.count() > 0, 2000);
    control->failWithErrno = EIO;
    QTRY_COMPARE_WITH_TIMEOUT(seen.errorTexts(), QStringList{QStringLiteral("Camera disconnected.")}, 2000);
    QVERIFY(!device->isStreaming());
    device->removeConsumer(token);
    const auto again = device->addConsumer(&queue, seen.frameHandler(), seen.errorHandler(), &error);
    QVERIFY(again);
    QVERIFY(device->isStreaming());

    // Unplugged: the stream ends, the session is told, nothing can join any more.
    device->markDisconnected();
    QTRY_COMPARE_WITH_TIMEOUT(seen.errorTexts().size(), 2, 2000);
    QVERIFY(!device->isStreaming());
    QCOMPARE(device->addConsumer(&queue, seen.frameHandler(), seen.errorHandler(), &error), CameraDevice::Token(0));
    QVERIFY(CameraDeviceErrors::isGone(error));
    device->removeConsumer(again);
  }

  void aFormatChangeWaitsWhileAnotherSessionStreams() {
    auto control = std::make_shared<SyntheticCamera::Control>();
    auto device = SyntheticCamera::make(
        cameraDescription(QStringLiteral("A"), {QStringLiteral("640x360@30"), QStringLiteral("320x180@30")}), control);
    const std::vector<CameraFormat> formats = device->formats();
    device->setActiveFormat(formats[0]);
    SerialQueue queue(QStringLiteral("change"));
    SeenFrames one, two;
    PlatformError error;
    const auto first = device->addConsumer(&queue, one.frameHandler(), one.errorHandler(), &error);
    const auto second = device->addConsumer(&queue, two.frameHandler(), two.errorHandler(), &error);
    LogCapture log;
    QVERIFY(device->lockForConfiguration(&error));
    device->setActiveFormat(formats[1]);
    device->unlockForConfiguration();
    QCOMPARE(device->deliveredSize(), QSize(640, 360));
    QVERIFY(log.contains(QStringLiteral("📹 CameraDevice: A streams for another session; the new format waits until it stops.")));

    // With one session left, the next change restarts the stream at the new format.
    device->removeConsumer(second);
    QVERIFY(device->lockForConfiguration(&error));
    device->setActiveMinFrameDuration(MediaTime(1, 15));
    device->unlockForConfiguration();
    QCOMPARE(device->deliveredSize(), QSize(320, 180));
    QCOMPARE(control->streamsStarted.load(), 2);
    device->removeConsumer(first);
  }

  void converterTurnsCameraEncodingsIntoBGRA() {
    CameraFrameConverter converter;
    const int width = 64, height = 32;
    PixelBuffer target = PixelBuffer::make(width, height, PixelBuffer::Format::bgra);

    // Limited-range YUYV white and NV12 black.
    QByteArray yuyv;
    for (int i = 0; i < width * height / 2; ++i) yuyv.append("\xeb\x80\xeb\x80", 4);
    QVERIFY(converter.convert(V4L2_PIX_FMT_YUYV, reinterpret_cast<const uint8_t*>(yuyv.constData()), size_t(yuyv.size()),
                              width, height, 0, target));
    QVERIFY(target.data()[0] > 245 && target.data()[1] > 245 && target.data()[2] > 245);
    QByteArray nv12(width * height, char(16));
    nv12.append(QByteArray(width * height / 2, char(128)));
    QVERIFY(converter.convert(V4L2_PIX_FMT_NV12, reinterpret_cast<const uint8_t*>(nv12.constData()), size_t(nv12.size()),
                              width, height, 0, target));
    QVERIFY(target.data()[0] < 10 && target.data()[1] < 10 && target.data()[2] < 10);
    // Short data is refused, never read past.
    QVERIFY(!converter.convert(V4L2_PIX_FMT_YUYV, reinterpret_cast<const uint8_t*>(yuyv.constData()),
                               size_t(yuyv.size() - 1), width, height, 0, target));

    // Motion-JPEG: a red picture comes back red; a picture of another size or broken data is refused.
    std::vector<uint8_t> red(size_t(width) * height * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 0, red[i + 1] = 0, red[i + 2] = 255, red[i + 3] = 255;
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    QCOMPARE(tjCompress2(compressor, red.data(), width, 0, height, TJPF_BGRA, &jpeg, &jpegSize, TJSAMP_420, 90, 0), 0);
    QVERIFY(converter.convert(V4L2_PIX_FMT_MJPEG, jpeg, jpegSize, width, height, 0, target));
    QVERIFY(target.data()[2] > 230 && target.data()[1] < 30 && target.data()[0] < 30);
    PixelBuffer wrongSize = PixelBuffer::make(width * 2, height, PixelBuffer::Format::bgra);
    QVERIFY(!converter.convert(V4L2_PIX_FMT_MJPEG, jpeg, jpegSize, width * 2, height, 0, wrongSize));
    QVERIFY(!converter.convert(V4L2_PIX_FMT_MJPEG, jpeg, 10, width, height, 0, target));
    tjFree(jpeg);
    tjDestroy(compressor);
  }

  void discoverySkipsNodesThatAreNoCameras() {
    QTemporaryDir folder;
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.filePath(QStringLiteral("video7"))));
    QFile plain(folder.filePath(QStringLiteral("video2")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(V4L2Camera::discover(folder.path()).empty());
  }

  void registryFollowsCameraFiles() {
    QTemporaryDir folder;
    auto writeCamera = [&](const QString& name, const QByteArray& text) {
      QFile file(folder.filePath(name + QStringLiteral(".camera")));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(text);
    };
    writeCamera(QStringLiteral("B"), "1920x1080@30\n");
    writeCamera(QStringLiteral("A"), "# front\n1280x720@30\n");
    writeCamera(QStringLiteral("broken"), "no formats here\n");
    CameraDeviceRegistry registry({QStringLiteral("/nonexistent"), folder.path(), true});
    auto ids = [&] {
      QStringList list;
      for (const auto& device : registry.devices()) list.append(device->uniqueID());
      return list;
    };
    QCOMPARE(ids(), (QStringList{QStringLiteral("synthetic:A"), QStringLiteral("synthetic:B")}));
    QCOMPARE(registry.device(QStringLiteral("synthetic:B"))->formats().front().width, 1920);

    auto b = registry.device(QStringLiteral("synthetic:B"));
    SerialQueue queue(QStringLiteral("registry"));
    SeenFrames seen;
    PlatformError error;
    QVERIFY(b->addConsumer(&queue, seen.frameHandler(), seen.errorHandler(), &error));
    QSignalSpy changed(&registry, &CameraDeviceRegistry::devicesChanged);
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("B.camera"))));
    QTRY_COMPARE_WITH_TIMEOUT(ids(), QStringList{QStringLiteral("synthetic:A")}, 1000);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!b->isConnected());
    QTRY_COMPARE_WITH_TIMEOUT(seen.errorTexts(), QStringList{QStringLiteral("Camera disconnected.")}, 1000);

    // A device object stays the same while its camera stays connected.
    auto a = registry.device(QStringLiteral("synthetic:A"));
    writeCamera(QStringLiteral("C"), "640x480@30\n");
    QTRY_COMPARE_WITH_TIMEOUT(ids().size(), 2, 1000);
    QCOMPARE(registry.device(QStringLiteral("synthetic:A")), a);
  }

  // Only where the machine has a camera: its formats and two seconds of frames at the size the
  // driver agreed to.
  void realCameraStreams() {
    if (!QFile::exists(QStringLiteral("/dev/video0"))) QSKIP("no /dev/video0 on this machine");
    const auto cameras = V4L2Camera::discover();
    if (cameras.empty()) QSKIP("/dev/video0 is no capture device we can open");
    const V4L2Camera::Discovered& found = cameras.front();
    QVERIFY(!found.formats.empty());
    CameraDevice device(found.uniqueID, found.name, found.formats, V4L2Camera::makeBackend(found.path, found.name));
    SerialQueue queue(QStringLiteral("real"));
    SeenFrames seen;
    PlatformError error;
    const auto token = device.addConsumer(&queue, seen.frameHandler(), seen.errorHandler(), &error);
    QVERIFY2(token, qPrintable(error.localizedDescription));
    const QSize negotiated = device.deliveredSize();
    QTest::qWait(2000);
    device.removeConsumer(token);
    queue.waitForIdle(2000);
    QVERIFY(seen.count() > 0);
    QMutexLocker lock(&seen.mutex);
    QCOMPARE(seen.lastSize, negotiated);
  }
};

QUILLORA_TEST_MAIN(CameraDeviceTest)
#include "test_camera_device.moc"
