#include "platform/testing/test_registry.h"
#include "colour_vision/colour_vision_mapping.h"
#include "archiver/engine/archive_file_helpers.h"
#include "archiver/engine/archive_format.h"
#include "archiver/engine/archiver_engine_error.h"
#include "archiver/engine/archiver_jobs.h"
#include "archiver/engine/archiver_progress.h"
#include "archiver/engine/archiver_supported_archive.h"
#include "archiver/engine/archiver_tool_failure.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

using ArchiverSupportedArchive::DropClassification;
using Kind = ArchiverSupportedArchive::Kind;

Q_DECLARE_METATYPE(std::optional<Kind>)
Q_DECLARE_METATYPE(DropClassification)

namespace {

void useAppearance(bool dark) {
  QPalette palette;
  palette.setColor(QPalette::Window, dark ? QColor(28, 28, 30) : QColor(242, 242, 242));
  palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
  QGuiApplication::setPalette(palette);
}

// The colour the symbol is drawn in: the most covered pixel of the image.
QColor symbolColour(const QImage& image) {
  QColor best;
  int bestAlpha = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > bestAlpha) {
        bestAlpha = c.alpha();
        best = c;
      }
    }
  return best;
}

}  // namespace

class ArchiverVocabularyTest : public QObject {
  Q_OBJECT

 private slots:
  void kindsByName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<Kind>>("expected");
    QTest::newRow("upper compound") << "/x/Photos.TAR.GZ" << std::optional(Kind::tarGzip);
    QTest::newRow("tgz") << "photos.tgz" << std::optional(Kind::tarGzip);
    QTest::newRow("gz alone") << "notes.gz" << std::optional(Kind::gzip);
    QTest::newRow("tar.zst") << "data.tar.zst" << std::optional(Kind::tarZstd);
    QTest::newRow("zst alone") << "data.zst" << std::optional<Kind>();
    QTest::newRow("tbz2") << "a.tbz2" << std::optional(Kind::tarBzip2);
    QTest::newRow("tar.xz") << "a.tar.xz" << std::optional(Kind::tarXz);
    QTest::newRow("xz") << "a.xz" << std::optional(Kind::xz);
    QTest::newRow("dmg any case") << "disk.DMG" << std::optional(Kind::dmg);
    QTest::newRow("7z") << "/folder.with.dots/b.7z" << std::optional(Kind::sevenZip);
    QTest::newRow("text") << "readme.txt" << std::optional<Kind>();
    QTest::newRow("no extension") << "Makefile" << std::optional<Kind>();
    QTest::newRow("dot in folder only") << "/tmp/x.zip/readme" << std::optional<Kind>();
    QTest::newRow("hidden name only") << ".zip" << std::optional<Kind>();
  }
  void kindsByName() {
    QFETCH(QString, path);
    QFETCH(std::optional<Kind>, expected);
    QCOMPARE(ArchiverSupportedArchive::kind(path), expected);
  }

  void labelsAreDistinct() {
    QStringList labels;
    for (Kind k : ArchiverSupportedArchive::allKinds()) labels << ArchiverSupportedArchive::displayName(k);
    QCOMPARE(labels.size(), 13);
    QCOMPARE(labels.join(' '), QStringLiteral("ZIP 7Z RAR TAR TAR.GZ TAR.BZ2 TAR.XZ TAR.ZST DMG ISO GZ BZ2 XZ"));
  }

  void drops_data() {
    using Case = DropClassification::Case;
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<DropClassification>("expected");
    QTest::newRow("ambiguous") << QStringList{"/d/a.zip", "/d/notes.txt"}
                               << DropClassification{Case::ambiguous, {"/d/a.zip"}, {"/d/notes.txt"}};
    QTest::newRow("several archives, in order")
        << QStringList{"/d/a.zip", "/d/b.7z"} << DropClassification{Case::multipleArchives, {"/d/a.zip", "/d/b.7z"}, {}};
    QTest::newRow("one archive") << QStringList{"/d/a.zip"} << DropClassification{Case::extract, {"/d/a.zip"}, {}};
    QTest::newRow("files") << QStringList{"/d/notes.txt", "/d/photo.png"}
                           << DropClassification{Case::create, {}, {"/d/notes.txt", "/d/photo.png"}};
    QTest::newRow("empty") << QStringList{} << DropClassification{Case::create, {}, {}};
  }
  void drops() {
    QFETCH(QStringList, dropped);
    QFETCH(DropClassification, expected);
    QCOMPARE(ArchiverSupportedArchive::classifyDrop(dropped), expected);
  }

  void rawValuesReadBackExactly() {
    for (const char* bad : {"ZIP", "7z", "", "None", "Zip "}) {
      QVERIFY(!fromRawValue<ArchiveFormat>(bad));
      QVERIFY(!fromRawValue<ArchiveCompressionLevel>(bad));
      QVERIFY(!fromRawValue<ZipEncryptionMethod>(bad));
    }
    for (ArchiveFormat f : allCases<ArchiveFormat>()) QCOMPARE(fromRawValue<ArchiveFormat>(rawValue(f)), f);
    QCOMPARE(rawValue(ArchiveFormat::sevenZip), QStringLiteral("sevenZip"));
    QCOMPARE(allCases<ArchiveCompressionLevel>(),
             (QList{ArchiveCompressionLevel::none, ArchiveCompressionLevel::low, ArchiveCompressionLevel::medium,
                    ArchiveCompressionLevel::high}));
    QCOMPARE(fromRawValue<ZipEncryptionMethod>("zipCrypto"), ZipEncryptionMethod::zipCrypto);
    QCOMPARE(rawValue(ArchiveOperation::extract), QStringLiteral("extract"));
    QCOMPARE(rawValue(ArchiverProgress::Stage::finalizing), QStringLiteral("finalizing"));
  }

  void compressionLevelsGiveToolSettings_data() {
    QTest::addColumn<ArchiveCompressionLevel>("level");
    QTest::addColumn<QString>("mx");
    QTest::addColumn<std::optional<QString>>("gzip");
    QTest::newRow("none") << ArchiveCompressionLevel::none << "-mx0" << std::optional<QString>();
    QTest::newRow("low") << ArchiveCompressionLevel::low << "-mx1" << std::optional<QString>("-1");
    QTest::newRow("medium") << ArchiveCompressionLevel::medium << "-mx5" << std::optional<QString>("-6");
    QTest::newRow("high") << ArchiveCompressionLevel::high << "-mx9" << std::optional<QString>("-9");
  }
  void compressionLevelsGiveToolSettings() {
    QFETCH(ArchiveCompressionLevel, level);
    QFETCH(QString, mx);
    QFETCH(std::optional<QString>, gzip);
    QCOMPARE(sevenZipAddArguments(level), (QStringList{"a", "-y", "-bsp1", "-bso1", "-mmt=on", mx}));
    QCOMPARE(gzipEnvironmentValue(level), gzip);
  }

  void errorTexts_data() {
    QTest::addColumn<ArchiverEngineError>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("no message") << ArchiverEngineError::operationFailed(-1, "") << "Operation failed (exit code -1).";
    QTest::newRow("spaces are a message") << ArchiverEngineError::operationFailed(2, "   ") << "   ";
    QTest::newRow("tool message") << ArchiverEngineError::operationFailed(2, "ERROR: disk full") << "ERROR: disk full";
    QTest::newRow("missing tool") << ArchiverEngineError::binaryMissing("7-Zip") << "7-Zip was not found.";
    QTest::newRow("missing nameless") << ArchiverEngineError::binaryMissing("") << " was not found.";
    QTest::newRow("empty") << ArchiverEngineError::emptyItems() << "Add at least one file or folder to archive.";
    QTest::newRow("password")
        << ArchiverEngineError::requiresPassword() << "This archive is encrypted. Enter the password to continue.";
    QTest::newRow("wrong") << ArchiverEngineError::wrongPassword() << "Wrong password. Try again.";
    QTest::newRow("cancelled") << ArchiverEngineError::cancelled() << "Cancelled.";
  }
  void errorTexts() {
    QFETCH(ArchiverEngineError, error);
    QFETCH(QString, text);
    QCOMPARE(error.errorDescription(), text);
  }

  // A tool's failure in plain words, its text read before its status: unzip's status 50 and its
  // "checkdir" errors are a full disk or a damaged archive only when the text says so.
  void toolFailuresSayWhatHappened_data() {
    using Tool = ArchiverToolFailure::Tool;
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said");
    const QString sameName = "Some items could not be placed: the archive holds a file and a folder (or a link) of the same name.";
    const QString full = "The disk is full: the archive could not be extracted.";
    QTest::newRow("unzip 50, a folder in the way")
        << int(Tool::unzip) << 50 << "error:  cannot delete old out/d\n        Is a directory" << sameName;
    QTest::newRow("unzip 50, full") << int(Tool::unzip) << 50 << "write error (disk full?).  Continue? (y/n/^C)" << full;
    QTest::newRow("unzip 50, nothing said") << int(Tool::unzip) << 50 << "" << "unzip could not write some of the files.";
    QTest::newRow("unzip 2, checkdir")
        << int(Tool::unzip) << 2 << "checkdir error:  out/d exists but is not directory\n unable to process d/x." << sameName;
    QTest::newRow("unzip 2, nothing said")
        << int(Tool::unzip) << 2 << "" << "The archive is damaged, or it is not the kind of archive its name says.";
    QTest::newRow("7-Zip, p7zip's link") << int(Tool::sevenZip) << 2
                                         << "ERROR: Temporary link file is not empty : out/f\nERROR: Cannot create symbolic "
                                            "link : errno=17 : File exists : out/f"
                                         << sameName;
    // A gzip tar cut short, read through gzip or through pigz.
    const QString cut = "The archive is incomplete: it ends before its last entry (a download may have stopped early).";
    QTest::newRow("tar, gzip cut short") << int(Tool::tar) << 2 << "gzip: stdin: unexpected end of file\ntar: Child returned "
                                                                   "status 1\ntar: Error is not recoverable: exiting now"
                                         << cut;
    QTest::newRow("tar, pigz cut short") << int(Tool::tar) << 2 << "pigz: skipping: <stdin>: corrupted -- incomplete deflate "
                                                                   "data\ntar: Child returned status 1"
                                         << cut;
    QTest::newRow("7-Zip, full") << int(Tool::sevenZip) << 2 << "ERROR: errno=28 : No space left on device : out/big" << full;
  }
  void toolFailuresSayWhatHappened() {
    QFETCH(int, tool);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, said);
    QCOMPARE(ArchiverToolFailure::describe(ArchiverToolFailure::Tool(tool), ArchiverToolFailure::Work::extract, status,
                                           text),
             said);
  }

  void archiveBaseNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::newRow("spaces and upper compound") << " Photos.TAR.GZ \n" << "Photos";
    QTest::newRow("unsafe characters") << "a:b?.zip" << "ab";
    QTest::newRow("all unsafe characters") << "x\\/:*?\"<>|y.7z" << "xy";
    QTest::newRow("other extension kept") << "notes.txt" << "notes.txt";
    QTest::newRow("first suffix wins") << "a.tar.tgz" << "a.tar";
    QTest::newRow("long") << QString(250, 'n') << QString(200, 'n');
  }
  void archiveBaseNames() {
    QFETCH(QString, name);
    QFETCH(QString, base);
    QCOMPARE(archiveBaseName(name), base);
  }

  void dropLastCharactersNeverGoesBelowEmpty() {
    QCOMPARE(dropLastCharacters("archive.zip", 4), QStringLiteral("archive"));
    QCOMPARE(dropLastCharacters("abc", 3), QString());
    QCOMPARE(dropLastCharacters("abc", 10), QString());
    QCOMPARE(dropLastCharacters("abc", 0), QStringLiteral("abc"));
  }

  void cancelFlagIsSharedAndStaysRaised() {
    auto flag = std::make_shared<ArchiverUserCancelFlag>();
    const auto query = ArchiverUserCancelFlag::query(flag);
    QVERIFY(!query());
    flag->cancel();
    QVERIFY(query());
  }

  void formatSymbolsFollowColourSettingsAndAppearance() {
    ColorVisionSettings white;
    white.useWhiteMenuIcons = true;
    const QColor zipBlue = QColor::fromRgbF(0.2f, 0.45f, 0.95f);
    const auto near = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
    };

    setColorVisionSettingsSource([] { return ColorVisionSettings{}; });
    useAppearance(true);
    for (ArchiveFormat format : allCases<ArchiveFormat>()) {
      const QImage image = menuSymbolImage(format);
      QCOMPARE(image.size(), QSize(16, 16));
      QVERIFY(symbolColour(image).alpha() == 255);
      QCOMPARE(image.pixelColor(0, 0).alpha(), 0);  // a symbol, not a filled square
    }
    QVERIFY(near(symbolColour(menuSymbolImage(ArchiveFormat::zip)), zipBlue));  // dark, white icons off

    setColorVisionSettingsSource([white] { return white; });
    useAppearance(false);
    QVERIFY(near(symbolColour(menuSymbolImage(ArchiveFormat::zip)), zipBlue));  // light: keeps its colour
    useAppearance(true);
    for (ArchiveFormat format : allCases<ArchiveFormat>())
      QCOMPARE(symbolColour(menuSymbolImage(format)), QColor(Qt::white));
    setColorVisionSettingsSource({});
  }
};

QUILLORA_TEST_MAIN(ArchiverVocabularyTest)
#include "test_archiver_vocabulary.moc"
