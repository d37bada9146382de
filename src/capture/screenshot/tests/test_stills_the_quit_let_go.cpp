// A still written in the process (our PNG and JPEG writers, Qt's, libtiff, libheif) that finishes
// after the quit has let go of it makes no file: the quit has already said it was not saved, and
// nothing would list it. Its staging file goes too. In a process of its own: letting go is for good.
#include "platform/testing/test_registry.h"

#include "capture/screenshot/heif_image_writer.h"
#include "capture/screenshot/image_io_encoding.h"
#include "capture/screenshot/screenshot_flow_support.h"
#include "platform/foundation/pending_saves.h"

#include <QDir>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

namespace {

QImage stillPicture() {
  QImage image(96, 64, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 255));
  return image;
}

// Every format written in the process here, with its name for messages.
QList<QPair<ImageFormat, QString>> inProcessFormats() {
  QList<QPair<ImageFormat, QString>> formats = {{ImageFormat::png, QStringLiteral("png")},
                                                {ImageFormat::jpeg, QStringLiteral("jpeg")},
                                                {ImageFormat::tiff, QStringLiteral("tiff")},
                                                {ImageFormat::bmp, QStringLiteral("bmp")}};
  const QSet<QString> writable = ImageIOEncoding::writableTypeIdentifiers();
  for (const auto& heif : {QPair<ImageFormat, QString>{ImageFormat::heic, QStringLiteral("heic")},
                           QPair<ImageFormat, QString>{ImageFormat::avif, QStringLiteral("avif")}})
    if (writable.contains(heif.first.typeIdentifier())) formats << heif;
  return formats;
}

}  // namespace

class StillsTheQuitLetGoTest : public QObject {
  Q_OBJECT
 private slots:
  void aStillFinishedAfterTheQuitLetGoIsNotWritten() {
    const QImage image = stillPicture();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QList<QPair<ImageFormat, QString>> formats = inProcessFormats();
    // While the quit waits, each is written as usual.
    for (const auto& [format, name] : formats) {
      const ImageSaveResult result =
          ImageIOEncoding::writeWithImageIO(image, folder.filePath(QStringLiteral("before.") + name), format, 0.8);
      QVERIFY2(result.ok() && QFileInfo(result.path).size() > 0, qPrintable(name));
    }
    PendingSaves::leaveUnfinished();
    for (const auto& [format, name] : formats) {
      const QString destination = folder.filePath(QStringLiteral("after.") + name);
      const ImageSaveResult result = ImageIOEncoding::writeWithImageIO(image, destination, format, 0.8);
      QVERIFY2(!result.ok(), qPrintable(name + QStringLiteral(" was written as ") + result.path));
      QVERIFY2(result.path.isEmpty(), qPrintable(name));
    }
    // Only the files written before; no staging file left behind.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(left.size(), formats.size());
    for (const QString& entry : left) QVERIFY2(entry.startsWith(QLatin1String("before.")), qPrintable(entry));
  }

  // An HEVC or AV1 encoding that ends once the quit has let go (it runs after the first test) does
  // not make its staging file at all: the process may leave before the writer's caller could
  // take it away, a hidden file nothing would ever remove.
  void anEncodingEndedAfterTheQuitLetGoMakesNoFile() {
    QVERIFY(PendingSaves::leavingUnfinished());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QSet<QString> writable = ImageIOEncoding::writableTypeIdentifiers();
    int tried = 0;
    for (const auto& [format, codec] : {QPair<ImageFormat, HeifImageWriter::Codec>{ImageFormat::heic, HeifImageWriter::Codec::hevc},
                                        QPair<ImageFormat, HeifImageWriter::Codec>{ImageFormat::avif, HeifImageWriter::Codec::av1}}) {
      if (!writable.contains(format.typeIdentifier())) continue;
      ++tried;
      const QString staged = folder.filePath(QStringLiteral(".still.") + format.fileExtension());
      QString problem;
      int errorNumber = 0;
      QVERIFY(!HeifImageWriter::write(stillPicture(), staged, codec, 0.8, &problem, &errorNumber));
      QVERIFY2(!QFileInfo::exists(staged), qPrintable(staged));
    }
    if (tried == 0) QSKIP("no HEIF encoder here");
  }

  // A still still being captured or encoded when the quit lets go of it (a slow encoder on a busy
  // processor, a disk that hangs) does not hold the process: the toolkit's end waits for every
  // task of the shared pool, which is where the stills' work must not be.
  void aStillUnderWayDoesNotHoldTheApplicationsEnd() {
    auto release = std::make_shared<QSemaphore>();
    auto stage = std::make_shared<std::atomic<int>>(0);  // 1: working, 2: done
    ScreenshotFlow::runOffInterfaceThread([release, stage] {
      *stage = 1;
      release->acquire();
      *stage = 2;
    });
    QTRY_COMPARE(stage->load(), 1);
    const bool free = QThreadPool::globalInstance()->waitForDone(2000);  // what the end of the application waits for
    release->release();
    QTRY_COMPARE(stage->load(), 2);
    QVERIFY2(free, "the application's end would wait for the still");
  }
};

QUILLORA_TEST_MAIN(StillsTheQuitLetGoTest)
#include "test_stills_the_quit_let_go.moc"
