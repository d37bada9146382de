#include "platform/testing/test_registry.h"
#include "platform/testing/log_capture.h"
#include "platform/testing/tmpfs_volume.h"
#include "capture/screenshot/heif_image_writer.h"
#include "capture/screenshot/image_io_encoding.h"
#include "history/capture_image_decoding.h"
#include "markup/markup_image_export.h"
#include "markup/png_text_chunks.h"
#include "markup/redaction_effects.h"
#include "markup_test_support.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>
#include <cstdio>
#include <thread>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace MarkupTestSupport;

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The picture the tables below make their files from.
QStringList picture8() { return {"-size", "320x200", "gradient:#203040-#e0c090"}; }

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What ImageMagick's identify makes of the file (its own reading, not Qt's): "PNG 64x48".
QString identifiedFormat(const QString& path) {
  const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
  if (identify.isEmpty()) return {};
  QProcess process;
  process.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %wx%h"), path});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// ImageMagick on the command line: its output, or the error it gave.
QString magick(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("/usr/bin/") + tool, arguments);
  if (!process.waitForFinished(60000)) return QStringLiteral("(did not finish)");
  return QString::fromUtf8(process.readAll()).trimmed();
}

// A screenshot-like picture: flat panels, a gradient, text and lines.
QImage screenLikeImage() {
  QImage image(1280, 800, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 800);
  sky.setColorAt(0, QColor(30, 60, 120));
  sky.setColorAt(1, QColor(160, 190, 230));
  painter.fillRect(image.rect(), sky);
  painter.fillRect(QRect(80, 60, 700, 500), QColor(246, 246, 246));
  painter.fillRect(QRect(80, 60, 700, 32), QColor(222, 222, 226));
  painter.setPen(QColor(30, 30, 30));
  QFont font;
  font.setPixelSize(15);
  painter.setFont(font);
  for (int line = 0; line < 24; ++line)
    painter.drawText(QPoint(100, 120 + line * 18), QStringLiteral("Line %1 of a document on the screen").arg(line));
  painter.setPen(QPen(QColor(200, 40, 40), 3));
  painter.drawEllipse(QRect(860, 200, 300, 300));
  return image;
}

// An uncompressed RGB TIFF of one grey page whose EXIF directory holds the date it was taken,
// as a camera or scanner writes it.
QByteArray tiffWithExif(quint16 width, quint16 height) {
  QByteArray bytes;
  const auto u16 = [&](quint32 v) { bytes.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
  const auto u32 = [&](quint32 v) { u16(v & 0xffff); u16(v >> 16); };
  const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
    u16(tag), u16(type), u32(count);
    if (type == 3 && count == 1) u16(value), u16(0);
    else u32(value);
  };
  constexpr quint32 kEntries = 10, kIfd = 8, kBits = kIfd + 2 + 12 * kEntries + 4, kExif = kBits + 6,
                    kDate = kExif + 2 + 12 + 4, kPixels = kDate + 20;
  bytes.append("II*\0", 4);
  u32(kIfd);
  u16(kEntries);
  entry(256, 3, 1, width);
  entry(257, 3, 1, height);
  entry(258, 3, 3, kBits);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, 1, kPixels);
  entry(277, 3, 1, 3);
  entry(278, 3, 1, height);
  entry(279, 4, 1, quint32(width) * height * 3);
  entry(34665, 4, 1, kExif);
  u32(0);
  u16(8), u16(8), u16(8);
  u16(1);
  entry(36867, 2, 20, kDate);
  u32(0);
  bytes.append("2026:12:28 10:00:00\0", 20);
  bytes.append(QByteArray(int(width) * height * 3, char(0x80)));
  return bytes;
}

// Every picture a file holds beyond its first page, as a reader could show it: its other pages
// and each embedded image exiftool finds (EXIF, XMP and Photoshop thumbnails, previews). Each is
// written out as a PNG three times its size, for OCR.
QStringList picturesBeyondTheFirstPage(const QString& file, const QString& into) {
  QStringList found;
  const int pages = int(magick("identify", {"-format", "x", file}).size());
  for (int page = 1; page < pages; ++page) {
    const QString out = QDir(into).filePath(QStringLiteral("page%1.png").arg(page));
    if (magick("convert", {QStringLiteral("%1[%2]").arg(file).arg(page), "-resize", "300%", out}).isEmpty()) found << out;
  }
  // Every binary value exiftool finds: a preview must be a picture; any other that is one counts.
  const auto tagsOf = [&](const QStringList& which) {
    QProcess list;
    list.start(QStringLiteral("/usr/bin/exiftool"), QStringList{"-a", "-s", "-s", "-G1"} + which + QStringList{file});
    list.waitForFinished(60000);
    QStringList tags;
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      if (which.isEmpty() ? line.contains("(Binary data") : true)
        tags << line.section(':', 0, 0).remove('[').replace(']', ':').simplified().remove(' ');
    return tags;
  };
  const QStringList previews = tagsOf({"-Preview:all"});
  QStringList tags = previews;
  for (const QString& tag : tagsOf({}))
    if (!tags.contains(tag)) tags << tag;
  for (const QString& tag : tags) {
    QProcess extract;
    extract.start(QStringLiteral("/usr/bin/exiftool"), {"-a", "-b", "-" + tag, file});
    extract.waitForFinished(60000);
    const QImage image = QImage::fromData(extract.readAllStandardOutput());
    const QString out = QDir(into).filePath(QStringLiteral("embedded%1.png").arg(found.size()));
    if (!image.isNull() && image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(out))
      found << out;
    else if (previews.contains(tag))
      found << QStringLiteral("(unreadable %1)").arg(tag);
  }
  return found;
}

// `png` with its iTXt XMP packet stored instead in a chunk of `type` (tEXt, zTXt), as some
// writers store it and readers take it.
QByteArray withXmpStoredAs(const QByteArray& png, const QByteArray& type) {
  QByteArray out = png.left(8);
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
    QByteArray chunkType = png.mid(at + 4, 4), data = png.mid(at + 8, length);
    const QByteArray keyword = "XML:com.adobe.xmp";
    if (chunkType == "iTXt" && data.startsWith(keyword + '\0') && data.at(keyword.size() + 1) == 0) {
      const qsizetype language = data.indexOf('\0', keyword.size() + 3), translated = data.indexOf('\0', language + 1);
      const QByteArray text = data.mid(translated + 1);
      data = type == "tEXt" ? keyword + '\0' + text : keyword + QByteArray(2, '\0') + qCompress(text).mid(4);
      out += PngTextChunks::chunk(type, data);
    } else {
      out += png.mid(at, 12 + length);
    }
    at += 12 + length;
  }
  return out;
}

QStringList visibleFiles(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// An entry of an EXIF directory: its value as stored (moved after the directories when longer
// than four bytes), or the place of another directory (`link`), or of the block of data given
// beside the directories (`link` -2).
struct ExifEntry {
  quint16 tag;
  quint16 type;
  quint32 count;
  QByteArray value;
  int link = -1;
};

// A little-endian EXIF APP1 segment of `directories`, the first the first directory and none
// linked as the next, then `data`.
QByteArray exifApp1(const QList<QList<ExifEntry>>& directories, const QByteArray& data) {
  const auto u16 = [](quint32 v) { return QByteArray(1, char(v & 0xff)) + QByteArray(1, char((v >> 8) & 0xff)); };
  const auto u32 = [&](quint32 v) { return u16(v & 0xffff) + u16(v >> 16); };
  QList<quint32> at;
  quint32 end = 8;
  for (const auto& directory : directories) {
    at << end;
    end += 2 + 12 * quint32(directory.size()) + 4;
  }
  QByteArray values;
  QByteArray tiff = QByteArray("II*\0", 4) + u32(8);
  for (const auto& directory : directories) {
    tiff += u16(quint32(directory.size()));
    for (const ExifEntry& entry : directory) {
      tiff += u16(entry.tag) + u16(entry.type) + u32(entry.count);
      if (entry.link >= 0) tiff += u32(at.at(entry.link));
      else if (entry.link == -2) tiff += u32(0xffffffff);  // placed below, once the values are
      else if (entry.value.size() <= 4) tiff += entry.value.leftJustified(4, '\0');
      else {
        tiff += u32(end + quint32(values.size()));
        values += entry.value + QByteArray(entry.value.size() % 2, '\0');
      }
    }
    tiff += u32(0);
  }
  tiff += values;
  tiff.replace(u32(0xffffffff), u32(quint32(tiff.size())));
  tiff += data;
  const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
  return QByteArray::fromHex("ffe1") + QByteArray(1, char((exif.size() + 2) >> 8)) +
         QByteArray(1, char((exif.size() + 2) & 0xff)) + exif;
}

}  // namespace

class MarkupImageExportTest : public QObject {
  Q_OBJECT
  const QImage m_image = noiseImage(64, 48);

 private slots:
  void typesByExtension_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("format");  // -1: none
    QTest::newRow("png") << "png" << int(ImageFormat::png);
    QTest::newRow("JPG") << "JPG" << int(ImageFormat::jpeg);
    QTest::newRow("jpeg") << "jpeg" << int(ImageFormat::jpeg);
    QTest::newRow("tif") << "tif" << int(ImageFormat::tiff);
    QTest::newRow("TIFF") << "TIFF" << int(ImageFormat::tiff);
    QTest::newRow("heic") << "heic" << int(ImageFormat::heic);
    QTest::newRow("webp") << "webp" << -1;
    QTest::newRow("gif") << "gif" << -1;
    QTest::newRow("none") << "" << -1;
  }
  void typesByExtension() {
    QFETCH(QString, extension);
    QFETCH(int, format);
    const std::optional<ImageFormat> type = imageTypeForExtension(extension);
    QCOMPARE(type.has_value(), format >= 0);
    if (type) QCOMPARE(int(*type), format);
  }

  void editedCopyNames() {
    QTemporaryDir dir;
    QCOMPARE(editedCopyURL(dir.filePath("photo.JPG")), dir.filePath("photo-edited.JPG"));
    QCOMPARE(editedCopyURL(dir.filePath("page.webp")), dir.filePath("page-edited.png"));
    QCOMPARE(editedCopyURL(dir.filePath("notes")), dir.filePath("notes-edited.png"));
    touch(dir.filePath("a-edited.png"));
    touch(dir.filePath("a-edited 2.png"));
    QCOMPARE(editedCopyURL(dir.filePath("a.png")), dir.filePath("a-edited 3.png"));
    // A dangling link occupies its name too.
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("b-edited.png")));
    QCOMPARE(editedCopyURL(dir.filePath("b.png")), dir.filePath("b-edited 2.png"));
    QCOMPARE(visibleFiles(dir.path()).size(), 3);  // it only looked
  }

  void writesTheExtensionsType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("identified");
    QTest::newRow("JPG") << "photo-edited.JPG" << "JPEG";
    QTest::newRow("png") << "shot-edited.png" << "PNG";
    QTest::newRow("tiff") << "scan-edited.tif" << "TIFF";
    QTest::newRow("gif holds PNG") << "anim.gif" << "PNG";
    QTest::newRow("heic") << "shot-edited.heic" << "HEIC";
  }
  void writesTheExtensionsType() {
    QFETCH(QString, name);
    QFETCH(QString, identified);
    if (identified == QLatin1String("HEIC") &&
        !ImageIOEncoding::writableTypeIdentifiers().contains(ImageFormat(ImageFormat::heic).typeIdentifier()))
      QSKIP("libheif has no HEVC encoder here");
    QTemporaryDir dir;
    QString written;
    QVERIFY(writeImage(m_image, dir.filePath(name), ImageWriteTarget::newCopy, &written));
    QCOMPARE(written, dir.filePath(name));
    QCOMPARE(visibleFiles(dir.path()), QStringList{name});  // no staging file left behind
    const QString format = identifiedFormat(written);
    if (format.isEmpty()) QSKIP("identify is not installed");
    QCOMPARE(format, identified + QStringLiteral(" 64x48"));
  }

  void aCopyNeverReplacesAFileThatAppearedMeanwhile() {
    QTemporaryDir dir;
    const QString copy = editedCopyURL(dir.filePath("a.png"));
    touch(copy, "someone else's file");  // taken between choosing the name and writing
    QString written;
    QVERIFY(writeImage(m_image, copy, ImageWriteTarget::newCopy, &written));
    QCOMPARE(contents(copy), QByteArray("someone else's file"));
    QVERIFY(written != copy);
    QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(copy).absolutePath());
    QCOMPARE(QImage(written).size(), m_image.size());
  }

  void inPlaceReplacesAtomicallyAndKeepsPermissions() {
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.png");
    touch(path, "old");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString written;
    QVERIFY(writeImage(m_image, path, ImageWriteTarget::inPlace, &written));
    QCOMPARE(written, path);
    QCOMPARE(QImage(path).size(), m_image.size());
    // Still private to its owner, not the 0644 a new file would get.
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    QVERIFY(permissions.testFlag(QFileDevice::WriteOwner));
    QVERIFY(!permissions.testFlag(QFileDevice::ReadGroup) && !permissions.testFlag(QFileDevice::ReadOther));
    QCOMPARE(visibleFiles(dir.path()), QStringList{"shot.png"});

    // Through a link: the file it names is updated and the link stays.
    QDir(dir.path()).mkdir("real");
    touch(dir.filePath("real/target.png"), "old");
    QVERIFY(QFile::link(dir.filePath("real/target.png"), dir.filePath("link.png")));
    QVERIFY(writeImage(m_image, dir.filePath("link.png"), ImageWriteTarget::inPlace));
    QVERIFY(QFileInfo(dir.filePath("link.png")).isSymLink());
    QCOMPARE(QImage(dir.filePath("real/target.png")).size(), m_image.size());
  }

  // A save in place keeps how the file was encoded, as ImageMagick (which wrote it) reads it: a
  // TIFF its compression, so it stays about as large, and a JPEG its colour sampling.
  void aSaveInPlaceKeepsTheFilesOwnEncoding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("property");  // what identify reports of the file
    QTest::newRow("LZW TIFF") << "Shot.tif" << QStringList{"-compress", "lzw"} << "%C";
    QTest::newRow("Deflate TIFF") << "Shot.tiff" << QStringList{"-compress", "zip"} << "%C";
    QTest::newRow("JPEG 4:4:4") << "Shot.jpg" << QStringList{"-quality", "92", "-sampling-factor", "4:4:4"}
                                << "%[jpeg:sampling-factor]";
    QTest::newRow("JPEG 4:2:2") << "Shot.jpeg" << QStringList{"-quality", "92", "-sampling-factor", "4:2:2"}
                                << "%[jpeg:sampling-factor]";
  }
  void aSaveInPlaceKeepsTheFilesOwnEncoding() {
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, property);
    QTemporaryDir folder;
    const QString source = folder.filePath("source.png");
    QVERIFY(screenLikeImage().save(source, "PNG"));
    const QString shot = folder.filePath(name);
    QCOMPARE(magick("convert", QStringList{source} + options + QStringList{shot}), QString());
    const QString before = magick("identify", {"-format", property, shot});
    QVERIFY2(!before.isEmpty() && before != "None", qPrintable(before));
    const qint64 size = QFileInfo(shot).size();

    QImage edited(shot);
    QVERIFY(!edited.isNull());
    {
      QPainter painter(&edited);
      painter.setPen(QPen(QColor(240, 30, 30), 6));
      painter.drawLine(100, 700, 900, 600);
    }
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    QCOMPARE(magick("identify", {"-format", property, shot}), before);
    QVERIFY2(QFileInfo(shot).size() <= size * 6 / 5,
             qPrintable(QStringLiteral("%1 bytes, %2 before").arg(QFileInfo(shot).size()).arg(size)));
    QCOMPARE(QImage(shot).size(), edited.size());
  }

  // A one-rectangle edit saved in place writes what the file was, as ImageMagick reads it: every
  // page, the bit depth and the compression; outside the rectangle (and on the other pages) the
  // pixels are exactly what they were.
  void aSaveInPlaceKeepsPagesAndDepth_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("make");  // ImageMagick's arguments before the file's name
    QTest::addColumn<bool>("asCopy");  // written as the "-edited" copy of the file
    const QStringList deep{"-size", "640x400", "gradient:#102030-#f0d0a0", "-depth", "16"};
    const QStringList second{"-size", "640x400", "gradient:#80ff20-#2010f0", "-depth", "16"};
    for (const bool asCopy : {false, true}) {
      const QString door = asCopy ? QStringLiteral(", copy") : QString();
      QTest::newRow(qPrintable(QStringLiteral("2-page LZW TIFF") + door)) << "Shot.tif" << (deep + second + QStringList{"-compress", "lzw"}) << asCopy;
      // Smaller, of the same shape, and as light on average: still a page of its own.
      QTest::newRow(qPrintable(QStringLiteral("2-page TIFF, a smaller page of its own") + door))
          << "Shot.tif"
          << QStringList{"-size", "640x400", "xc:white", "-fill", "black", "-draw", "rectangle 20,20 200,60",
                         "-size", "320x200", "xc:white", "-fill", "black", "-draw", "rectangle 250,160 300,180",
                         "-type", "TrueColor", "-compress", "lzw"}
          << asCopy;
      QTest::newRow(qPrintable(QStringLiteral("16-bit TIFF") + door)) << "Shot.tiff" << deep << asCopy;
      QTest::newRow(qPrintable(QStringLiteral("16-bit Deflate TIFF") + door)) << "Shot.tif" << (deep + QStringList{"-compress", "zip"}) << asCopy;
      QTest::newRow(qPrintable(QStringLiteral("16-bit PNG") + door)) << "Shot.png" << deep << asCopy;
      QTest::newRow(qPrintable(QStringLiteral("16-bit grey PNG") + door)) << "Shot.png" << (deep + QStringList{"-colorspace", "Gray"}) << asCopy;
      QTest::newRow(qPrintable(QStringLiteral("16-bit grey TIFF") + door)) << "Shot.tif" << (deep + QStringList{"-colorspace", "Gray"}) << asCopy;
    }
  }
  void aSaveInPlaceKeepsPagesAndDepth() {
    QFETCH(QString, name);
    QFETCH(QStringList, make);
    QFETCH(bool, asCopy);
    QTemporaryDir folder;
    const QString shot = folder.filePath(name);
    QCOMPARE(magick("convert", make + QStringList{shot}), QString());
    const QString before = folder.filePath("before." + QFileInfo(name).suffix());
    QVERIFY(QFile::copy(shot, before));
    const QString layout = "%p:%z:%C:%[channels]:%wx%h;";
    const QString described = magick("identify", {"-format", layout, shot});

    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    const QRect area(100, 100, 120, 40);
    QPainter(&edited).fillRect(area, QColor(240, 30, 30));
    // A copy keeps of the file what a save in place keeps.
    QString written = shot;
    if (asCopy)
      QVERIFY(writeImage(edited, editedCopyURL(shot), ImageWriteTarget::newCopy, &written, nullptr, shot));
    else
      QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    if (asCopy) QCOMPARE(contents(shot), contents(before));

    QCOMPARE(magick("identify", {"-format", layout, written}), described);
    const QColor drawn = loadImagePixels(written).pixelColor(area.center());
    if (described.contains(":gray"))  // the red as its grey
      QVERIFY2(std::abs(drawn.red() - qGray(240, 30, 30)) <= 1 && drawn.red() == drawn.blue(), qPrintable(drawn.name()));
    else
      QVERIFY2(drawn.red() > 230 && drawn.green() < 40, qPrintable(drawn.name()));
    // Outside the rectangle: both covered a little beyond it, then compared exactly.
    const QString cover = QStringLiteral("rectangle %1,%2 %3,%4")
                              .arg(area.left() - 2)
                              .arg(area.top() - 2)
                              .arg(area.right() + 2)
                              .arg(area.bottom() + 2);
    const QString a = folder.filePath("a.miff"), b = folder.filePath("b.miff");
    QCOMPARE(magick("convert", {before + "[0]", "-fill", "black", "-draw", cover, a}), QString());
    QCOMPARE(magick("convert", {written + "[0]", "-fill", "black", "-draw", cover, b}), QString());
    QCOMPARE(magick("compare", {"-metric", "AE", a, b, "null:"}), QStringLiteral("0"));
    const int pages = int(described.count(';'));
    for (int page = 1; page < pages; ++page)
      QCOMPARE(magick("compare", {"-metric", "AE", before + QStringLiteral("[%1]").arg(page),
                                  written + QStringLiteral("[%1]").arg(page), "null:"}),
               QStringLiteral("0"));
  }

  // A TIFF's words about each page and who made it (artist, copyright, camera, software, the
  // page's name) are those it had, after either door, whichever writer wrote the first page.
  void aTiffKeepsWhoMadeEachPage_data() {
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("asCopy");
    for (const bool asCopy : {false, true})
      for (const int pages : {1, 2})
        QTest::newRow(qPrintable(QStringLiteral("%1 page%2%3").arg(pages).arg(pages > 1 ? "s" : "").arg(asCopy ? ", copy" : "")))
            << pages << asCopy;
  }
  void aTiffKeepsWhoMadeEachPage() {
    QFETCH(int, pages);
    QFETCH(bool, asCopy);
    QTemporaryDir folder;
    const QString shot = folder.filePath("Scan.tif");
    QStringList make{"-size", "640x400", "gradient:#102030-#f0d0a0"};
    if (pages > 1) make << "-size" << "320x200" << "gradient:#80ff20-#2010f0";
    QCOMPARE(magick("convert", make + QStringList{"-type", "TrueColor", shot}), QString());
    // The last two as ImageMagick writes them: what the stored colours mean.
    const QStringList tags{"Artist",       "Copyright", "Make",       "Model",
                           "Software",     "ModifyDate", "HostComputer", "PageName",
                           "WhitePoint",   "PrimaryChromaticities"};
    const auto exiftool = [](const QStringList& arguments) {
      QProcess tool;
      tool.start(QStringLiteral("/usr/bin/exiftool"), arguments);
      tool.waitForFinished(60000);
      return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    QStringList set{"-q", "-overwrite_original"};
    for (int page = 0; page < pages; ++page)
      for (const QString& tag : tags)
        if (!tag.startsWith("Wh") && !tag.startsWith("Pr"))
        set << QStringLiteral("-IFD%1:%2=%3").arg(page).arg(tag, tag == "ModifyDate" ? QStringLiteral("2020:01:0%1 10:00:00").arg(page + 1)
                                                                               : QStringLiteral("%1 %2").arg(tag).arg(page));
    QCOMPARE(exiftool(set + QStringList{shot}), QString());
    const auto said = [&](const QString& path) {
      QStringList read{"-s", "-s", "-s"};
      for (int page = 0; page < pages; ++page)
        for (const QString& tag : tags) read << QStringLiteral("-IFD%1:%2").arg(page).arg(tag);
      return exiftool(read + QStringList{path});
    };
    const QString before = said(shot);
    QCOMPARE(before.count('\n'), pages * tags.size() - 1);

    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&edited).fillRect(QRect(100, 100, 120, 40), QColor(240, 30, 30));
    QCOMPARE(inPlaceSaveLosses(edited, shot), QStringList());
    QString written = shot;
    if (asCopy)
      QVERIFY(writeImage(edited, editedCopyURL(shot), ImageWriteTarget::newCopy, &written, nullptr, shot));
    else
      QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    QCOMPARE(said(written), before);
    QCOMPARE(magick("identify", {"-format", "%wx%h;", written}), pages > 1 ? QStringLiteral("640x400;320x200;") : QStringLiteral("640x400;"));
    QVERIFY(loadImagePixels(written).pixelColor(150, 120).red() > 230);
  }

  // The same for what a palette PNG, a grey JPEG and a camera's JPEG are: the colour type, the
  // quality the file was made at (as ImageMagick estimates it from its tables), the EXIF and the
  // colour profile. A JPEG is encoded anew, so outside the rectangle it is close, not equal.
  void aSaveInPlaceKeepsColourTypeQualityAndMetadata_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<QString>("layout");  // what identify reports, the same before and after
    QTest::addColumn<bool>("withMetadata");
    QTest::addColumn<bool>("asCopy");  // written as the "-edited" copy of the file
    const QStringList picture{"-size", "640x400", "gradient:#203040-#e0c090"};
    for (const bool asCopy : {false, true}) {
      const QString door = asCopy ? QStringLiteral(", copy") : QString();
      QTest::newRow(qPrintable(QStringLiteral("palette PNG") + door)) << "Shot.png" << (picture + QStringList{"-colors", "64", "-type", "Palette"})
                                   << "%[type]:%[png:IHDR.color-type-orig]" << false << asCopy;
      QTest::newRow(qPrintable(QStringLiteral("grey JPEG") + door)) << "Shot.jpg" << (picture + QStringList{"-colorspace", "Gray", "-quality", "90"})
                                 << "%[colorspace]:%[channels]:%Q" << false << asCopy;
      QTest::newRow(qPrintable(QStringLiteral("quality-90 JPEG with EXIF and ICC") + door))
          << "Shot.jpeg" << (picture + QStringList{"-quality", "90", "-sampling-factor", "4:2:0"})
          << "%[colorspace]:%Q:%[jpeg:sampling-factor]:%[EXIF:ImageDescription]:%[EXIF:Orientation]" << true << asCopy;
    }
  }
  void aSaveInPlaceKeepsColourTypeQualityAndMetadata() {
    QFETCH(QString, name);
    QFETCH(QStringList, make);
    QFETCH(QString, layout);
    QFETCH(bool, withMetadata);
    QFETCH(bool, asCopy);
    QTemporaryDir folder;
    const QString shot = folder.filePath(name);
    QStringList arguments = make;
    if (withMetadata) {
      const QString icc = folder.filePath("display.icc");
      QFile profile(icc);
      QVERIFY(profile.open(QIODevice::WriteOnly));
      profile.write(QColorSpace(QColorSpace::DisplayP3).iccProfile());
      profile.close();
      arguments << "-profile" << icc;
    }
    QCOMPARE(magick("convert", arguments + QStringList{shot}), QString());
    if (withMetadata) {
      // EXIF after the start marker: ImageDescription "abc" and Orientation 1, and a small
      // preview in a second directory (the picture before the edit).
      const QByteArray thumbnail = QByteArray::fromHex("ffd8") + QByteArray(40, 'T') + QByteArray::fromHex("ffd9");
      QByteArray tiff = QByteArray::fromHex("49492a0008000000");
      tiff += QByteArray::fromHex("0200" "0e01" "0200" "04000000") + QByteArray("abc\0", 4) +
              QByteArray::fromHex("1201" "0300" "01000000" "01000000") + QByteArray::fromHex("26000000");
      tiff += QByteArray::fromHex("0200" "0102" "0400" "01000000" "44000000" "0202" "0400" "01000000") +
              QByteArray(1, char(thumbnail.size())) + QByteArray::fromHex("000000") + QByteArray::fromHex("00000000");
      QCOMPARE(tiff.size(), 0x44);
      tiff += thumbnail;
      const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
      QByteArray app1 = QByteArray::fromHex("ffe1");
      app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
      QByteArray bytes = contents(shot);
      bytes.insert(2, app1);
      QFile file(shot);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
    }
    const QString before = folder.filePath("before." + QFileInfo(name).suffix());
    QVERIFY(QFile::copy(shot, before));
    const QString described = magick("identify", {"-format", layout, shot});
    QVERIFY2(!described.contains("unknown", Qt::CaseInsensitive), qPrintable(described));

    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    const QRect area(96, 96, 128, 48);
    QPainter(&edited).fillRect(area, QColor(240, 30, 30));
    // A copy keeps of the file what a save in place keeps.
    QString written = shot;
    if (asCopy)
      QVERIFY(writeImage(edited, editedCopyURL(shot), ImageWriteTarget::newCopy, &written, nullptr, shot));
    else
      QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    if (asCopy) QCOMPARE(contents(shot), contents(before));

    const QString after = magick("identify", {"-format", layout, written});
    if (layout.contains("%Q")) {
      // The quality is estimated: within one of what it was; the rest exactly as it was.
      const int at = int(layout.split(':').indexOf("%Q"));
      QStringList now = after.split(':'), was = described.split(':');
      QVERIFY2(std::abs(now.takeAt(at).toInt() - was.takeAt(at).toInt()) <= 1,
               qPrintable(after + " / " + described));
      QCOMPARE(now, was);
    } else {
      QCOMPARE(after, described);
    }
    if (withMetadata) {
      const QString iccBefore = folder.filePath("before.icc"), iccAfter = folder.filePath("after.icc");
      QCOMPARE(magick("convert", {before, iccBefore}), QString());
      QCOMPARE(magick("convert", {written, iccAfter}), QString());
      QVERIFY(!contents(iccBefore).isEmpty());
      QCOMPARE(contents(iccAfter), contents(iccBefore));
      // The preview of the picture before the edit is not carried along.
      QVERIFY(!contents(written).contains(QByteArray(40, 'T')));
    }
    const QString cover = QStringLiteral("rectangle %1,%2 %3,%4")
                              .arg(area.left() - 8)
                              .arg(area.top() - 8)
                              .arg(area.right() + 8)
                              .arg(area.bottom() + 8);
    const QString a = folder.filePath("a.miff"), b = folder.filePath("b.miff");
    QCOMPARE(magick("convert", {before, "-fill", "black", "-draw", cover, a}), QString());
    QCOMPARE(magick("convert", {written, "-fill", "black", "-draw", cover, b}), QString());
    if (name.endsWith(".png")) {
      QCOMPARE(magick("compare", {"-metric", "AE", a, b, "null:"}), QStringLiteral("0"));
    } else {
      const QString psnr = magick("compare", {"-metric", "PSNR", a, b, "null:"});
      QVERIFY2(psnr.section(' ', 0, 0).toDouble() >= 38 || psnr.startsWith("inf"), qPrintable(psnr));
    }
  }

  // What a save in place cannot keep is named before anything is written, and only that: each
  // named feature is gone from the file once written anyway (as ImageMagick reads it), and a file
  // nothing is named for comes back as it was.
  void aSaveInPlaceNamesWhatItCannotKeep_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<QString>("edit");    // "box", "crop" (to a smaller size) or "noise" (every colour new)
    QTest::addColumn<QString>("layout");  // what identify reports of the feature
    QTest::addColumn<QString>("lost");    // a word of what is named; empty: nothing
    const QStringList picture{"-size", "320x200", "gradient:#203040-#e0c090"};
    const QStringList deep = picture + QStringList{"-depth", "16"};
    QTest::newRow("RGB PNG") << "Shot.png" << (picture + QStringList{"-depth", "8"}) << "box"
                             << "%[png:IHDR.color-type-orig]:%z" << "";
    QTest::newRow("16-bit PNG, cropped") << "Shot.png" << deep << "crop" << "%z" << "16 bits";
    QTest::newRow("16-bit TIFF, cropped") << "Shot.tif" << deep << "crop" << "%z" << "16 bits";
    QTest::newRow("16-bit PNG, same size") << "Shot.png" << deep << "box" << "%z" << "";
    QTest::newRow("palette PNG, too many colours")
        << "Shot.png" << (picture + QStringList{"-colors", "64", "-type", "Palette"}) << "noise"
        << "%[png:IHDR.color-type-orig]" << "palette";
    QTest::newRow("palette PNG, colours fit")
        << "Shot.png" << (picture + QStringList{"-colors", "64", "-type", "Palette"}) << "box"
        << "%[png:IHDR.color-type-orig]" << "";
    QTest::newRow("grey and alpha PNG")
        << "Shot.png" << (picture + QStringList{"-colorspace", "Gray", "-alpha", "on", "-define", "png:color-type=4"})
        << "box" << "%[png:IHDR.color-type-orig]" << "grey with transparency";
    QTest::newRow("interlaced PNG") << "Shot.png" << (picture + QStringList{"-interlace", "PNG"}) << "box"
                                    << "%[interlace]" << "interlacing";
    // Kept: the text goes back as it was.
    QTest::newRow("PNG with a comment") << "Shot.png" << (picture + QStringList{"-set", "comment", "hello"}) << "box"
                                        << "%c" << "";
    QTest::newRow("progressive JPEG") << "Shot.jpg" << (picture + QStringList{"-interlace", "JPEG"}) << "box"
                                      << "%[interlace]" << "progressive";
    QTest::newRow("JPEG with XMP") << "Shot.jpg" << (picture + QStringList{"-profile", "@xmp"}) << "box"
                                   << "%[profiles]" << "XMP";
    QTest::newRow("JPEG with a comment") << "Shot.jpg" << (picture + QStringList{"-set", "comment", "hello"}) << "box"
                                         << "%c" << "comment";
    QTest::newRow("CMYK JPEG") << "Shot.jpg" << (picture + QStringList{"-colorspace", "CMYK"}) << "box"
                               << "%[colorspace]" << "CMYK";
    QTest::newRow("baseline JPEG") << "Shot.jpg" << (picture + QStringList{"-quality", "90"}) << "box"
                                   << "%[interlace]:%[colorspace]:%[profiles]" << "";
    QTest::newRow("TIFF with XMP") << "Shot.tif" << (picture + QStringList{"-profile", "@xmp"}) << "box"
                                   << "%[profiles]" << "XMP";
    QTest::newRow("8-bit grey TIFF") << "Shot.tif" << (picture + QStringList{"-colorspace", "Gray", "-depth", "8"})
                                     << "box" << "%[channels]" << "grey";
    QTest::newRow("RGB TIFF") << "Shot.tif" << picture << "box" << "%[channels]:%z:%[profiles]" << "";
    QTest::newRow("TIFF with EXIF") << "Shot.tif" << QStringList{"@exif-tiff"} << "box"
                                    << "%[EXIF:DateTimeOriginal]" << "EXIF";
    // The file's bytes decide, not its name.
    QTest::newRow("JPEG named .png") << "Shot.png" << (picture + QStringList{"@as", "JPEG"}) << "box" << "%m"
                                     << "own format (it is JPEG";
    QTest::newRow("PNG named .jpg") << "Shot.jpg" << (picture + QStringList{"@as", "PNG"}) << "box" << "%m"
                                    << "own format (it is PNG";
    // Its frames after the first, and further images after a JPEG's end, named by their markers.
    QTest::newRow("animated PNG") << "Shot.png" << (picture + QStringList{"@chunk", "acTL"}) << "box" << "@chunks"
                                  << "animation";
    QTest::newRow("JPEG with more images") << "Shot.jpg" << (picture + QStringList{"@chunk", "MPF"}) << "box"
                                           << "@chunks" << "further images";
    // Another program's own data, which any editor may carry over: the rewrite does not.
    QTest::newRow("PNG with another program's chunk") << "Shot.png" << (picture + QStringList{"@chunk", "prVw"})
                                                      << "box" << "@chunks" << "prVw";
    QTest::newRow("JPEG with another program's segment") << "Shot.jpg" << (picture + QStringList{"@chunk", "FPXR"})
                                                         << "box" << "@chunks" << "APP2 \u201cFPXR\u201d";
    QTest::newRow("2-page TIFF, a description on its second") << "Shot.tif" << (picture + QStringList{"@second page"})
                                                               << "box" << "%c;" << "other pages";
    QTest::newRow("2-page TIFF, another program's tag on its second")
        << "Shot.tif" << (picture + QStringList{"@second page tag"}) << "box" << "@tag:IFD1:TargetPrinter"
        << "other tags of its page 2 (TargetPrinter)";
    QTest::newRow("TIFF with a document name") << "Shot.tif" << (picture + QStringList{"@document"}) << "box"
                                               << "%[tiff:document]" << "document name";
    QTest::newRow("TIFF with Photoshop layers") << "Shot.tif" << (picture + QStringList{"@layers"}) << "box"
                                                << "@tag:ImageSourceData" << "Photoshop layers";
    QTest::newRow("JPEG with an image after its end") << "Shot.jpg" << (picture + QStringList{"@trailer"}) << "box"
                                                      << "@after end" << "after the picture's end";
    QTest::newRow("32-bit float TIFF")
        << "Shot.tif"
        << (picture + QStringList{"-depth", "32", "-define", "quantum:format=floating-point", "-compress", "zip"})
        << "box" << "%z" << "floating-point";
    QTest::newRow("TIFF with a description") << "Shot.tif" << (picture + QStringList{"-set", "comment", "hello"})
                                             << "box" << "%c" << "description";
    // Kept: the file's own resolution, and a JPEG's density without a unit stays one.
    QTest::newRow("TIFF at 72 dpi") << "Shot.tif" << (picture + QStringList{"-density", "72", "-units", "PixelsPerInch"})
                                    << "box" << "%x %y %U" << "";
    QTest::newRow("PNG at 72 dpi") << "Shot.png" << (picture + QStringList{"-density", "72", "-units", "PixelsPerInch"})
                                   << "box" << "%[fx:round(resolution.x)] %U" << "";
    QTest::newRow("PNG with gamma 1.0") << "Shot.png" << (picture + QStringList{"-set", "gamma", "1.0"}) << "box"
                                        << "%[gamma]" << "";
    QTest::newRow("JPEG density 72, no unit")
        << "Shot.jpg" << (picture + QStringList{"-density", "72", "-units", "Undefined"}) << "box" << "%x %y %U" << "";
    // HEIC by heif-enc, from PNG or JPEG pictures made as above; read back by heif-info.
    QTest::newRow("HEIC") << "Shot.heic" << QStringList{"@heif", "8.png"} << "box" << "@heif-info" << "";
    QTest::newRow("HEIC with two images") << "Shot.heic" << QStringList{"@heif", "8.png", "8.png"} << "box"
                                          << "@heif-info" << "other images";
    QTest::newRow("10-bit HEIC") << "Shot.heic" << QStringList{"@heif", "-b", "10", "16.png"} << "box"
                                 << "@heif-info" << "10 bits";
    QTest::newRow("HEIC with EXIF") << "Shot.heic" << QStringList{"@heif", "exif.jpg"} << "box" << "@heif-info"
                                    << "EXIF";
    QTest::newRow("HEIC with XMP") << "Shot.heic" << QStringList{"@heif", "xmp.jpg"} << "box" << "@heif-info"
                                   << "XMP";
    QTest::newRow("HEIC with a thumbnail") << "Shot.heic" << QStringList{"@heif", "-t", "64", "8.png"} << "box"
                                           << "@heif-info" << "thumbnail";
    QTest::newRow("JPEG with a JFIF thumbnail") << "Shot.jpg" << (picture + QStringList{"@jfif-thumbnail"}) << "box"
                                                << "@jfif" << "JFIF thumbnail";
  }
  void aSaveInPlaceNamesWhatItCannotKeep() {
    QFETCH(QString, name);
    QFETCH(QStringList, make);
    QFETCH(QString, edit);
    QFETCH(QString, layout);
    QFETCH(QString, lost);
    QTemporaryDir folder;
    const QString xmp = folder.filePath("packet.xmp");
    touch(xmp, "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:format=\"image/jpeg\"/></rdf:RDF></x:xmpmeta>"
               "<?xpacket end=\"w\"?>");
    make.replaceInStrings("@xmp", xmp);
    const QString shot = folder.filePath(name);
    // What heif-info says of the images, their depth and their metadata.
    const auto heifInfo = [](const QString& path) {
      const auto lines = [&](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("heif-info"), arguments + QStringList{path});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput()).split('\n');
      };
      QStringList kept;
      for (const QString& line : lines({}))
        if (line.startsWith("image:") || line.contains("Exif") || line.contains("XMP") || line.contains("thumbnail"))
          kept << line.trimmed().remove(QRegularExpression(" \\(id=\\d+\\)"));
      // The primary's depth: its decoder configuration comes first.
      for (const QString& line : lines({"-d"}))
        if (line.contains("bit_depth_luma")) {
          kept << line.trimmed();
          break;
        }
      return kept.join('\n');
    };
    if (make == QStringList{"@exif-tiff"}) {
      touch(shot, tiffWithExif(120, 80));
    } else if (make.first() == "@heif") {
      if (!HeifImageWriter::hasEncoder(HeifImageWriter::Codec::hevc) ||
          QStandardPaths::findExecutable("heif-enc").isEmpty() || QStandardPaths::findExecutable("heif-info").isEmpty())
        QSKIP("no HEVC encoder or heif-enc here");
      QCOMPARE(magick("convert", picture8() + QStringList{"-depth", "8", folder.filePath("8.png")}), QString());
      QCOMPARE(magick("convert", picture8() + QStringList{"-depth", "16", folder.filePath("16.png")}), QString());
      QCOMPARE(magick("convert", picture8() + QStringList{"-profile", xmp, folder.filePath("xmp.jpg")}), QString());
      QCOMPARE(magick("convert", picture8() + QStringList{folder.filePath("exif.jpg")}), QString());
      {
        const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray::fromHex("49492a0008000000") +
                                QByteArray::fromHex("0100" "1201" "0300" "01000000" "01000000" "00000000");
        QByteArray app1 = QByteArray::fromHex("ffe1");
        app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
        QByteArray bytes = contents(folder.filePath("exif.jpg"));
        bytes.insert(2, app1);
        touch(folder.filePath("exif.jpg"), bytes);
      }
      QStringList arguments = make.mid(1);
      for (QString& argument : arguments)
        if (argument.contains('.')) argument = folder.filePath(argument);
      QProcess encode;
      encode.setProcessChannelMode(QProcess::MergedChannels);
      encode.start(QStringLiteral("heif-enc"), arguments + QStringList{"-o", shot});
      QVERIFY(encode.waitForFinished(60000));
      QVERIFY2(encode.exitCode() == 0 && QFileInfo::exists(shot), encode.readAll().constData());
    } else if (const qsizetype as = make.indexOf("@as"); as >= 0) {
      QCOMPARE(magick("convert", make.mid(0, as) + QStringList{make.at(as + 1) + ":" + shot}), QString());
    } else if (make.last().startsWith("@second page")) {
      QCOMPARE(magick("convert", make.mid(0, make.size() - 1) + QStringList{"(", "-size", "320x200", "xc:#336699", ")", shot}),
               QString());
      QProcess tool;
      tool.start("/usr/bin/exiftool", {"-q", "-overwrite_original",
                                       make.last().endsWith("tag") ? "-IFD1:TargetPrinter=Office" : "-IFD1:ImageDescription=Second",
                                       shot});
      QVERIFY(tool.waitForFinished(60000) && tool.exitCode() == 0);
    } else if (make.last() == "@layers") {
      // Photoshop's own document beside the flat picture (its layers show the picture unedited).
      QCOMPARE(magick("convert", make.mid(0, make.size() - 1) + QStringList{shot}), QString());
      const QString layers = folder.filePath("layers.jpg");
      QCOMPARE(magick("convert", make.mid(0, make.size() - 1) + QStringList{layers}), QString());
      QProcess tool;
      tool.start("/usr/bin/exiftool", {"-q", "-overwrite_original", "-ImageSourceData<=" + layers, shot});
      QVERIFY(tool.waitForFinished(60000) && tool.exitCode() == 0);
    } else if (make.last() == "@document") {
      QCOMPARE(magick("convert", make.mid(0, make.size() - 1) + QStringList{shot}), QString());
      QProcess tool;
      tool.start("/usr/bin/exiftool", {"-q", "-overwrite_original", "-DocumentName=Report", shot});
      QVERIFY(tool.waitForFinished(60000) && tool.exitCode() == 0);
    } else if (make.last() == "@jfif-thumbnail") {
      // Its JFIF header with a 2 × 2 thumbnail of its own, as older writers made them.
      QCOMPARE(magick("convert", make.mid(0, make.size() - 1) + QStringList{shot}), QString());
      QByteArray bytes = contents(shot);
      QVERIFY(bytes.mid(6, 5) == QByteArray("JFIF\0", 5));
      const qsizetype length = (quint8(bytes.at(4)) << 8) | quint8(bytes.at(5));
      const QByteArray header = QByteArray("JFIF\0", 5) + bytes.mid(11, 7) + QByteArray::fromHex("0202") +
                                QByteArray(12, char(0x80));
      bytes.replace(2, 2 + length, QByteArray::fromHex("ffe0") + QByteArray(1, '\0') +
                                       QByteArray(1, char(header.size() + 2)) + header);
      touch(shot, bytes);
    } else if (make.last() == "@trailer") {
      // A second picture straight after the first's end, as some cameras keep a preview.
      const QString second = folder.filePath("second.jpg");
      QCOMPARE(magick("convert", make.mid(0, make.size() - 1) + QStringList{shot}), QString());
      QCOMPARE(magick("convert", {shot, "-resize", "50%", second}), QString());
      touch(shot, contents(shot) + contents(second));
    } else if (const qsizetype chunk = make.indexOf("@chunk"); chunk >= 0) {
      // A chunk (PNG) or segment (JPEG) of that name right after the header.
      QCOMPARE(magick("convert", make.mid(0, chunk) + QStringList{shot}), QString());
      QByteArray bytes = contents(shot);
      const QByteArray type = make.at(chunk + 1).toLatin1();
      if (name.endsWith(".png")) {
        QByteArray data = QByteArray::fromHex("0000000200000000");  // two frames, played for ever
        QByteArray body = type + data;
        QByteArray inserted = QByteArray::fromHex("00000008") + body;
        quint32 crc = 0xffffffffu;
        for (const char byte : body) {
          crc ^= quint8(byte);
          for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        for (int shift : {24, 16, 8, 0}) inserted.append(char((crc >> shift) & 0xff));
        bytes.insert(8 + 25, inserted);
      } else {
        const QByteArray payload = type + QByteArray("\0", 1) + QByteArray::fromHex("4d4d002a00000008");
        QByteArray app2 = QByteArray::fromHex("ffe2");
        app2.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
        bytes.insert(2, app2);
      }
      touch(shot, bytes);
    } else {
      QCOMPARE(magick("convert", make + QStringList{shot}), QString());
    }
    // The names of a PNG's chunks or a JPEG's segments before its picture data.
    const auto chunks = [](const QString& path) {
      const QByteArray bytes = contents(path);
      QStringList names;
      if (bytes.startsWith("\x89PNG")) {
        for (qsizetype at = 8; at + 8 <= bytes.size();) {
          const quint32 length = (quint32(quint8(bytes.at(at))) << 24) | (quint8(bytes.at(at + 1)) << 16) |
                                 (quint8(bytes.at(at + 2)) << 8) | quint8(bytes.at(at + 3));
          names << QString::fromLatin1(bytes.mid(at + 4, 4));
          at += 12 + qsizetype(length);
        }
      } else {
        for (qsizetype at = 2; at + 4 <= bytes.size() && quint8(bytes.at(at)) == 0xff;) {
          const quint8 marker = quint8(bytes.at(at + 1));
          if (marker == 0xda) break;
          names << QString::number(marker, 16) + ":" + QString::fromLatin1(bytes.mid(at + 4, 4));
          at += 2 + ((quint8(bytes.at(at + 2)) << 8) | quint8(bytes.at(at + 3)));
        }
      }
      names.removeDuplicates();
      return names.join(' ');
    };
    const auto describe = [&](const QString& path) {
      if (layout == "@heif-info") return heifInfo(path);
      if (layout == "@chunks") return chunks(path);
      if (layout.startsWith("@tag:")) {
        QProcess tool;
        tool.start("/usr/bin/exiftool", {"-s3", "-" + layout.mid(5), path});
        tool.waitForFinished(60000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
      }
      if (layout == "@jfif") return QString::fromLatin1(contents(path).mid(18, 2).toHex());
      if (layout == "@after end") {
        const QByteArray bytes = contents(path);
        return QString::number(bytes.size() - bytes.indexOf("\xff\xd9", bytes.indexOf("\xff\xda")) - 2);
      }
      return magick("identify", {"-format", layout, path});
    };
    const QString described = describe(shot);

    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // As the editor renders it: at the screen's resolution, not the file's.
    edited.setDotsPerMeterX(3780);
    edited.setDotsPerMeterY(3780);
    QVERIFY(!edited.isNull());
    if (edit == "crop") edited = edited.copy(0, 0, 200, 120);
    if (edit == "noise") edited = noiseImage(edited.width(), edited.height());
    QPainter(&edited).fillRect(QRect(20, 20, 60, 30), QColor(240, 30, 30));

    const QStringList named = inPlaceSaveLosses(edited, shot);
    if (lost.isEmpty())
      QVERIFY2(named.isEmpty(), qPrintable(named.join("; ")));
    else
      QVERIFY2(named.join("; ").contains(lost), qPrintable(named.join("; ")));
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    const QString after = describe(shot);
    if (lost.isEmpty())
      QCOMPARE(after, described);
    else
      QVERIFY2(after != described, qPrintable(described + " kept"));
  }

  // A PNG's colour profile stays with it through a save in place.
  void aSaveInPlaceKeepsAPngsColourProfile() {
    QTemporaryDir folder;
    const QString icc = folder.filePath("display.icc");
    QFile profile(icc);
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write(QColorSpace(QColorSpace::DisplayP3).iccProfile());
    profile.close();
    const QString shot = folder.filePath("Shot.png");
    QCOMPARE(magick("convert", {"-size", "320x200", "gradient:#203040-#e0c090", "-depth", "8", "-profile", icc, "PNG24:" + shot}), QString());
    const QString before = folder.filePath("before.icc"), after = folder.filePath("after.icc");
    QCOMPARE(magick("convert", {shot, before}), QString());
    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&edited).fillRect(QRect(20, 20, 60, 30), QColor(240, 30, 30));
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    const QString extracted = magick("convert", {shot, after});
    QVERIFY2(extracted.isEmpty(), qPrintable(extracted));
    QVERIFY(!contents(before).isEmpty());
    QCOMPARE(QColorSpace::fromIccProfile(contents(after)), QColorSpace::fromIccProfile(contents(before)));
  }

  // A JPEG whose EXIF holds an uncompressed preview (in one strip, in two whose places fit in
  // their entry, or in two listed elsewhere) and a maker's note: after a save, none of those bytes
  // is in the file, and the rest of the EXIF is kept.
  void aKeptExifCarriesNoPreviewOfTheUneditedPicture_data() {
    QTest::addColumn<int>("strips");
    QTest::addColumn<int>("type");  // 3 short, 4 long
    QTest::newRow("one strip") << 1 << 4;
    QTest::newRow("two strips, places in the entry") << 2 << 3;
    QTest::newRow("two strips, places listed apart") << 2 << 4;
  }
  void aKeptExifCarriesNoPreviewOfTheUneditedPicture() {
    QFETCH(int, strips);
    QFETCH(int, type);
    const QByteArray preview("SECRET-UNREDACTED-PREVIEW");
    const QByteArray note("MAKERNOTE-KEPT-PREVIEW");
    const auto u16 = [](quint32 v) { return QByteArray(1, char(v & 0xff)) + QByteArray(1, char(v >> 8)); };
    const auto u32 = [&](quint32 v) { return u16(v & 0xffff) + u16(v >> 16); };
    const auto entry = [&](quint32 tag, quint32 kind, quint32 count, const QByteArray& value) {
      return u16(tag) + u16(kind) + u32(count) + value.leftJustified(4, '\0', true);
    };
    // Header; IFD0 at 8 (description, link to the EXIF directory at 38); the EXIF directory (the
    // maker's note at 200); IFD1 at 56; the strips' places and lengths at 100 and 108; the strips
    // from 120.
    const auto list = [&](quint32 a, quint32 b) { return type == 3 ? u16(a) + u16(b) : u32(a) + u32(b); };
    const quint32 first = 120, second = first + quint32(preview.size());
    const QByteArray places = strips == 1 ? u32(first) : list(first, second);
    const QByteArray lengths = strips == 1 ? u32(quint32(preview.size())) : list(preview.size(), preview.size());
    const bool apart = places.size() > 4;
    QByteArray tiff = QByteArray("II*\0", 4) + u32(8);
    tiff += u16(2) + entry(0x010e, 2, 4, QByteArray("abc\0", 4)) + entry(0x8769, 4, 1, u32(38)) + u32(56);
    tiff += u16(1) + entry(0x927c, 7, quint32(note.size()), u32(200)) + u32(0);
    tiff += u16(3) + entry(0x0103, 3, 1, u16(1)) + entry(0x0111, quint32(type), quint32(strips), apart ? u32(100) : places) +
            entry(0x0117, quint32(type), quint32(strips), apart ? u32(108) : lengths) + u32(0);
    QCOMPARE(tiff.size(), 98);
    tiff = tiff.leftJustified(100, '\0');
    if (apart) tiff += places + lengths;
    tiff = tiff.leftJustified(120, '\0') + preview.repeated(strips);
    tiff = tiff.leftJustified(200, '\0') + note;
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("ffe1");
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);

    QTemporaryDir folder;
    const QString shot = folder.filePath("Shot.jpg");
    QCOMPARE(magick("convert", {"-size", "320x200", "gradient:#203040-#e0c090", "-quality", "90", shot}), QString());
    QByteArray bytes = contents(shot);
    bytes.insert(2, app1);
    touch(shot, bytes);
    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    QPainter(&edited).fillRect(QRect(20, 20, 60, 30), Qt::black);
    // The maker's note goes, and so does the preview, which is no JPEG to draw anew: both named.
    const QString named = inPlaceSaveLosses(edited, shot).join("; ");
    QVERIFY2(named.contains("maker's note") && named.contains("EXIF thumbnail"), qPrintable(named));
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));

    const QByteArray saved = contents(shot);
    QVERIFY(!saved.contains("SECRET"));
    QVERIFY(!saved.contains("MAKERNOTE"));
    QCOMPARE(magick("identify", {"-format", "%[EXIF:ImageDescription]", shot}), QStringLiteral("abc"));
    QVERIFY(!loadImagePixels(shot).isNull());
  }

  // A picture kept in a JPEG's EXIF away from where thumbnails belong (referred to from the EXIF
  // or interoperability directory, in an XMP packet or Photoshop data there, in a maker's note in
  // the first directory) may show what an edit covered: the question names it and the save
  // leaves it out, keeping the rest of the EXIF.
  void aPictureAnywhereInTheExifIsNamedAndLeftOut_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("a JPEG the EXIF directory refers to") << "exif jpeg";
    QTest::newRow("a JPEG the interoperability directory refers to") << "interoperability jpeg";
    QTest::newRow("strips the EXIF directory refers to") << "exif strips";
    QTest::newRow("an XMP thumbnail in the EXIF directory") << "exif xmp";
    QTest::newRow("Photoshop's thumbnail in the EXIF directory") << "exif photoshop";
    QTest::newRow("a maker's note in the first directory") << "first maker note";
  }
  void aPictureAnywhereInTheExifIsNamedAndLeftOut() {
    QFETCH(QString, where);
    QByteArray jpeg;
    {
      QBuffer buffer(&jpeg);
      buffer.open(QIODevice::WriteOnly);
      QVERIFY(noiseImage(48, 32, 3).save(&buffer, "JPEG", 90));
    }
    const QImage small = noiseImage(24, 16, 5).convertToFormat(QImage::Format_RGB888);
    const QByteArray strips(reinterpret_cast<const char*>(small.constBits()), small.sizeInBytes());
    const auto u16 = [](quint32 v) { return QByteArray(1, char(v & 0xff)) + QByteArray(1, char((v >> 8) & 0xff)); };
    const auto u32 = [&](quint32 v) { return u16(v & 0xffff) + u16(v >> 16); };
    const QByteArray xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description xmlns:xmpGImg=\"http://ns.adobe.com/xap/1.0/g/img/\"><xmpGImg:image>" +
                           jpeg.toBase64() + "</xmpGImg:image></rdf:Description></rdf:RDF></x:xmpmeta>";
    const QByteArray photoshop = QByteArray("8BIM\x04\x0c\0\0", 8) + qToBigEndian<quint32>(quint32(jpeg.size())) + jpeg;
    const ExifEntry artist{0x013b, 2, 12, QByteArray("Kept artist\0", 12)};
    const ExifEntry version{0x9000, 7, 4, "0232"};
    QList<QList<ExifEntry>> directories{{artist, ExifEntry{0x8769, 4, 1, {}, 1}}, {version}};
    QByteArray data, payload = jpeg;
    if (where == "exif jpeg" || where == "interoperability jpeg") {
      QList<ExifEntry> placed{{0x0201, 4, 1, {}, -2}, {0x0202, 4, 1, u32(quint32(jpeg.size()))}};
      if (where == "exif jpeg") {
        directories[1] << placed;
      } else {
        directories[1] << ExifEntry{0xa005, 4, 1, {}, 2};
        directories << (QList<ExifEntry>{{0x0001, 2, 4, "R98"}} + placed);
      }
      data = jpeg;
    } else if (where == "exif strips") {
      directories[1] << ExifEntry{0x0100, 3, 1, u16(24)} << ExifEntry{0x0101, 3, 1, u16(16)}
                     << ExifEntry{0x0111, 4, 1, {}, -2} << ExifEntry{0x0117, 4, 1, u32(quint32(strips.size()))};
      data = payload = strips;
    } else if (where == "exif xmp") {
      directories[1] << ExifEntry{0x02bc, 1, quint32(xmp.size()), xmp};
      payload = jpeg.toBase64();
    } else if (where == "exif photoshop") {
      directories[1] << ExifEntry{0x8649, 1, quint32(photoshop.size()), photoshop};
    } else {
      directories[0] << ExifEntry{0x927c, 7, quint32(jpeg.size() + 8), QByteArray("MAKER\0\0\0", 8) + jpeg};
    }

    QTemporaryDir folder;
    const QString shot = folder.filePath("Shot.jpg");
    QCOMPARE(magick("convert", {"-size", "320x200", "gradient:#203040-#e0c090", "-quality", "90", shot}), QString());
    QByteArray bytes = contents(shot);
    bytes.insert(2, exifApp1(directories, data));
    touch(shot, bytes);
    const QByteArray stored = payload.mid(payload.size() / 3, 64);
    QVERIFY(contents(shot).contains(stored));
    QCOMPARE(magick("identify", {"-format", "%[EXIF:Artist]", shot}), QStringLiteral("Kept artist"));
    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    QPainter(&edited).fillRect(QRect(20, 20, 60, 30), Qt::black);

    const QString named = inPlaceSaveLosses(edited, shot).join("; ");
    QVERIFY2(named.contains("EXIF"), qPrintable(named));
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    QVERIFY(!contents(shot).contains(stored));
    QCOMPARE(magick("identify", {"-format", "%[EXIF:Artist]", shot}), QStringLiteral("Kept artist"));
    QVERIFY(!loadImagePixels(shot).isNull());
  }

  // A redaction hides what it covers in every picture the saved file holds: a reduced-resolution
  // page, an XMP thumbnail, an EXIF thumbnail (of a JPEG, or a PNG's eXIf) is drawn anew from the
  // edit or is gone, on either door. OCR reads the covered word in the original's copies first.
  void aRedactionIsInNoPageOrEmbeddedPicture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");  // how the copy of the picture is stored
    QTest::addColumn<bool>("asCopy");
    for (const bool asCopy : {false, true}) {
      const QString door = asCopy ? QStringLiteral(", copy") : QString();
      QTest::newRow(qPrintable("TIFF, reduced-resolution page" + door)) << "Scan.tif" << "reduced page" << asCopy;
      QTest::newRow(qPrintable("TIFF, reduced-resolution pages at its end" + door)) << "Scan.tif" << "reduced at end" << asCopy;
      QTest::newRow(qPrintable("TIFF, reduced page by the old subfile type" + door)) << "Scan.tif" << "old reduced page" << asCopy;
      QTest::newRow(qPrintable("TIFF, smaller copy as a page of its own" + door)) << "Scan.tif" << "copy page" << asCopy;
      QTest::newRow(qPrintable("PNG, XMP with another picture" + door)) << "Shot.png" << "other xmp" << asCopy;
      QTest::newRow(qPrintable("PNG, XMP thumbnail" + door)) << "Shot.png" << "xmp" << asCopy;
      QTest::newRow(qPrintable("JPEG, EXIF thumbnail" + door)) << "Shot.jpg" << "exif" << asCopy;
      QTest::newRow(qPrintable("PNG, eXIf thumbnail" + door)) << "Shot.png" << "exif" << asCopy;
      QTest::newRow(qPrintable("PNG, XMP thumbnail in tEXt" + door)) << "Shot.png" << "xmp tEXt" << asCopy;
      QTest::newRow(qPrintable("PNG, XMP thumbnail in zTXt" + door)) << "Shot.png" << "xmp zTXt" << asCopy;
      QTest::newRow(qPrintable("TIFF, XMP thumbnail" + door)) << "Shot.tif" << "xmp" << asCopy;
      QTest::newRow(qPrintable("JPEG, XMP thumbnail" + door)) << "Shot.jpg" << "xmp" << asCopy;
      QTest::newRow(qPrintable("JPEG, XMP thumbnail in its EXIF" + door)) << "Shot.jpg" << "exif xmp" << asCopy;
    }
  }
  void aRedactionIsInNoPageOrEmbeddedPicture() {
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(bool, asCopy);
    QVERIFY2(QFileInfo::exists("/usr/bin/tesseract") && QFileInfo::exists("/usr/bin/exiftool"),
             "tesseract-ocr and libimage-exiftool-perl are needed");
    QTemporaryDir folder;
    const QString big = folder.filePath("big.png"), thumb = folder.filePath("thumb.jpg");
    const QString shot = folder.filePath(name);
    QCOMPARE(magick("convert", {"-size", "900x300", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "72", "-fill",
                                "#102040", "-annotate", "+40+180", "PASSWORD", "PNG24:" + big}),
             QString());
    QCOMPARE(magick("convert", {big, "-resize", "300x100", thumb}), QString());
    const auto exiftool = [](const QStringList& arguments) {
      QProcess tool;
      tool.setProcessChannelMode(QProcess::MergedChannels);
      tool.start(QStringLiteral("/usr/bin/exiftool"), QStringList{"-q", "-q", "-n", "-overwrite_original"} + arguments);
      tool.waitForFinished(60000);
      return QString::fromUtf8(tool.readAll()).trimmed();
    };
    const QString other = folder.filePath("other.png");
    if (how.endsWith("reduced page") || how == "copy page") {
      QCOMPARE(magick("convert", {big, "(", big, "-resize", "300x100", ")", "-type", "TrueColor", "-compress", "lzw", shot}), QString());
      // As older scanners mark it: by the old subfile type alone; as ImageMagick writes it: not at all.
      if (how != "copy page")
        QCOMPARE(exiftool(how.startsWith("old") ? QStringList{"-IFD1:OldSubfileType#=2", "-IFD1:SubfileType=", shot}
                                                : QStringList{"-IFD1:SubfileType=1", shot}),
                 QString());
    } else if (how == "other xmp") {
      // A picture in the packet that is no thumbnail (as a camera keeps a portrait's source).
      QVERIFY(QFile::copy(big, shot));
      const QByteArray xmp =
          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
          "<rdf:Description rdf:about=\"\" xmlns:GImage=\"http://ns.google.com/photos/1.0/image/\" "
          "GImage:Mime=\"image/jpeg\"><GImage:Data>" + contents(thumb).toBase64() +
          "</GImage:Data></rdf:Description></rdf:RDF></x:xmpmeta>";
      QByteArray bytes = contents(shot);
      bytes.insert(bytes.indexOf("IDAT") - 4, PngTextChunks::chunk("iTXt", "XML:com.adobe.xmp" + QByteArray(5, '\0') + xmp));
      touch(shot, bytes);
    } else if (how == "reduced at end") {
      // Two pictures, then the reduced copy of each: the second's, then the first's.
      QCOMPARE(magick("convert", {"-size", "900x300", "gradient:#336699-#99ccff", other}), QString());
      QCOMPARE(magick("convert", {big, other, "(", other, "-resize", "300x100", ")", "(", big, "-resize", "300x100", ")",
                                  "-type", "TrueColor", "-compress", "lzw", shot}),
               QString());
      QCOMPARE(exiftool({"-IFD2:SubfileType=1", "-IFD3:SubfileType=1", shot}), QString());
    } else if (how.startsWith("xmp")) {
      if (name.endsWith(".png")) QVERIFY(QFile::copy(big, shot));
      else QCOMPARE(magick("convert", {big, shot}), QString());
      QCOMPARE(exiftool({"-XMP-xmp:ThumbnailImage<=" + thumb, "-XMP-xmp:ThumbnailFormat=JPEG",
                         "-XMP-xmp:ThumbnailWidth=300", "-XMP-xmp:ThumbnailHeight=100", "-XMP-dc:Title=Kept title", shot}),
               QString());
      if (how != "xmp") {
        const QByteArray moved = withXmpStoredAs(contents(shot), how.mid(4).toLatin1());
        QVERIFY(moved.contains(how.mid(4).toLatin1() + "XML:com.adobe.xmp"));
        QFile file(shot);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(moved), moved.size());
      }
    } else if (how == "exif xmp") {
      // The XMP packet in the EXIF's own directory (ApplicationNotes), where exiftool puts one on request.
      const QString packet = folder.filePath("thumbnail.xmp");
      QCOMPARE(exiftool({"-o", packet, "-XMP-xmp:ThumbnailImage<=" + thumb, "-XMP-xmp:ThumbnailFormat=JPEG"}), QString());
      QCOMPARE(magick("convert", {big, "-quality", "90", shot}), QString());
      QCOMPARE(exiftool({"-Artist=Kept artist", "-EXIF:ApplicationNotes<=" + packet, shot}), QString());
    } else {
      const QString jpeg = folder.filePath("camera.jpg");
      QCOMPARE(magick("convert", {big, "-quality", "90", jpeg}), QString());
      QCOMPARE(exiftool({"-ThumbnailImage<=" + thumb, "-Artist=Kept artist", jpeg}), QString());
      QCOMPARE(magick("convert", {jpeg, shot}), QString());  // a PNG takes the EXIF as eXIf
    }
    const QString originalPictures = folder.filePath("before");
    QVERIFY(QDir().mkpath(originalPictures));
    const QStringList before = picturesBeyondTheFirstPage(shot, originalPictures);
    QVERIFY2(!before.isEmpty(), "the original holds no copy of its picture");
    for (const QString& picture : before)
      if (how != "reduced at end" || picture.endsWith("page3.png"))
        QVERIFY2(ocrText(QImage(picture)).contains("PASSWORD"), qPrintable(picture));
    const auto page = [](const QString& file, int index) {
      QImageReader reader(file);
      return reader.jumpToImage(index) ? reader.read().convertToFormat(QImage::Format_RGB32) : QImage();
    };
    const QImage otherThumbnail = how == "reduced at end" ? page(shot, 2) : QImage();

    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    const QRect covered(20, 80, 860, 140);
    const QImage blurred = RedactionEffects::gaussianBlur(edited.copy(covered), 18);
    QVERIFY(!blurred.isNull());
    QPainter(&edited).drawImage(covered.topLeft(), blurred);
    QVERIFY2(!ocrText(edited).contains("PASSWORD"), "the blur does not hide the word");
    QString written = shot;
    const QStringList named = inPlaceSaveLosses(edited, shot);
    if (asCopy)
      QVERIFY(writeImage(edited, editedCopyURL(shot), ImageWriteTarget::newCopy, &written, nullptr, shot));
    else
      QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));

    const QString savedPictures = folder.filePath("after");
    QVERIFY(QDir().mkpath(savedPictures));
    QVERIFY2(!ocrText(loadImagePixels(written)).contains("PASSWORD"), "the first page");
    for (const QString& picture : picturesBeyondTheFirstPage(written, savedPictures))
      QVERIFY2(!ocrText(QImage(picture)).contains("PASSWORD"), qPrintable(picture));
    // What is redrawn is still there, at its own size; the words around it are kept.
    if (how == "reduced at end") {
      // The second picture's own copy is left as it was.
      QCOMPARE(magick("identify", {"-format", "%wx%h;", written}), QStringLiteral("900x300;900x300;300x100;300x100;"));
      QCOMPARE(page(written, 2), otherThumbnail);
    }
    if (how.endsWith("reduced page") || how == "copy page") {
      QCOMPARE(magick("identify", {"-format", "%wx%h;", written}), QStringLiteral("900x300;300x100;"));
      QCOMPARE(inPlaceSaveLosses(edited, shot), QStringList());
    }
    if (how == "copy page") QCOMPARE(exiftool({"-s3", "-IFD1:SubfileType", written}), QStringLiteral("2"));  // a page
    if (how == "exif xmp") {
      // The rest of the EXIF stays readable; the packet that went is named.
      QVERIFY2(named.contains("its XMP metadata"), qPrintable(named.join("; ")));
      QProcess read;
      read.start("/usr/bin/exiftool", {"-s3", "-IFD0:Artist", written});
      read.waitForFinished(60000);
      QCOMPARE(QString::fromUtf8(read.readAllStandardOutput()).trimmed(), QStringLiteral("Kept artist"));
    }
    if (how == "other xmp") {
      QVERIFY2(named.join(' ').contains("XMP"), qPrintable(named.join("; ")));
      QVERIFY(!contents(written).contains("XML:com.adobe.xmp"));
    }
    if (how.startsWith("xmp") && name.endsWith(".png")) {
      // Each text entry once, not also as the writer made it of the picture's own.
      QCOMPARE(contents(written).count("XML:com.adobe.xmp"), 1);
      QCOMPARE(contents(written).count("date:create"), 1);
      QProcess read;
      read.start("/usr/bin/exiftool", {"-s3", "-XMP-dc:Title", "-XMP-xmp:ThumbnailWidth", written});
      read.waitForFinished(60000);
      QCOMPARE(QString::fromUtf8(read.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
               QStringList({"Kept title", "300"}));
      const QImage thumbnail = QImage(picturesBeyondTheFirstPage(written, savedPictures).value(0));
      QCOMPARE(thumbnail.size(), QSize(900, 300));  // 300 × 100, as OCR reads it
      QCOMPARE(inPlaceSaveLosses(edited, shot), QStringList());
    }
  }

  // An 8-bit file's pixels the edit left alone keep the values stored, translucent ones too (the
  // editor draws premultiplied, which would round them), and a TIFF keeps how its alpha is stored.
  void untouchedTranslucentPixelsKeepTheirStoredValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("make");  // ImageMagick's arguments after the translucent picture; none: a palette PNG
    QTest::newRow("palette PNG with translucent entries") << "Shot.png" << QStringList();
    QTest::newRow("TIFF, unassociated alpha") << "Shot.tif" << QStringList{"-compress", "none"};
    QTest::newRow("LZW TIFF, unassociated alpha") << "Shot.tif" << QStringList{"-compress", "lzw"};
    QTest::newRow("LZW TIFF, associated alpha")
        << "Shot.tif" << QStringList{"-define", "tiff:alpha=associated", "-compress", "lzw"};
  }
  void untouchedTranslucentPixelsKeepTheirStoredValues() {
    QFETCH(QString, name);
    QFETCH(QStringList, make);
    QTemporaryDir folder;
    const QString shot = folder.filePath(name);
    if (make.isEmpty()) {
      // 200 entries, the lower half of the picture in translucent ones of many levels.
      QImage indexed(200, 160, QImage::Format_Indexed8);
      QList<QRgb> table;
      for (int i = 0; i < 100; ++i) table << qRgba(20 + i, 200 - i, 90, 255);
      for (int i = 0; i < 100; ++i) table << qRgba(200 - i, 40 + i, 160, 1 + 2 * i);
      indexed.setColorTable(table);
      for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x) indexed.setPixel(x, y, y < 80 ? x / 2 : 100 + x / 2);
      QVERIFY(indexed.save(shot, "PNG"));
      QCOMPARE(magick("identify", {"-format", "%[png:IHDR.color-type-orig]", shot}), QStringLiteral("3"));
    } else {
      QCOMPARE(magick("convert", QStringList{"-size", "256x160", "gradient:#203040-#e0c090", "(", "-size", "256x80",
                                             "xc:white", "-size", "256x80", "gradient:#fefefe-#030303", "-append", ")",
                                             "-alpha", "off", "-compose", "copy_opacity", "-composite", "-depth", "8"} +
                                 make + QStringList{shot}),
               QString());
    }
    const QString before = folder.filePath("before." + QFileInfo(name).suffix());
    QVERIFY(QFile::copy(shot, before));
    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    const QRect mark(10, 10, 60, 30);  // in the opaque half
    QPainter(&edited).fillRect(mark, QColor(240, 30, 30));
    QCOMPARE(inPlaceSaveLosses(edited, shot), QStringList());
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));

    const QString layout = "%[tiff:alpha]:%[channels]:%z";
    QCOMPARE(magick("identify", {"-format", layout, shot}), magick("identify", {"-format", layout, before}));
    const QString cover = QStringLiteral("rectangle %1,%2 %3,%4").arg(mark.left()).arg(mark.top()).arg(mark.right()).arg(mark.bottom());
    const QString a = folder.filePath("a.miff"), b = folder.filePath("b.miff");
    QCOMPARE(magick("convert", {before, "-fill", "black", "-draw", cover, a}), QString());
    QCOMPARE(magick("convert", {shot, "-fill", "black", "-draw", cover, b}), QString());
    QCOMPARE(magick("compare", {"-metric", "AE", a, b, "null:"}), QStringLiteral("0"));
  }

  // A PNG keeps its chromaticities and its background colour, said in the rewrite's own terms
  // (a palette's entry, RGB), or the save names the background it cannot say.
  void aPngKeepsItsChromaticitiesAndBackground_data() {
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<bool>("paintOver");  // the edit covers the whole picture in one new colour
    QTest::addColumn<QString>("lost");    // a word of what is named; empty: nothing
    const QStringList picture{"-size", "320x200", "gradient:#203040-#e0c090", "-depth", "8"};
    const QStringList palette = picture + QStringList{"-colors", "64", "-type", "Palette", "PNG8:"};
    QTest::newRow("RGB") << (picture + QStringList{"-background", "#336699", "PNG24:"}) << false << "";
    QTest::newRow("palette, its background among the edit's colours") << palette << false << "";
    QTest::newRow("palette, its background painted over") << palette << true << "";
    QTest::newRow("palette, its background painted over with 256 colours") << palette << true << "background";
  }
  void aPngKeepsItsChromaticitiesAndBackground() {
    QFETCH(QStringList, make);
    QFETCH(bool, paintOver);
    QFETCH(QString, lost);
    QTemporaryDir folder;
    const QString shot = folder.filePath("Shot.png");
    make.last() += shot;
    QCOMPARE(magick("convert", make), QString());
    if (make.contains("Palette")) {
      // ImageMagick writes none for a palette: the first entry is the background.
      QByteArray bytes = contents(shot);
      const qsizetype idat = bytes.indexOf("IDAT") - 4;
      QVERIFY(idat > 8);
      bytes.insert(idat, PngTextChunks::chunk("bKGD", QByteArray(1, '\0')));
      touch(shot, bytes);
    }
    const auto described = [](const QString& path) {
      QStringList kept;
      for (const QString& line : magick("identify", {"-verbose", path}).split('\n'))
        if (line.trimmed().startsWith("Background color") || line.contains("primary") || line.contains("white point"))
          kept << line.trimmed().replace("srgba(", "srgb(").replace(",1)", ")");  // an opaque colour, however said
      return kept;
    };
    const QStringList before = described(shot);
    QCOMPARE(before.size(), 5);
    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (paintOver) edited.fill(QColor(250, 10, 200));
    // Every entry of a palette taken by the edit's own colours.
    if (paintOver && !lost.isEmpty())
      for (int i = 0; i < 255; ++i) edited.setPixelColor(i % 320, i / 320, QColor(i, 255 - i, 7));
    else QPainter(&edited).fillRect(QRect(10, 10, 40, 20), edited.pixelColor(0, 0));
    const QStringList losses = inPlaceSaveLosses(edited, shot);
    if (lost.isEmpty()) QCOMPARE(losses, QStringList());
    else QVERIFY2(losses.join(' ').contains(lost), qPrintable(losses.join(" | ")));
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    if (lost.isEmpty()) QCOMPARE(described(shot), before);
    else QCOMPARE(described(shot).mid(0, 4), before.mid(0, 4));  // the chromaticities
  }

  // A further preview linked after the EXIF thumbnail's directory (as some writers add a larger
  // one) goes with it: none of its bytes is left in the file, linked or not.
  void aPreviewLinkedAfterTheExifThumbnailGoesToo() {
    const QByteArray first("FIRST-UNREDACTED-PREVIEW"), second("SECOND-UNREDACTED-PREVIEW");
    const auto u16 = [](quint32 v) { return QByteArray(1, char(v & 0xff)) + QByteArray(1, char(v >> 8)); };
    const auto u32 = [&](quint32 v) { return u16(v & 0xffff) + u16(v >> 16); };
    const auto entry = [&](quint32 tag, quint32 kind, quint32 value) { return u16(tag) + u16(kind) + u32(1) + u32(value); };
    // Header; IFD0 at 8 (the maker, linking IFD1 at 26); IFD1 (one strip at 110) linking IFD2 at
    // 68 (a JPEG's place and length, its bytes after the strip's).
    const quint32 strip = 110, jpeg = strip + quint32(first.size());
    QByteArray tiff = QByteArray("II*\0", 4) + u32(8);
    tiff += u16(1) + u16(0x010f) + u16(2) + u32(4) + QByteArray("Cam\0", 4) + u32(26);
    tiff += u16(3) + entry(0x0103, 3, 1) + entry(0x0111, 4, strip) + entry(0x0117, 4, quint32(first.size())) + u32(68);
    tiff += u16(3) + entry(0x0103, 3, 6) + entry(0x0201, 4, jpeg) + entry(0x0202, 4, quint32(second.size())) + u32(0);
    QCOMPARE(tiff.size(), qsizetype(strip));
    tiff += first + second;
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("ffe1");
    app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
    QTemporaryDir folder;
    const QString shot = folder.filePath("Shot.jpg");
    QCOMPARE(magick("convert", {"-size", "320x200", "gradient:#203040-#e0c090", "-quality", "90", shot}), QString());
    touch(shot, contents(shot).insert(2, app1));
    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    QPainter(&edited).fillRect(QRect(20, 20, 60, 30), Qt::black);
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    const QByteArray saved = contents(shot);
    QVERIFY(!saved.contains(first));
    QVERIFY(!saved.contains(second));
    QCOMPARE(magick("identify", {"-format", "%[EXIF:Make]", shot}), QStringLiteral("Cam"));
  }

  // A PNG that says when its picture last changed says it of the edit, on either door.
  void aPngSaysWhenItsPictureChanged() {
    for (const bool asCopy : {false, true}) {
      QTemporaryDir folder;
      const QString shot = folder.filePath("Shot.png");
      QCOMPARE(magick("convert", {"-size", "320x200", "gradient:#203040-#e0c090", "-depth", "8", "PNG24:" + shot}), QString());
      QByteArray bytes = contents(shot);
      bytes.remove(bytes.indexOf("tIME") - 4, bytes.contains("tIME") ? 19 : 0);
      bytes.insert(8 + 25, PngTextChunks::chunk("tIME", QByteArray::fromHex("07d1020304050600")));  // 2001-02-03
      touch(shot, bytes);
      QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QPainter(&edited).fillRect(QRect(10, 10, 40, 20), Qt::red);
      QCOMPARE(inPlaceSaveLosses(edited, shot), QStringList());
      const int year = QDateTime::currentDateTimeUtc().date().year();
      QString written = shot;
      if (asCopy)
        QVERIFY(writeImage(edited, editedCopyURL(shot), ImageWriteTarget::newCopy, &written, nullptr, shot));
      else
        QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
      const QByteArray saved = contents(written);
      QCOMPARE(saved.count("tIME"), 1);
      const qsizetype at = saved.indexOf("tIME") + 4;
      const int said = (quint8(saved.at(at)) << 8) | quint8(saved.at(at + 1));
      QVERIFY2(said == year || said == year + 1, qPrintable(QString::number(said)));
    }
  }

  // An unedited JPEG saved at its own quality is about as large as it was: its entropy coding is
  // made for its own picture, as a camera's or another editor's is. The pixels stay those the
  // encoder made.
  void aJpegSavedAtItsOwnQualityIsNoLargerThanItWas() {
    QTemporaryDir folder;
    const QString png = folder.filePath("screen.png"), shot = folder.filePath("Shot.jpg");
    QVERIFY(screenLikeImage().save(png, "PNG"));
    QCOMPARE(magick("convert", {png, "-quality", "90", shot}), QString());
    const qint64 before = QFileInfo(shot).size();
    const QImage picture = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(writeImage(picture, shot, ImageWriteTarget::inPlace));
    const qint64 after = QFileInfo(shot).size();
    QVERIFY2(after <= before * 11 / 10, qPrintable(QStringLiteral("%1 bytes, was %2").arg(after).arg(before)));
    QCOMPARE(magick("identify", {"-format", "%Q", shot}), QStringLiteral("90"));
  }

  // A CMYK JPEG is written as RGB: its CMYK profile would make viewers read the new pixels as
  // ink, so it is not carried along, and the save says so.
  void aProfileForAnotherColourSpaceIsDropped() {
    QTemporaryDir folder;
    const QString shot = folder.filePath("Print.jpg");
    QCOMPARE(magick("convert", {"-size", "320x200", "gradient:#203040-#e0c090", "-colorspace", "CMYK", shot}), QString());
    // A profile's header as far as its colour space ("CMYK" at 16), in one chunk.
    QByteArray header(128, '\0');
    header.replace(12, 4, "prtr");
    header.replace(16, 4, "CMYK");
    header.replace(20, 4, "Lab ");
    header.replace(36, 4, "acsp");
    const QByteArray payload = QByteArray("ICC_PROFILE\0", 12) + QByteArray::fromHex("0101") + header;
    QByteArray app2 = QByteArray::fromHex("ffe2");
    app2.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff)).append(payload);
    QByteArray bytes = contents(shot);
    bytes.insert(2, app2);
    touch(shot, bytes);
    QImage edited = loadImagePixels(shot).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY(!edited.isNull());
    QPainter(&edited).fillRect(QRect(20, 20, 60, 30), Qt::black);
    LogCapture log;
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));
    QVERIFY(!contents(shot).contains("ICC_PROFILE"));
    QCOMPARE(magick("identify", {"-format", "%[colorspace]", shot}), QStringLiteral("sRGB"));
    QVERIFY(log.hasLine(QStringLiteral("Quillora: the colour profile of %1 is for CMYK, not what is written; it is dropped")
                            .arg(QFileInfo(shot).canonicalFilePath())));
  }

  // A camera's JPEG stored on its side with an orientation tag: the editor and the preview get it
  // upright, as every other viewer shows it, and the saved file is upright for them too.
  void anOrientedJpegIsEditedAndSavedUpright() {
    QTemporaryDir folder;
    const QString source = folder.filePath("source.png");
    QImage stored(401, 1080, QImage::Format_RGB32);
    stored.fill(QColor(40, 90, 160));
    QPainter(&stored).fillRect(QRect(0, 0, 100, 60), QColor(230, 40, 40));  // the stored top left
    QVERIFY(stored.save(source, "PNG"));
    const QString shot = folder.filePath("Photo.jpg");
    QCOMPARE(magick("convert", {source, "-quality", "92", shot}), QString());
    {
      // An EXIF block right after the start marker: a little-endian TIFF header whose first
      // directory holds one entry, Orientation (0x0112) = 6.
      const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray::fromHex("49492a0008000000") +
                              QByteArray::fromHex("0100" "1201" "0300" "01000000" "06000000" "00000000");
      QByteArray app1 = QByteArray::fromHex("ffe1");
      app1.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff)).append(exif);
      QByteArray bytes = contents(shot);
      bytes.insert(2, app1);
      QFile file(shot);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
    }
    QCOMPARE(magick("identify", {"-format", "%[orientation] %wx%h", shot}), QStringLiteral("RightTop 401x1080"));

    QImage edited = loadImagePixels(shot);
    QCOMPARE(edited.size(), QSize(1080, 401));
    // Turned a quarter clockwise, the stored top left is at the top right.
    QVERIFY2(edited.pixelColor(1050, 40).red() > 180, qPrintable(edited.pixelColor(1050, 40).name()));
    QCOMPARE(loadImageAtPointSize(shot).size(), QSize(1080, 401));
    QPainter(&edited).fillRect(QRect(100, 300, 200, 60), Qt::black);
    QVERIFY(writeImage(edited, shot, ImageWriteTarget::inPlace));

    const QString orientation = magick("identify", {"-format", "%[orientation]", shot});
    QVERIFY2(orientation == "TopLeft" || orientation == "Undefined", qPrintable(orientation));
    const QString upright = folder.filePath("upright.png");
    QCOMPARE(magick("convert", {shot, "-auto-orient", upright}), QString());
    const QImage others(upright);
    const QImage preview = loadImagePixels(shot);
    QCOMPARE(others.size(), QSize(1080, 401));
    QCOMPARE(preview.size(), others.size());
    QVERIFY(others.pixelColor(1050, 40).red() > 180);
    QVERIFY(others.pixelColor(200, 330).lightness() < 40);
    QVERIFY(preview.pixelColor(200, 330).lightness() < 40);
  }

  // What a save would lose is read from the file itself while another program renames it (as a
  // file manager does at any moment): a file with nothing to lose is never said to lose anything
  // because its name went away halfway through the reading.
  void whatASaveWouldLoseIsReadFromOneFileWhileItIsRenamed() {
    QTemporaryDir folder;
    const QString a = folder.filePath("Shot.png"), b = folder.filePath("Renamed.png");
    QVERIFY(m_image.save(a));
    QCOMPARE(inPlaceSaveLosses(m_image, a), QStringList());
    std::atomic<bool> stop = false;
    std::thread renamer([&] {
      const QByteArray from = QFile::encodeName(a), to = QFile::encodeName(b);
      for (bool there = true; !stop; there = !there) {
        std::rename(there ? from.constData() : to.constData(), there ? to.constData() : from.constData());
        std::this_thread::yield();
      }
    });
    QStringList said;
    for (int i = 0; i < 4000 && said.isEmpty(); ++i)
      for (const QString& path : {a, b}) said << inPlaceSaveLosses(m_image, path);
    stop = true;
    renamer.join();
    QVERIFY2(said.isEmpty(), qPrintable(said.join("; ")));
  }

  // The other pages of a TIFF are copied as they were stored, however they are compressed: each
  // reads in libtiff and ImageMagick after the save, with the pixels it had. One whose compression
  // cannot be copied as stored (its codec's own tags unknown here) is stored anew, and said to be.
  void everyKeptPageReadsAsBeforeWhateverItsCompression_data() {
    QTest::addColumn<QString>("compression");  // as tiffcp's -c takes it, for the pages after the first
    QTest::addColumn<bool>("bilevel");
    QTest::addColumn<QString>("stored");  // the page's compression after the save, as libtiff names it
    QTest::newRow("fax, 2-D Group 3") << "g3:2d" << true << "CCITT Group 3";
    QTest::newRow("fax, 1-D Group 3 with fill bits") << "g3:1d:fill" << true << "CCITT Group 3";
    QTest::newRow("fax, Group 4") << "g4" << true << "CCITT Group 4";
    QTest::newRow("JPEG, YCbCr") << "jpeg" << false << "JPEG";
    QTest::newRow("LZW, predictor") << "lzw:2" << false << "LZW";
    QTest::newRow("Deflate, predictor") << "zip:2" << false << "AdobeDeflate";
    QTest::newRow("PackBits") << "packbits" << false << "PackBits";
    QTest::newRow("LERC, stored anew") << "lerc" << false << "LZW";
  }
  void everyKeptPageReadsAsBeforeWhateverItsCompression() {
    QFETCH(QString, compression);
    QFETCH(bool, bilevel);
    QFETCH(QString, stored);
    QVERIFY2(QFileInfo::exists("/usr/bin/tiffcp") && QFileInfo::exists("/usr/bin/tiffinfo"), "libtiff-tools is needed");
    QTemporaryDir folder;
    // Two pages of a letter: what is on the second is not on the first.
    const QString first = folder.filePath("first.tif"), second = folder.filePath("second.tif");
    const QString scan = folder.filePath("Scan.tif");
    const QStringList look = bilevel ? QStringList{"-monochrome", "-type", "Bilevel", "-depth", "1"}
                                     : QStringList{"-type", "TrueColor", "-depth", "8"};
    QCOMPARE(magick("convert", QStringList{"-size", "864x600", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "40",
                                           "-annotate", "+60+120", "Dear reader,", "-annotate", "+60+200", "the first page"} +
                                   look + QStringList{first}),
             QString());
    QCOMPARE(magick("convert", QStringList{"-size", "864x600", "xc:white", "-fill", "#204080", "-draw",
                                           "rectangle 500,300 800,560", "-font", "DejaVu-Sans", "-pointsize", "32",
                                           "-annotate", "+40+500", "Yours, the second page"} +
                                   look + QStringList{second}),
             QString());
    const QString fax = folder.filePath("fax.tif");
    QCOMPARE(magick("tiffcp", {"-c", compression, first, second, fax}), QString());
    QCOMPARE(magick("tiffcp", {"-c", "lzw", first, folder.filePath("p1.tif")}), QString());
    // The first page as any writer makes it; the second as compressed.
    QCOMPARE(magick("tiffcp", {folder.filePath("p1.tif"), fax + ",1", scan}), QString());
    const QString before = folder.filePath("before.tif");
    QVERIFY(QFile::copy(scan, before));
    QVERIFY2(magick("tiffinfo", {"-D", scan}).contains(QStringLiteral("Compression Scheme:")), "the fixture reads");

    QImage edited = loadImagePixels(scan).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&edited).fillRect(QRect(60, 80, 300, 60), Qt::black);
    const QString lost = inPlaceSaveLosses(edited, scan).join("; ");
    if (compression == "lerc") QVERIFY2(lost.contains("how its page 2 is compressed"), qPrintable(lost));
    else QVERIFY2(!lost.contains("page 2"), qPrintable(lost));
    QVERIFY(writeImage(edited, scan, ImageWriteTarget::inPlace));
    const QString read = magick("tiffinfo", {"-D", scan});
    QVERIFY2(!read.contains("Error") && !read.contains("Bad code") && !read.contains("Warning"), qPrintable(read));
    QCOMPARE(magick("identify", {"-format", "%wx%h;", scan}), QStringLiteral("864x600;864x600;"));
    QCOMPARE(magick("tiffinfo", {scan}).section("Compression Scheme: ", 2).section('\n', 0, 0), stored);  // the second page's
    QCOMPARE(magick("compare", {"-metric", "AE", before + "[1]", scan + "[1]", "null:"}), QStringLiteral("0"));
    const QString page = folder.filePath("page2.png");
    QCOMPARE(magick("convert", {scan + "[1]", page}), QString());
    QCOMPARE(QImage(page).size(), QSize(864, 600));
  }

  // Pages that go from a TIFF leave no gap in the numbers of those kept (each says "page n of
  // the pages there are", as readers list them); with none gone, the numbers are as they were.
  void theKeptPagesOfATiffAreNumberedAfresh_data() {
    QTest::addColumn<QStringList>("pages");  // after the first, as ImageMagick makes them from it
    QTest::addColumn<QString>("numbers");    // the page numbers after the save, as tiffinfo says them
    QTest::newRow("none gone") << QStringList{"another"} << "0-2;1-2;";
    QTest::newRow("page 2 of 3 gone") << QStringList{"negated", "another"} << "0-2;1-2;";
    QTest::newRow("page 2 of 3 gone, a smaller copy redrawn after it") << QStringList{"negated", "smaller"} << "0-2;1-2;";
    QTest::newRow("pages 2 and 3 of 4 gone") << QStringList{"negated", "negated", "another"} << "0-2;1-2;";
  }
  void theKeptPagesOfATiffAreNumberedAfresh() {
    QFETCH(QStringList, pages);
    QFETCH(QString, numbers);
    QTemporaryDir folder;
    const QString first = folder.filePath("first.png"), scan = folder.filePath("Scan.tif");
    QCOMPARE(magick("convert", {"-size", "640x400", "gradient:#203040-#e0c090", "-font", "DejaVu-Sans", "-pointsize", "50",
                                "-annotate", "+40+200", "First page", first}),
             QString());
    QStringList make{first};
    for (const QString& page : pages) {
      if (page == "negated") make << "(" << first << "-negate" << ")";
      if (page == "smaller") make << "(" << first << "-resize" << "320x200" << ")";
      if (page == "another")
        make << "(" << "-size" << "640x400" << "xc:white" << "-fill" << "#204080" << "-draw" << "rectangle 300,100 600,380" << ")";
    }
    QCOMPARE(magick("convert", make + QStringList{"-type", "TrueColor", "-compress", "lzw", scan}), QString());
    const auto numbered = [](const QString& file) {
      QString said;
      for (const QString& line : magick("tiffinfo", {file}).split('\n'))
        if (line.trimmed().startsWith("Page Number:")) said += line.section(':', 1).trimmed() + ';';
      return said;
    };
    QCOMPARE(numbered(scan).count(';'), 1 + pages.size());

    QImage edited = loadImagePixels(scan).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&edited).fillRect(QRect(40, 150, 300, 60), Qt::black);
    QVERIFY(writeImage(edited, scan, ImageWriteTarget::inPlace));
    QCOMPARE(numbered(scan), numbers);
    QCOMPARE(magick("identify", {"-format", "%s;", scan}), QStringLiteral("0;1;"));
  }

  // A TIFF the disk fills up under, in its first page or in the pages copied after it, is not
  // saved and says why (the editor tells "the disk is full" by it); the file stays as it was and
  // nothing is left beside it.
  void aTiffSaveOnAFullDiskSaysTheDiskIsFull_data() {
    QTest::addColumn<bool>("twoPages");
    QTest::addColumn<QString>("room");  // what is free when Save is pressed
    QTest::newRow("1 page, nothing free") << false << "none";
    QTest::newRow("1 page, 16 KB free") << false << "16 KB";
    QTest::newRow("2 pages, room for the first only") << true << "first page";
  }
  void aTiffSaveOnAFullDiskSaysTheDiskIsFull() {
    QFETCH(bool, twoPages);
    QFETCH(QString, room);
    TmpfsVolume volume(8 * 1024 * 1024);
    if (!volume.isMounted()) QSKIP("A volume that fills up needs root to mount a tmpfs");
    QTemporaryDir folder;
    const QString first = folder.filePath("first.png"), second = folder.filePath("second.png");
    QVERIFY(screenLikeImage().save(first));
    QVERIFY(noiseImage(640, 400).save(second));  // 750 KB however it is compressed
    const QString scan = volume.path() + "/Scan.tif";
    QStringList make{first};
    if (twoPages) make << second;
    QCOMPARE(magick("convert", make + QStringList{"-type", "TrueColor", "-compress", "lzw", scan}), QString());
    const QByteArray before = contents(scan);
    QImage edited = loadImagePixels(scan).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter(&edited).fillRect(QRect(100, 100, 300, 60), Qt::black);
    // How large the save is where there is room: its first page fits in all but 300 KB of it.
    const QString roomy = folder.filePath("Scan.tif");
    QVERIFY(QFile::copy(scan, roomy));
    QVERIFY(writeImage(edited, roomy, ImageWriteTarget::inPlace));
    const qint64 leave = room == "none" ? 0 : room == "16 KB" ? 16 * 1024 : QFileInfo(roomy).size() - 300 * 1024;
    QVERIFY(volume.fill(leave));

    int errorNumber = 0;
    QVERIFY(!writeImage(edited, scan, ImageWriteTarget::inPlace, nullptr, &errorNumber));
    QCOMPARE(errorNumber, ENOSPC);
    QCOMPARE(contents(scan), before);
    QCOMPARE(visibleFiles(volume.path()), (QStringList{".filler", "Scan.tif"}));
  }

  void unwritableFolderWritesNothing() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("locked");
    QDir().mkdir(folder);
    touch(folder + "/shot.png", "old");
    const auto readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                              QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QFile::setPermissions(dir.path(), readAndEnter | QFileDevice::WriteOwner);
    QFile::setPermissions(folder, readAndEnter);
    QFile::setPermissions(folder + "/shot.png", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther);
    {
      UnprivilegedFileAccess unprivileged;
      QVERIFY(!writeImage(m_image, folder + "/shot-edited.png", ImageWriteTarget::newCopy));
      // The file itself is writable, but an in-place save needs its folder for the atomic swap.
      QVERIFY(!writeImage(m_image, folder + "/shot.png", ImageWriteTarget::inPlace));
    }
    QCOMPARE(visibleFiles(folder), QStringList{"shot.png"});
    QCOMPARE(contents(folder + "/shot.png"), QByteArray("old"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!writeImage(m_image, dir.filePath("missing/x.png"), ImageWriteTarget::newCopy));
    QVERIFY(!writeImage(QImage(), dir.filePath("x.png"), ImageWriteTarget::newCopy));
  }
};

QUILLORA_TEST_MAIN(MarkupImageExportTest)
#include "test_markup_image_export.moc"
