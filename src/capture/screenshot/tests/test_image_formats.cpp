#include "platform/testing/test_registry.h"
#include "capture/screenshot/image_format.h"
#include "capture/screenshot/image_io_encoding.h"
#include "platform/foundation/standard_folders.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/test_environment.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <libheif/heif.h>

#include "fixtures/full_disk.h"
#include "fixtures/image_test_files.h"

using ImageTestFiles::bridgeFiles;
using ImageTestFiles::writeScript;

namespace {

const QColor kColour(0x33, 0x66, 0xCC);

QImage testImage() {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(kColour);
  return image;
}

// Noise compresses to about its own size: enough bytes to fill a small disk.
QImage noisyTestImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = random.generate() | 0xff000000u;
  }
  return image;
}

QString runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Reads a written file back with a decoder other than the one that wrote it: Qt's readers,
// ffprobe for WebP, avifdec for AVIF, libheif's HEVC decoder for HEIC. Gives the size and, where
// the decoder yields pixels, the centre colour.
struct Decoded {
  QSize size;
  std::optional<QColor> centre;
};

Decoded decode(const QString& path, ImageFormat format, const QString& scratch) {
  Decoded result;
  auto fromImage = [&](const QImage& image) {
    result.size = image.size();
    if (!image.isNull()) result.centre = image.pixelColor(32, 32);
  };
  switch (format) {
    case ImageFormat::webp: {
      const QStringList wh = runTool(QStringLiteral("/usr/bin/ffprobe"),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                      QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                                      QStringLiteral("csv=p=0"), path})
                                 .split(QLatin1Char(','));
      if (wh.size() == 2) result.size = QSize(wh[0].toInt(), wh[1].toInt());
      break;
    }
    case ImageFormat::avif: {
      const QString png = QDir(scratch).filePath(QStringLiteral("avif-decoded.png"));
      QFile::remove(png);
      runTool(QStringLiteral("/usr/bin/avifdec"), {path, png});
      fromImage(QImage(png));
      break;
    }
    case ImageFormat::heic: {
      heif_context* context = heif_context_alloc();
      heif_image_handle* handle = nullptr;
      if (heif_context_read_from_file(context, QFile::encodeName(path).constData(), nullptr).code == heif_error_Ok &&
          heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        result.size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
        heif_image_handle_release(handle);
      }
      heif_context_free(context);
      break;
    }
    default: {
      QImageReader reader(path);
      fromImage(reader.read());
      break;
    }
  }
  return result;
}

bool closeTo(const QColor& a, const QColor& b, int tolerance) {
  return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
         qAbs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

class TestImageFormats : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_home = std::make_unique<TestEnvironment::IsolatedHome>();
    m_out = m_home->filePath(QStringLiteral("Pictures"));
    ImageEncoderTools::setSearchFoldersForTesting(std::nullopt);
  }
  void cleanup() {
    ImageEncoderTools::setSearchFoldersForTesting(std::nullopt);
    m_home.reset();
  }

  void describesEachFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("uti");
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << int(ImageFormat::png) << "png" << "public.png" << "PNG (Lossless)";
    QTest::newRow("jpeg") << int(ImageFormat::jpeg) << "jpeg" << "public.jpeg" << "JPEG (Compressed)";
    QTest::newRow("tiff") << int(ImageFormat::tiff) << "tiff" << "public.tiff" << "TIFF (High Quality)";
    QTest::newRow("heic") << int(ImageFormat::heic) << "heic" << "public.heic" << "HEIC (High Efficiency)";
    QTest::newRow("bmp") << int(ImageFormat::bmp) << "bmp" << "com.microsoft.bmp" << "BMP (Uncompressed)";
    QTest::newRow("webp") << int(ImageFormat::webp) << "webp" << "org.webmproject.webp" << "WebP (Efficient)";
    QTest::newRow("avif") << int(ImageFormat::avif) << "avif" << "public.avif" << "AVIF (AV1 Image)";
  }
  void describesEachFormat() {
    QFETCH(int, format);
    QFETCH(QString, raw);
    QFETCH(QString, uti);
    QFETCH(QString, name);
    const ImageFormat f(static_cast<ImageFormat::Value>(format));
    QCOMPARE(f.rawValue(), raw);
    QCOMPARE(f.fileExtension(), raw);
    QCOMPARE(f.typeIdentifier(), uti);
    QCOMPARE(f.displayName(), name);
    QCOMPARE(ImageFormat::fromRawValue(raw), std::optional<ImageFormat>(f));
    QVERIFY(!ImageFormat::fromRawValue(raw.toUpper()));
  }

  void readsTheScreenshotSetting_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("jpeg mixed case") << "JpEg" << int(ImageFormat::jpeg);
    QTest::newRow("tiff") << "tiff" << int(ImageFormat::tiff);
    QTest::newRow("heic") << "HEIC" << int(ImageFormat::heic);
    QTest::newRow("bmp saves png") << "BMP" << int(ImageFormat::png);
    QTest::newRow("avif") << "Avif" << int(ImageFormat::avif);
    QTest::newRow("webp") << "WEBP" << int(ImageFormat::webp);
    QTest::newRow("jpg is not jpeg") << "JPG" << int(ImageFormat::png);
    QTest::newRow("empty") << "" << int(ImageFormat::png);
  }
  void readsTheScreenshotSetting() {
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QCOMPARE(int(ImageFormat::screenshotFormatFromSetting(stored)), expected);
  }

  void availableFormatsFollowTheEncoders() {
    QTemporaryDir empty;
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{empty.path()});
    QList<ImageFormat> formats = ImageFormat::availableFormats();
    QVERIFY(formats.contains(ImageFormat::webp));  // a missing cwebp is reported when saving
    QCOMPARE(formats.contains(ImageFormat::avif), ImageIOEncoding::canWriteAVIF());

    ImageEncoderTools::setSearchFoldersForTesting(std::nullopt);
    formats = ImageFormat::availableFormats();
    QVERIFY(formats.contains(ImageFormat::png));
    if (locateAvifencExecutable()) QVERIFY(formats.contains(ImageFormat::avif));
    QList<ImageFormat> sorted = formats;
    std::sort(sorted.begin(), sorted.end(), [](ImageFormat a, ImageFormat b) { return int(a) < int(b); });
    QCOMPARE(formats, sorted);
  }

  // Every format offered really works: written, then read back by another decoder.
  void everyAvailableFormatRoundTrips() {
    for (ImageFormat format : ImageFormat::availableFormats()) {
      const QString destination = QDir(m_out).filePath(QStringLiteral("shot.") + format.fileExtension());
      const ImageSaveResult saved = ImageIOEncoding::saveImage(testImage(), destination, format, 100, 1.0);
      QVERIFY2(saved.ok(), qPrintable(format.rawValue() + QLatin1String(": ") +
                                      (saved.error ? saved.error->description() : QString())));
      QCOMPARE(saved.path, destination);
      const Decoded decoded = decode(saved.path, format, m_home->path());
      QVERIFY2(decoded.size == QSize(64, 64), qPrintable(format.rawValue()));
      if (decoded.centre) QVERIFY2(closeTo(*decoded.centre, kColour, 12), qPrintable(format.rawValue()));
    }
    QCOMPARE(bridgeFiles(), QStringList());
    // Nothing but the finished files in the output folder (no staging leftovers).
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden).size(), ImageFormat::availableFormats().size());
  }

  // Selections and windows come in any size; odd sides must survive the codecs that work in blocks.
  void oddSizesKeepTheirSize() {
    QImage odd(63, 47, QImage::Format_ARGB32);
    odd.fill(kColour);
    for (ImageFormat format : ImageFormat::availableFormats()) {
      const QString destination = QDir(m_out).filePath(QStringLiteral("odd.") + format.fileExtension());
      const ImageSaveResult saved = ImageIOEncoding::saveImage(odd, destination, format, 80, 0.8);
      QVERIFY2(saved.ok(), qPrintable(format.rawValue()));
      QVERIFY2(decode(saved.path, format, m_home->path()).size == QSize(63, 47), qPrintable(format.rawValue()));
    }
  }

  void anExistingFileIsNeverReplaced_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("png") << int(ImageFormat::png);
    QTest::newRow("jpeg") << int(ImageFormat::jpeg);
    QTest::newRow("webp") << int(ImageFormat::webp);
    QTest::newRow("avif") << int(ImageFormat::avif);
  }
  void anExistingFileIsNeverReplaced() {
    QFETCH(int, format);
    const ImageFormat f(static_cast<ImageFormat::Value>(format));
    const QString destination = QDir(m_out).filePath(QStringLiteral("Screenshot.") + f.fileExtension());
    QFile old(destination);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the user's file");
    old.close();
    const ImageSaveResult saved = ImageIOEncoding::saveImage(testImage(), destination, f, 100, 1.0);
    QVERIFY(saved.ok());
    QCOMPARE(saved.path, QDir(m_out).filePath(QStringLiteral("Screenshot 2.") + f.fileExtension()));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the user's file"));
  }

  // A still that cannot be written leaves nothing behind, under the user's name or a hidden
  // one, and the user's own file of that name stays as it was.
  void aFailedWriteLeavesNothing_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("png, 0 wide") << QImage(0, 10, QImage::Format_RGB32) << int(ImageFormat::png) << false;
    QTest::newRow("png, 0 high") << QImage(10, 0, QImage::Format_RGB32) << int(ImageFormat::png) << false;
    QTest::newRow("jpeg, 0 wide") << QImage(0, 10, QImage::Format_RGB32) << int(ImageFormat::jpeg) << false;
    QTest::newRow("png, full disk") << noisyTestImage(1000, 700) << int(ImageFormat::png) << true;
    // Large enough to be encoded in strips at once.
    QTest::newRow("jpeg, full disk") << noisyTestImage(1000, 700) << int(ImageFormat::jpeg) << true;
    QTest::newRow("tiff, full disk") << noisyTestImage(1000, 700) << int(ImageFormat::tiff) << true;
    QTest::newRow("webp, full disk") << noisyTestImage(1000, 700) << int(ImageFormat::webp) << true;
  }
  void aFailedWriteLeavesNothing() {
    QFETCH(QImage, image);
    QFETCH(int, format);
    QFETCH(bool, diskFull);
    const ImageFormat f(static_cast<ImageFormat::Value>(format));
    const QString destination = QDir(m_out).filePath(QStringLiteral("Screenshot.") + f.fileExtension());
    QFile old(destination);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the user's file");
    old.close();
    ImageSaveResult saved;
    {
      std::optional<FullDisk> full;
      if (diskFull) full.emplace(256 * 1024);
      saved = ImageIOEncoding::saveImage(image, destination, f, 100, 1.0);
    }
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error->description(), QStringLiteral("Failed to save captured image"));
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(destination).fileName()});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the user's file"));
    QCOMPARE(bridgeFiles(), QStringList());
  }

  void aNameNearTheLengthLimitSaves() {
    const QString destination = QDir(m_out).filePath(QString(240, QLatin1Char('n')) + QStringLiteral(".png"));
    const ImageSaveResult saved = ImageIOEncoding::saveImage(testImage(), destination, ImageFormat::png, 100, 1.0);
    QVERIFY(saved.ok());
    QCOMPARE(saved.path, destination);
  }

  void webpWithoutCwebpFailsAndWritesNothing() {
    QTemporaryDir empty;
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{empty.path()});
    LogCapture log;
    const ImageSaveResult saved = ImageIOEncoding::saveImage(
        testImage(), QDir(m_out).filePath(QStringLiteral("shot.webp")), ImageFormat::webp, 100, 1.0);
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error->description(),
             QStringLiteral("WebP encoding is not available on this computer. Choose PNG, JPEG, TIFF, HEIC, or AVIF in "
                            "Settings → Screenshots."));
    QVERIFY(log.hasLine(QStringLiteral("⚠️ WebP encoding unavailable on this system; cannot save as WebP")));
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(bridgeFiles(), QStringList());
  }

  // A failing encoder: its own message reaches the caller, the bridge PNG and the staging file go.
  void encoderFailureCarriesItsMessage_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("tool");
    QTest::newRow("webp") << int(ImageFormat::webp) << "cwebp";
    QTest::newRow("avif") << int(ImageFormat::avif) << "avifenc";
  }
  void encoderFailureCarriesItsMessage() {
    QFETCH(int, format);
    QFETCH(QString, tool);
    QTemporaryDir tools;
    writeScript(QDir(tools.path()).filePath(tool), "echo 'Version: 0.11.1'\necho 'Error! bad input' >&2\nexit 1\n");
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{tools.path()});
    LogCapture log;
    const ImageFormat f(static_cast<ImageFormat::Value>(format));
    const ImageSaveResult saved =
        ImageIOEncoding::saveImage(testImage(), QDir(m_out).filePath(QStringLiteral("shot.") + f.rawValue()), f, 100, 1.0);
    QVERIFY(!saved.ok());
    const QString encoderText = (f == ImageFormat::avif ? QStringLiteral("AVIF") : QStringLiteral("WebP")) +
                                QStringLiteral(" export failed. Error! bad input");
    QCOMPARE(saved.error->description(), encoderText);
    QCOMPARE(log.contains(QStringLiteral("⚠️ AVIF encode via avifenc failed: ") + encoderText), f == ImageFormat::avif);
    QCOMPARE(bridgeFiles(), QStringList());
    QCOMPARE(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  void builtInWriterRefusesWebP() {
    const QString destination = QDir(m_out).filePath(QStringLiteral("shot.webp"));
    const ImageSaveResult saved = ImageIOEncoding::writeWithImageIO(testImage(), destination, ImageFormat::webp, 1.0);
    QCOMPARE(saved.error->description(),
             QStringLiteral("WebP is exported with the cwebp tool, not the built-in image encoder."));
    QVERIFY(!QFile::exists(destination));
  }

  // A destination whose folder is not there is a failed save with the system's reason (the
  // notice says the folder is missing), not an encoder this system lacks.
  void aMissingFolderIsAFailedSaveWithItsReason() {
    LogCapture log;
    const QString destination = m_home->filePath(QStringLiteral("missing/shot.png"));
    const ImageSaveResult saved = ImageIOEncoding::writeWithImageIO(testImage(), destination, ImageFormat::png, 1.0);
    QVERIFY(saved.error && saved.error->kind() == DisplayCaptureError::Kind::saveFailed);
    QCOMPARE(saved.error->errorNumber(), ENOENT);
    QVERIFY(log.hasLine(QStringLiteral("Quillora: CGImageDestinationCreateWithURL failed (no folder, path=%1)").arg(destination)));
    QVERIFY(!QFile::exists(destination));
  }


  void avifencQualityStaysWithinOneAndNinety_data() {
    QTest::addColumn<double>("quality");
    QTest::addColumn<int>("expected");
    QTest::newRow("full") << 1.0 << 90;
    QTest::newRow("above full") << 1.5 << 90;
    QTest::newRow("half") << 0.5 << 50;
    QTest::newRow("zero") << 0.0 << 1;
    QTest::newRow("rounds half up to 2") << 0.015 << 2;
    QTest::newRow("just below 2") << 0.014 << 1;
    QTest::newRow("rounds up to 90") << 0.895 << 90;
    QTest::newRow("89") << 0.894 << 89;
  }
  void avifencQualityStaysWithinOneAndNinety() {
    QFETCH(double, quality);
    QFETCH(int, expected);
    QCOMPARE(ImageIOEncoding::avifencQuality(quality), expected);
  }

 private:
  std::unique_ptr<TestEnvironment::IsolatedHome> m_home;
  QString m_out;
};

QUILLORA_TEST_MAIN(TestImageFormats)
#include "test_image_formats.moc"
