#include "platform/testing/test_registry.h"

#include "platform/foundation/subsystem_diagnostics_buffer.h"
#include "tools/conversion/capture_history_image_conversion.h"
#include "tools/conversion/tests/conversion_test_support.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QRegularExpression>
#include <QThread>
#include <QTest>

namespace {

CaptureHistoryImageConversionResult convertListed(ConversionFixture& f, const QString& source, ImageFormat format,
                                                  std::optional<QString> preferred = std::nullopt) {
  CaptureHistoryImageConversionRequest request;
  request.source = source;
  request.format = format;
  request.preferredBaseName = std::move(preferred);
  request.outputFolder = f.saveLocation;
  request.route = HostCaptureHistoryImageDiagnosticsRoute::singleFileSheet;
  request.allowedSources = allowedImageConversionSources(*f.log, &f.web);
  return CaptureHistoryImageConversion::convert(request);
}

}  // namespace

class TestCaptureHistoryImageConversion : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { ImageEncoderTools::setSearchFoldersForTesting(std::nullopt); }

  // Converted files never overwrite: "(converted)", then the first free "(converted N)".
  void writesFreeConvertedNamesIntoTheSubfolder() {
    ConversionFixture f;
    const QString shot = f.addShot(QStringLiteral("Shot 1.png"));
    const auto first = convertListed(f, shot, ImageFormat::webp);
    QVERIFY2(first.ok(), qPrintable(first.errorDescription));
    QCOMPARE(*first.path, f.converted(QStringLiteral("Shot 1 (converted).webp")));
    QCOMPARE(runSystemTool(QStringLiteral("/usr/bin/webpinfo"), {*first.path}), 0);
    const auto second = convertListed(f, shot, ImageFormat::webp);
    QCOMPARE(second.path.value_or(QString()), f.converted(QStringLiteral("Shot 1 (converted 2).webp")));

    const auto jpeg = convertListed(f, shot, ImageFormat::jpeg);
    QCOMPARE(jpeg.path.value_or(QString()), f.converted(QStringLiteral("Shot 1 (converted).jpeg")));
    QCOMPARE(QImage(*jpeg.path).size(), QSize(64, 48));

    // A gap is filled first: number 2 free, 3 taken.
    QFile::remove(f.converted(QStringLiteral("Shot 1 (converted 2).webp")));
    QFile(f.converted(QStringLiteral("Shot 1 (converted 3).webp"))).open(QIODevice::WriteOnly);
    QCOMPARE(convertListed(f, shot, ImageFormat::webp).path.value_or(QString()),
             f.converted(QStringLiteral("Shot 1 (converted 2).webp")));
    QVERIFY(QFileInfo(f.converted(QStringLiteral("Shot 1 (converted 3).webp"))).size() == 0);
    QCOMPARE(QFileInfo(shot).exists(), true);
    // No staging file is left behind.
    QCOMPARE(QDir(f.converted({})).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression(QStringLiteral("^\\."))),
             QStringList{});
  }

  void preferredNamesAreCleaned_data() {
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spaces only") << "   " << "Shot (converted).png";
    QTest::newRow("path and colon") << "a/b:c" << "b-c (converted).png";
    QTest::newRow("dots only") << "..." << "Shot (converted).png";
    QTest::newRow("tab inside") << "a\tb" << "ab (converted).png";
    QTest::newRow("dots kept") << ".x." << ".x. (converted).png";
  }
  void preferredNamesAreCleaned() {
    QFETCH(QString, preferred);
    QFETCH(QString, expected);
    ConversionFixture f;
    const QString shot = f.addShot(QStringLiteral("Shot.png"));
    const auto result = convertListed(f, shot, ImageFormat::png, preferred);
    QCOMPARE(result.path.value_or(result.errorDescription), f.converted(expected));
  }

  // Only captures the histories list, on disk, reached by any spelling of their path.
  void refusesWhatTheHistoriesDoNotList() {
    ConversionFixture f;
    const QString listed = f.addShot(QStringLiteral("Listed.png"));
    const QString loose = f.history.write(QStringLiteral("Loose.png"), "png");
    const auto refused = convertListed(f, loose, ImageFormat::png);
    QCOMPARE(refused.conversionError, std::optional(CaptureHistoryImageConversionError::Kind::notAllowed));
    QCOMPARE(refused.errorDescription,
             QStringLiteral("Only screenshots and web captures listed in capture history on disk can be converted."));
    QVERIFY(!QFileInfo::exists(f.converted({})));

    f.log->addEvent(f.history.write(QStringLiteral("Movie.mov"), "mov"), HistoryRecordType::recording);
    QVERIFY(!isImageConversionSourceAllowed(f.history.captures + QStringLiteral("/Movie.mov"),
                                            allowedImageConversionSources(*f.log, &f.web)));

    const QString dotted = f.history.captures + QStringLiteral("/sub/../Listed.png");
    QVERIFY(convertListed(f, dotted, ImageFormat::bmp).ok());
    QFile::remove(listed);
    QCOMPARE(convertListed(f, listed, ImageFormat::png).conversionError,
             std::optional(CaptureHistoryImageConversionError::Kind::notAllowed));

    // A web capture of the web history is a source too.
    const QString page = QDir(f.history.home.filePath("Web")).filePath(QStringLiteral("Page.png"));
    QDir().mkpath(QFileInfo(page).absolutePath());
    QImage(20, 20, QImage::Format_RGB32).save(page, "PNG");
    f.web.add(page, QDateTime::currentDateTime());
    QVERIFY(convertListed(f, page, ImageFormat::tiff).ok());
  }

  void failuresSayWhy() {
    ConversionFixture f;
    const QString notImage = f.history.write(QStringLiteral("Broken.png"), "not an image");
    f.log->addEvent(notImage, HistoryRecordType::screenshot);
    const auto broken = convertListed(f, notImage, ImageFormat::jpeg);
    QCOMPARE(broken.errorDescription, QStringLiteral("The file does not contain a raster image."));

    const QString shot = f.addShot(QStringLiteral("Shot.png"));
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{});
    QCOMPARE(convertListed(f, shot, ImageFormat::webp).errorDescription,
             QStringLiteral("WebP conversion requires cwebp CLI tool installed."));
    QCOMPARE(QDir(f.converted({})).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // A file where the subfolder belongs.
    ConversionFixture g;
    const QString other = g.addShot(QStringLiteral("Other.png"));
    QFile(QDir(g.saveLocation).filePath(QStringLiteral("Quillora Converted"))).open(QIODevice::WriteOnly);
    QCOMPARE(convertListed(g, other, ImageFormat::png).errorDescription,
             QStringLiteral("Could not create the output folder."));
  }

  // Lines go to the route's buffer, and only while its session is open.
  void diagnosticsFollowTheRoute() {
    ConversionFixture f;
    const QString shot = f.addShot(QStringLiteral("Shot.png"));
    SubsystemDiagnosticsBuffer::endConverterSession();
    QVERIFY(convertListed(f, shot, ImageFormat::png).ok());
    QVERIFY(SubsystemDiagnosticsBuffer::singleFileConverter().lines().filter(QStringLiteral("Saved converted image")).isEmpty());
    SubsystemDiagnosticsBuffer::beginConverterSession(QStringLiteral("test"));
    const auto result = convertListed(f, shot, ImageFormat::png);
    const QStringList lines = SubsystemDiagnosticsBuffer::singleFileConverter().lines();
    SubsystemDiagnosticsBuffer::endConverterSession();
    QVERIFY(lines.join('\n').contains(QStringLiteral("[info] [image.convert] Saved converted image")));
    QVERIFY(lines.join('\n').contains(QStringLiteral("    bytes=") + QString::number(QFileInfo(*result.path).size())));
  }

  // The convert sheets' door: the work off the interface thread, the answer back on it.
  void theAsyncDoorAnswersOnTheInterfaceThread() {
    ConversionFixture f;
    const QString shot = f.history.write(QStringLiteral("Loose.png"), "png");
    // Not listed: the door refuses, and says so once.
    QObject context;
    int calls = 0;
    QString error;
    convertCaptureHistoryImage(shot, ImageFormat::png, std::nullopt, f.saveLocation,
                               HostCaptureHistoryImageDiagnosticsRoute::singleFileSheet, &context,
                               [&](const CaptureHistoryImageConversionResult& result) {
                                 ++calls;
                                 QCOMPARE(QThread::currentThread(), qApp->thread());
                                 error = result.errorDescription;
                               });
    QTRY_COMPARE(calls, 1);
    QCOMPARE(error, CaptureHistoryImageConversionError::description(CaptureHistoryImageConversionError::Kind::notAllowed));
  }
};

QUILLORA_TEST_MAIN(TestCaptureHistoryImageConversion)
#include "test_capture_history_image_conversion.moc"
