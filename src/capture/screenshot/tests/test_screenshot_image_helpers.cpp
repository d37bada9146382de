#include "platform/testing/test_registry.h"
#include "capture/screenshot/screenshot_image_helpers.h"
#include "capture/screenshot/sck_still_capture.h"
#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include "fixtures/image_test_files.h"

using ImageTestFiles::bridgeFiles;
using ImageTestFiles::writeScript;

namespace {

QImage solid(int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QByteArray formatOf(const QString& path) {
  QImageReader reader(path);
  return reader.format();
}

}  // namespace

class TestScreenshotImageHelpers : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_out = m_home->filePath(QStringLiteral("Pictures"));
  }
  void cleanup() {
    ImageEncoderTools::setSearchFoldersForTesting(std::nullopt);
    m_home.reset();
  }

  void writesTheFormatNamedByTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("jpg") << "jpg" << QByteArray("jpeg");
    QTest::newRow("jpeg") << "jpeg" << QByteArray("jpeg");
    QTest::newRow("upper-case JPEG is PNG") << "JPEG" << QByteArray("png");
    QTest::newRow("tiff") << "tiff" << QByteArray("tiff");
    QTest::newRow("bmp") << "bmp" << QByteArray("bmp");
    QTest::newRow("webp is PNG here") << "webp" << QByteArray("png");
    QTest::newRow("unknown is PNG") << "gif" << QByteArray("png");
  }
  void writesTheFormatNamedByTheText() {
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    const QString destination = QDir(m_out).filePath(QStringLiteral("shot"));
    QString path;
    QVERIFY(ScreenshotImageHelpers::writeScreenshotImage(solid(40, 30, Qt::red), destination, text, &path));
    QCOMPARE(path, destination);
    QCOMPARE(formatOf(path), written);
  }

  void writingNeverReplacesAFile() {
    const QString destination = QDir(m_out).filePath(QStringLiteral("Screenshot.png"));
    QFile old(destination);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("mine");
    old.close();
    QString path;
    QVERIFY(ScreenshotImageHelpers::writeScreenshotImage(solid(8, 8, Qt::red), destination, QStringLiteral("png"), &path));
    QCOMPARE(path, QDir(m_out).filePath(QStringLiteral("Screenshot 2.png")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("mine"));
  }

  void bridgesConvertAndLeaveNoTemporaryFile_data() {
    QTest::addColumn<bool>("webp");
    QTest::newRow("webp") << true;
    QTest::newRow("avif") << false;
  }
  void bridgesConvertAndLeaveNoTemporaryFile() {
    QFETCH(bool, webp);
    LogCapture log;
    const QString destination = QDir(m_out).filePath(webp ? QStringLiteral("s.webp") : QStringLiteral("s.avif"));
    const std::optional<QString> written =
        webp ? ScreenshotImageHelpers::convertToWebPViaPNGBridge(solid(64, 64, Qt::blue), destination, QStringLiteral("full"))
             : ScreenshotImageHelpers::convertToAVIFViaPNGBridge(solid(64, 64, Qt::blue), destination, QStringLiteral("full"));
    QCOMPARE(written, std::optional<QString>(destination));
    QVERIFY(QFileInfo(destination).size() > 0);
    QVERIFY(log.hasLine(webp ? QStringLiteral("✅ Image saved successfully as WebP (full)")
                             : QStringLiteral("✅ Image saved successfully as AVIF (full)")));
    QCOMPARE(bridgeFiles(), QStringList());
  }

  void webpBridgeWithoutEncoderTouchesNothing() {
    QTemporaryDir empty;
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{empty.path()});
    const QStringList before = QDir(StandardFolders::temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    LogCapture log;
    QVERIFY(!ScreenshotImageHelpers::convertToWebPViaPNGBridge(solid(8, 8, Qt::red), QDir(m_out).filePath("x.webp")));
    QVERIFY(log.hasLine(QStringLiteral("❌ WebP encoding unavailable on this system")));
    QCOMPARE(QDir(StandardFolders::temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  void encoderFailuresAreLoggedWithTheLabel() {
    QTemporaryDir tools;
    for (const char* name : {"cwebp", "avifenc"})
      writeScript(QDir(tools.path()).filePath(QString::fromLatin1(name)), "echo 'Version: 1.0.0'\necho 'Error! Cannot write' >&2\nexit 1\n");
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{tools.path()});
    SubsystemDiagnosticsBuffer::beginScreenshotCapture();
    LogCapture log;
    QVERIFY(!ScreenshotImageHelpers::convertToWebPViaPNGBridge(solid(8, 8, Qt::red), QDir(m_out).filePath("x.webp"),
                                                               QStringLiteral("window")));
    QVERIFY(log.hasLine(QStringLiteral("❌ Failed to encode screenshot (window) as WebP: WebP export failed. Error! Cannot write")));
    QVERIFY(!ScreenshotImageHelpers::convertToAVIFViaPNGBridge(solid(8, 8, Qt::red), QDir(m_out).filePath("x.avif")));
    QVERIFY(log.hasLine(QStringLiteral("❌ Failed to encode screenshot as AVIF: AVIF export failed. Error! Cannot write")));
    const QString entries = SubsystemDiagnosticsBuffer::screenshot().lines().join('\n');
    SubsystemDiagnosticsBuffer::endScreenshotCapture();
    QVERIFY(entries.contains(QStringLiteral("[error] [avif] avifenc encode failed\n    AVIF export failed. Error! Cannot write")));
    QCOMPARE(bridgeFiles(), QStringList());
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  // A window's still with its transparent shadow around it: kept whole where the format keeps
  // alpha, cut to the window where it does not; an opaque still is never cut.
  void aWindowsShadowGoesOnlyWhereAlphaCannotStay_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("shadowed");
    QTest::addColumn<QSize>("size");
    QTest::newRow("png keeps it") << QStringLiteral("png") << true << QSize(60, 50);
    QTest::newRow("tiff keeps it") << QStringLiteral("tiff") << true << QSize(60, 50);
    QTest::newRow("jpeg cuts it") << QStringLiteral("jpeg") << true << QSize(40, 30);
    QTest::newRow("bmp cuts it") << QStringLiteral("bmp") << true << QSize(40, 30);
    QTest::newRow("jpeg, no shadow") << QStringLiteral("jpeg") << false << QSize(60, 50);
  }

  void aWindowsShadowGoesOnlyWhereAlphaCannotStay() {
    QFETCH(QString, extension);
    QFETCH(bool, shadowed);
    QFETCH(QSize, size);
    QImage still(60, 50, QImage::Format_ARGB32);
    still.fill(shadowed ? QColor(0, 0, 0, 0) : QColor(Qt::blue));
    for (int y = 7; y < 43; ++y)
      for (int x = 7; x < 53; ++x) still.setPixelColor(x, y, shadowed ? QColor(0, 0, 0, 100) : QColor(Qt::blue));
    for (int y = 10; y < 40; ++y)
      for (int x = 10; x < 50; ++x) still.setPixelColor(x, y, QColor(Qt::blue));
    still.setPixelColor(10, 10, QColor(0, 0, 255, 0));  // a rounded corner
    const QImage result = ScreenshotImageHelpers::windowStillForFormat(still, extension);
    QCOMPARE(result.size(), size);
    if (size == still.size()) {
      QCOMPARE(result.pixelColor(0, 0), still.pixelColor(0, 0));
      return;
    }
    QVERIFY(!result.hasAlphaChannel());
    QCOMPARE(result.pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(result.pixelColor(0, 0), QColor(Qt::white));  // the corner, over white
    QCOMPARE(result.pixelColor(39, 29), QColor(Qt::blue));
  }

  void aStillIsUsableWhenItDecodesWhateverItsSize() {
    // A solid black 400×300 area is a PNG of a few hundred bytes, and a perfectly good screenshot.
    const QString plain = QDir(m_out).filePath(QStringLiteral("plain.png"));
    QVERIFY(solid(400, 300, Qt::black).save(plain, "PNG"));
    QVERIFY(QFileInfo(plain).size() < 1024);
    QVERIFY(ScreenshotImageHelpers::isUsableScreenshotFile(plain));
    QCOMPARE(ScreenshotImageHelpers::readUsableScreenshot(plain)->size(), QSize(400, 300));

    // Bytes that are no image, however many, and a cut-off PNG are not usable; nor is nothing.
    const QString junk = QDir(m_out).filePath(QStringLiteral("junk.png"));
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QVERIFY(!ScreenshotImageHelpers::isUsableScreenshotFile(junk));
    QFile whole(plain);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString cut = QDir(m_out).filePath(QStringLiteral("cut.png"));
    QFile truncated(cut);
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    truncated.write(bytes.left(40));
    truncated.close();
    QVERIFY(!ScreenshotImageHelpers::isUsableScreenshotFile(cut));
    QVERIFY(!ScreenshotImageHelpers::isUsableScreenshotFile(QDir(m_out).filePath(QStringLiteral("missing.png"))));
  }

  void picksTheLargestBitmap() {
    PlatformImage image;
    image.size = QSize(10, 10);
    image.representations = {solid(10, 10, Qt::red), QImage(), solid(20, 20, Qt::green), solid(20, 20, Qt::blue)};
    QCOMPARE(ScreenshotImageHelpers::largestBitmapCGImage(image)->pixelColor(0, 0), QColor(Qt::green));

    PlatformImage vector;
    vector.size = QSize(12, 7);
    vector.representations = {QImage()};
    vector.draw = [](const QSize& size) { return solid(size.width(), size.height(), Qt::yellow); };
    QCOMPARE(ScreenshotImageHelpers::largestBitmapCGImage(vector)->size(), QSize(12, 7));

    PlatformImage tiffOnly;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "tiff").write(solid(5, 4, Qt::cyan));
    tiffOnly.tiffData = buffer.data();
    QCOMPARE(ScreenshotImageHelpers::largestBitmapCGImage(tiffOnly)->size(), QSize(5, 4));
    QVERIFY(!ScreenshotImageHelpers::largestBitmapCGImage(PlatformImage{}));
  }

  void stillSizesAreEvenAndFitTheLimit_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("limit");  // -1: none
    QTest::addColumn<QSize>("expected");
    QTest::newRow("128 limit, wide") << QSize(1600, 900) << 128 << QSize(128, 72);
    QTest::newRow("128 limit, already small") << QSize(100, 50) << 128 << QSize(100, 50);
    QTest::newRow("odd sides lose a pixel") << QSize(1001, 601) << -1 << QSize(1000, 600);
    QTest::newRow("tiny becomes 2") << QSize(1, 1) << -1 << QSize(2, 2);
    QTest::newRow("3 becomes 2") << QSize(3, 1441) << -1 << QSize(2, 1440);
    QTest::newRow("zero limit keeps full size") << QSize(301, 200) << 0 << QSize(300, 200);
  }
  void stillSizesAreEvenAndFitTheLimit() {
    QFETCH(QSize, window);
    QFETCH(int, limit);
    QFETCH(QSize, expected);
    QCOMPARE(StillCaptureSizing::windowStillSize(window, limit < 0 ? std::nullopt : std::optional<int>(limit)),
             std::optional<QSize>(expected));
  }

  void emptyWindowsGiveNoSize() {
    QVERIFY(!StillCaptureSizing::windowStillSize(QSize(0, 300), 128));
    QCOMPARE(StillCaptureSizing::evenPixelDimension(0), 2);
    QCOMPARE(StillCaptureSizing::evenPixelDimension(2.5), 2);  // 3 after rounding, then even
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  QString m_out;
};

QUILLORA_TEST_MAIN(TestScreenshotImageHelpers)
#include "test_screenshot_image_helpers.moc"
