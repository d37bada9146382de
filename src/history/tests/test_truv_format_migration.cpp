#include "platform/testing/test_registry.h"
#include "history/capture_image_decoding.h"
#include "history/legacy_truv_reader.h"
#include "history/log_manager.h"
#include "history/truv_format_migration.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/log_capture.h"
#include "fixtures/history_fixture.h"

#include <QBuffer>
#include <QProcess>
#include <QStandardPaths>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QtEndian>

namespace {

using TRUVError = LegacyTRUVReader::LegacyTRUVError;

QByteArray pngOf(int width, int height, int dotsPerMetre = 0) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::red);
  if (dotsPerMetre > 0) {
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray bigEndian(quint32 value) {
  QByteArray bytes(4, 0);
  qToBigEndian(value, bytes.data());
  return bytes;
}

QByteArray container(const QByteArray& magic, quint32 skipped, const QByteArray& image,
                     std::optional<quint32> declaredWidth = std::nullopt) {
  QByteArray bytes = magic;
  bytes.append(QByteArray(8 - magic.size(), 'x'));
  bytes += bigEndian(skipped) + QByteArray(int(skipped), 's');
  bytes += bigEndian(declaredWidth.value_or(quint32(image.size()))) + image;
  return bytes;
}

}  // namespace

class TRUVFormatMigrationTest : public QObject {
  Q_OBJECT
 private slots:
  void reader_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("error");  // -1: an image
    const QByteArray png = pngOf(3, 2);
    QTest::newRow("truv") << container("TRUV", 5, png) + "trailing" << -1;
    QTest::newRow("karvelin") << container("KVLIN", 0, png) << -1;
    QTest::newRow("15 bytes") << QByteArray("TRUV" + QByteArray(11, 0)) << int(TRUVError::truncated);
    QTest::newRow("no magic") << container("PNG!", 0, png) << int(TRUVError::invalidMagic);
    QTest::newRow("16 bytes, W = 0") << container("TRUV", 0, QByteArray()) << int(TRUVError::truncated);
    QTest::newRow("W beyond the end") << container("TRUV", 0, "ab", 4) << int(TRUVError::truncated);
    QTest::newRow("L near 2^32") << container("TRUV", 0, png).replace(8, 4, bigEndian(0xFFFFFFF8))
                                 << int(TRUVError::truncated);
    QTest::newRow("not an image") << container("TRUV", 0, "not an image") << int(TRUVError::invalidPayload);
  }
  void reader() {
    QFETCH(QByteArray, data);
    QFETCH(int, error);
    const auto result = LegacyTRUVReader::readImage(data);
    if (error < 0) {
      QVERIFY(result.ok());
      QCOMPARE(result.image.size(), QSize(3, 2));
    } else {
      QCOMPARE(int(*result.error), error);
    }
  }

  // Qt reads neither HEIC nor AVIF here; an embedded AVIF image still migrates.
  void anEmbeddedAVIFImageIsRead() {
    const QString avifenc = QStandardPaths::findExecutable("avifenc");
    if (avifenc.isEmpty()) QSKIP("avifenc is not installed");
    HistoryFixture f;
    const QString png = f.write("source.png", pngOf(6, 5));
    QProcess encoder;
    encoder.start(avifenc, {png, f.captures + "/source.avif"});
    QVERIFY(encoder.waitForFinished(60000));
    QCOMPARE(encoder.exitCode(), 0);
    const QByteArray avif = HistoryFixture::read(f.captures + "/source.avif");
    const auto result = LegacyTRUVReader::readImage(container("TRUV", 2, avif));
    QVERIFY2(result.ok(), qPrintable(result.description()));
    QCOMPARE(result.image.size(), QSize(6, 5));
  }

  void migratesOnceBesideExistingFiles() {
    HistoryFixture f;
    const QString legacy = f.write("a.truv", container("TRUV", 3, pngOf(4, 4)));
    const QByteArray taken = "existing png";
    f.write("a.png", taken);
    const QString broken = f.write("b.karvelin", container("TRUV", 0, pngOf(2, 2)).replace(8, 4, bigEndian(0xFFFFFFF8)));
    const QByteArray brokenBytes = HistoryFixture::read(broken);
    const QString plain = f.write("c.png", pngOf(1, 1));
    auto defaults = UserDefaults::makeScratch();
    LogManager history(f.store, f.access(), Scheduler::main());
    for (const QString& path : {legacy, broken, plain}) history.addEvent(path, LogManager::EventType::screenshot);
    const LogManager::LogEvent before = history.events()[0];

    LogCapture log;
    TRUVFormatMigration::run(history, *defaults);
    QVERIFY(log.hasLine("TRUVFormatMigration: migrated 1 file(s) to PNG"));
    QVERIFY(log.contains("TRUVFormatMigration: failed for " + broken + ": "));
    QVERIFY(!QFile::exists(legacy));
    QCOMPARE(HistoryFixture::read(f.captures + "/a.png"), taken);
    const QString migrated = f.captures + "/a 1.png";
    const QByteArray written = HistoryFixture::read(migrated);
    QCOMPARE(QImage::fromData(written).size(), QSize(4, 4));
    QVERIFY(!written.contains("pHYs"));  // no density in the migrated file
    QCOMPARE(history.events()[0].id, before.id);
    QCOMPARE(history.events()[0].date, before.date);
    QCOMPARE(history.events()[0].fileName, "a 1.png");
    QCOMPARE(HistoryFixture::read(broken), brokenBytes);
    QCOMPARE(defaults->boolValue("TRUVFormatMigrationCompleted"), std::optional<bool>(true));

    // The next launch tries nothing, not even the file that failed.
    log.clear();
    TRUVFormatMigration::run(history, *defaults);
    QVERIFY(log.lines().isEmpty());
    QCOMPARE(HistoryFixture::read(broken), brokenBytes);
  }

  void aLegacyFileNamedPngGetsTheNextName() {
    HistoryFixture f;
    const QString disguised = f.write("shot.png", container("TRUV", 0, pngOf(2, 3)));
    auto defaults = UserDefaults::makeScratch();
    LogManager history(f.store, f.access(), Scheduler::main());
    history.addEvent(disguised, LogManager::EventType::screenshot);
    TRUVFormatMigration::run(history, *defaults);
    QVERIFY(!QFile::exists(disguised));
    QCOMPARE(history.events()[0].fileName, "shot 1.png");
    QCOMPARE(QImage(f.captures + "/shot 1.png").size(), QSize(2, 3));
  }

  // The record moves first; when it cannot, the new PNG goes and the old file stays named.
  void aFailedRecordUpdateRemovesTheNewFile() {
    HistoryFixture f;
    const QString legacy = f.write("a.truv", container("TRUV", 0, pngOf(2, 2)));
    auto defaults = UserDefaults::makeScratch();
    LogManager history(f.store, f.access(), Scheduler::main());
    history.addEvent(legacy, LogManager::EventType::screenshot);
    f.privateFolders->insert(f.captures + "/a.png");  // the record may not point there
    LogCapture log;
    TRUVFormatMigration::run(history, *defaults);
    QVERIFY(log.contains("TRUVFormatMigration: failed for " + legacy + ": The file could not be found on disk."));
    QVERIFY(!log.contains("migrated"));
    QVERIFY(QFile::exists(legacy));
    QVERIFY(!QFile::exists(f.captures + "/a.png"));
    QCOMPARE(history.events()[0].fileName, "a.truv");
  }

  void uniqueDestinations() {
    HistoryFixture f;
    QCOMPARE(uniquePNGDestination(f.captures + "/a.png"), f.captures + "/a.png");
    f.write("a.png");
    f.write("a 1.png");
    QCOMPARE(uniquePNGDestination(f.captures + "/a.png"), f.captures + "/a 2.png");
  }

  void imagesLoadAtTheirRecordedDensity() {
    HistoryFixture f;
    const QString dense = f.write("dense.png", pngOf(200, 100, 5669));  // 144 pixels per inch
    const QImage loaded = loadImageAtPointSize(dense);
    QVERIFY(qAbs(loaded.devicePixelRatio() - 2.0) < 0.01);
    QCOMPARE(loaded.deviceIndependentSize().toSize(), QSize(100, 50));

    // Without a density chunk: the screen's ratio, not Qt's default of 96 dpi.
    QByteArray bare;
    QVERIFY(!TRUVFormatMigration::writePNG(QImage::fromData(pngOf(10, 10)), f.captures + "/bare.png"));
    bare = HistoryFixture::read(f.captures + "/bare.png");
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(imagePointScale(bare), screen ? screen->devicePixelRatio() : 2.0);
    // writePNG never replaces a file.
    QVERIFY(TRUVFormatMigration::writePNG(QImage(1, 1, QImage::Format_RGB32), f.captures + "/bare.png"));
    QCOMPARE(HistoryFixture::read(f.captures + "/bare.png"), bare);
  }
};

QUILLORA_TEST_MAIN(TRUVFormatMigrationTest)
#include "test_truv_format_migration.moc"
