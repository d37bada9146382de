#include "platform/testing/test_registry.h"
#include "platform/foundation/log.h"
#include "platform/foundation/process_runner.h"
#include "capture/screenshot/image_encoder_tools.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <thread>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString& path, const QByteArray& body, bool executable) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(body);
  file.close();
  if (executable)
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in encoder that records its arguments and writes its output: the argument after "-o"
// (cwebp) or else the last one (avifenc).
QByteArray fakeEncoder(const QByteArray& version, const QString& argsFile) {
  return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Version: " + version + " (aom)'; exit 0; fi\n"
         "printf '%s\\n' \"$@\" > '" + QFile::encodeName(argsFile) + "'\n"
         "out=''; prev=''; for a; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
         "[ -z \"$out\" ] && out=$prev\nprintf 'encoded' > \"$out\"\n";
}

}  // namespace

class TestImageEncoderTools : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { ImageEncoderTools::setSearchFoldersForTesting(std::nullopt); }

  void locatesTheFirstExecutableInSearchOrder() {
    QTemporaryDir first, second;
    writeFile(QDir(first.path()).filePath(QStringLiteral("cwebp")), "not executable", false);
    writeFile(QDir(second.path()).filePath(QStringLiteral("cwebp")), "#!/bin/sh\n", true);
    writeFile(QDir(first.path()).filePath(QStringLiteral("avifenc")), "#!/bin/sh\n", true);
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{first.path(), second.path()});
    QCOMPARE(locateCwebpExecutable(), std::optional<QString>(QDir(second.path()).filePath(QStringLiteral("cwebp"))));
    QCOMPARE(locateAvifencExecutable(), std::optional<QString>(QDir(first.path()).filePath(QStringLiteral("avifenc"))));

    ImageEncoderTools::setSearchFoldersForTesting(QStringList{});
    QVERIFY(!locateCwebpExecutable());
    WebPCLIError webpError;
    QVERIFY(!encodeWebPWithCwebp(QStringLiteral("/nonexistent/in.png"), first.filePath(QStringLiteral("o.webp")), 80,
                                 &webpError));
    QCOMPARE(webpError.description(), QStringLiteral("WebP conversion requires cwebp CLI tool installed."));
    AVIFCLIError avifError;
    QVERIFY(!encodeAVIFWithAvifenc(QStringLiteral("/nonexistent/in.png"), first.filePath(QStringLiteral("o.avif")), 80,
                                   &avifError));
    QCOMPARE(avifError.description(),
             QStringLiteral("AVIF export requires the bundled avifenc encoder, which was not found in the app."));
  }

  void relativePathEntriesAreNeverSearched() {
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "relative/bin:.:/usr/bin");
    const QStringList folders = ImageEncoderTools::searchFolders();
    qputenv("PATH", saved);
    QVERIFY(folders.contains(QStringLiteral("/usr/bin")));
    QVERIFY(!folders.contains(QStringLiteral(".")));
    QVERIFY(!folders.contains(QStringLiteral("relative/bin")));
  }

  // Releases before 1.0 have no -q: the quality becomes an equal min/max quantizer.
  void avifQualityFollowsTheEncoderVersion_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("1.x takes -q") << QByteArray("1.0.4") << 90 << QStringList{"-q", "90"};
    QTest::newRow("1.x clamps") << QByteArray("1.1.1") << 140 << QStringList{"-q", "100"};
    QTest::newRow("1.0 at 150") << QByteArray("1.0.0") << 150 << QStringList{"-q", "100"};
    QTest::newRow("0.11 quantizers") << QByteArray("0.11.1") << 90 << QStringList{"--min", "6", "--max", "6"};
    QTest::newRow("0.11 lowest") << QByteArray("0.11.1") << 1 << QStringList{"--min", "62", "--max", "62"};
  }
  void avifQualityFollowsTheEncoderVersion() {
    QFETCH(QByteArray, version);
    QFETCH(int, quality);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString argsFile = dir.filePath(QStringLiteral("args"));
    writeFile(dir.filePath(QStringLiteral("avifenc")), fakeEncoder(version, argsFile), true);
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{dir.path()});
    const QString output = dir.filePath(QStringLiteral("out.avif"));
    QCOMPARE(encodeAVIFWithAvifenc(QStringLiteral("in put.png"), output, quality), std::optional<QString>(output));
    const QStringList args = QString::fromUtf8(readFile(argsFile)).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(args.mid(0, expected.size()), expected);
    QCOMPARE(args.mid(expected.size(), 5).mid(0, 5).size(), 5);
    QCOMPARE(args.mid(expected.size(), 4), (QStringList{"-s", "6", "--jobs", "all"}));
    QCOMPARE(args.value(expected.size() + 4), QStringLiteral("in put.png"));
  }

  // The encoder never gets the user's name to write over: an existing file stays, the new one
  // takes the next free name, and a failed run leaves nothing behind.
  void neverReplacesAnExistingOutput() {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("cwebp")), fakeEncoder("0", dir.filePath(QStringLiteral("args"))), true);
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{dir.path()});
    const QString output = dir.filePath(QStringLiteral("Shot.webp"));
    writeFile(output, "keep me", false);
    QCOMPARE(encodeWebPWithCwebp(QStringLiteral("in.png"), output, 100),
             std::optional<QString>(dir.filePath(QStringLiteral("Shot 2.webp"))));
    QCOMPARE(readFile(output), QByteArray("keep me"));
    QCOMPARE(readFile(dir.filePath(QStringLiteral("Shot 2.webp"))), QByteArray("encoded"));
    const QStringList args = QString::fromUtf8(readFile(dir.filePath(QStringLiteral("args")))).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(args.value(0), QStringLiteral("in.png"));
    QCOMPARE(args.value(1), QStringLiteral("-o"));
    QCOMPARE(args.mid(3), (QStringList{"-q", "100"}));

    writeFile(dir.filePath(QStringLiteral("cwebp")), "#!/bin/sh\necho 'Saving file failed' >&2\nexit 2\n", true);
    WebPCLIError error;
    QVERIFY(!encodeWebPWithCwebp(QStringLiteral("in.png"), dir.filePath(QStringLiteral("Other.webp")), 100, &error));
    QCOMPARE(error.description(), QStringLiteral("WebP export failed. Saving file failed"));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.webp")}, QDir::Files | QDir::Hidden),
             (QStringList{"Shot 2.webp", "Shot.webp"}));
  }

  // What the user reads when an encoder fails: avifenc's last line, all of cwebp's output.
  void failureTextsNameTheEncodersReason_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("avif exit 0, no file") << "avifenc"
                                          << QByteArray("echo 'Encoding settings' >&2; echo 'ERROR: bad input' >&2; exit 0")
                                          << "AVIF export failed. ERROR: bad input";
    QTest::newRow("avif lines then blanks")
        << "avifenc" << QByteArray("printf 'first\\nsecond\\n\\n\\n' >&2; exit 1") << "AVIF export failed. second";
    QTest::newRow("avif silent") << "avifenc" << QByteArray("exit 1") << "AVIF export failed.";
    QTest::newRow("webp two lines")
        << "cwebp" << QByteArray("printf 'one\\ntwo\\n' >&2; exit 1") << "WebP export failed. one\ntwo";
    QTest::newRow("webp only spaces") << "cwebp" << QByteArray("printf '   ' >&2; exit 1") << "WebP export failed. ";
    QTest::newRow("webp silent") << "cwebp" << QByteArray("exit 1") << "WebP export failed.";
  }
  void failureTextsNameTheEncodersReason() {
    QFETCH(QString, tool);
    QFETCH(QByteArray, script);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    writeFile(dir.filePath(tool),
              "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'Version: 1.0.0'; exit 0; fi\n" + script + "\n", true);
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{dir.path()});
    QStringList logged;
    QMutex lock;
    const int sink = Log::addSink([&](const QString& line) {
      QMutexLocker locker(&lock);
      logged << line;
    });
    const QString output = dir.filePath(QStringLiteral("out.") + (tool == "avifenc" ? "avif" : "webp"));
    QString description;
    if (tool == "avifenc") {
      AVIFCLIError error;
      QVERIFY(!encodeAVIFWithAvifenc(QStringLiteral("in.png"), output, 80, &error));
      description = error.description();
    } else {
      WebPCLIError error;
      QVERIFY(!encodeWebPWithCwebp(QStringLiteral("in.png"), output, 80, &error));
      description = error.description();
    }
    Log::removeSink(sink);
    QCOMPARE(description, expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{tool});
    const QString prefix = QStringLiteral("Quillora %1 stderr: ").arg(tool);
    const bool printed = !expected.endsWith(QLatin1Char('.'));
    QCOMPARE(std::any_of(logged.cbegin(), logged.cend(), [&](const QString& l) { return l.startsWith(prefix); }), printed);
  }

  // A cancel ends the running encoder by its PID and leaves no file.
  void aCancelEndsTheEncoder() {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    writeFile(dir.filePath(QStringLiteral("cwebp")),
              "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nprintf partial > \"$3\"\nexec sleep 30\n", true);
    ImageEncoderTools::setSearchFoldersForTesting(QStringList{dir.path()});
    auto token = std::make_shared<ProcessCancelToken>();
    std::thread canceller([&] {
      QElapsedTimer waited;
      waited.start();
      while (!QFileInfo::exists(pidFile) && waited.elapsed() < 10000) QThread::msleep(10);
      token->cancel();
    });
    QElapsedTimer clock;
    clock.start();
    WebPCLIError error;
    QVERIFY(!encodeWebPWithCwebp(QStringLiteral("in.png"), dir.filePath(QStringLiteral("o.webp")), 80, &error, token));
    canceller.join();
    QVERIFY(clock.elapsed() < 15000);
    QCOMPARE(error.kind, WebPCLIError::Kind::cancelled);
    const QByteArray pid = readFile(pidFile).trimmed();
    QVERIFY(!pid.isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.webp")}, QDir::Files | QDir::Hidden), QStringList{});
  }
};

QUILLORA_TEST_MAIN(TestImageEncoderTools)
#include "test_image_encoder_tools.moc"
