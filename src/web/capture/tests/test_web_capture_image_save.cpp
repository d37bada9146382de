// Writing a finished full-page image: the folder, the name, the density and the failures.

#include "platform/testing/test_registry.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"
#include "platform/testing/tmpfs_volume.h"
#include "settings/store/app_settings.h"
#include "web/capture/fullpage/web_capture_image_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

namespace {

// The pixels per metre of a PNG's pHYs chunk (x, y), or (0, 0) without one.
QPair<quint32, quint32> savedDensity(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {0, 0};
  const QByteArray bytes = file.readAll();
  const qsizetype at = bytes.indexOf("pHYs");
  if (at < 0 || at + 13 > bytes.size()) return {0, 0};
  const auto word = [&bytes](qsizetype from) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + from);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
  };
  return {word(at + 4), word(at + 8)};
}

// A page-like image: `ratio` pixels per point.
QImage savedPage(int width, int height, double ratio) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(40, 120, 200));
  image.setDevicePixelRatio(ratio);
  return image;
}

struct WebCaptureSaveRig {
  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults = UserDefaults::makeScratch();
  NotificationCenter center;
  TestScheduler scheduler;
  std::unique_ptr<AppSettings> settings;
  QString output = home.filePath(QStringLiteral("Captures"));

  WebCaptureSaveRig() {
    settings = std::make_unique<AppSettings>(*defaults, center, scheduler);
    QDir().mkpath(output);
    defaults->set(QStringLiteral("RecordingOutputDirectoryPath"), output);
  }

  WebCaptureSaveOutcome save(const QImage& image, const std::optional<QUrl>& url) {
    std::optional<WebCaptureSaveOutcome> outcome;
    int calls = 0;
    WebCaptureImageSave::saveWebCaptureImage(image, url, *settings, scheduler, [&](const WebCaptureSaveOutcome& o) {
      outcome = o;
      ++calls;
    });
    (void)QTest::qWaitFor([&] {
      scheduler.runPending();
      return outcome.has_value();
    }, 30000);
    scheduler.runPending();
    if (calls != 1) return WebCaptureSaveError::writeFailed(QStringLiteral("completion called %1 times").arg(calls));
    return *outcome;
  }
  QString date() const { return scheduler.now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")); }
};

QString savedPath(const WebCaptureSaveOutcome& outcome) {
  if (const auto* path = std::get_if<QString>(&outcome)) return *path;
  return QStringLiteral("error: ") + std::get<WebCaptureSaveError>(outcome).description();
}

}  // namespace

class TestWebCaptureImageSave : public QObject {
  Q_OBJECT
 private slots:
  void fileNames_data() {
    QTest::addColumn<QString>("url");  // empty: no URL
    QTest::addColumn<QString>("label");
    QTest::newRow("no URL") << QString() << QStringLiteral("page");
    QTest::newRow("host only") << QStringLiteral("https://example.org/a/b?q=1#f") << QStringLiteral("example.org");
    QTest::newRow("no host") << QStringLiteral("file:///docs/guide/intro.html") << QStringLiteral("docs-guide-intro.html");
    QTest::newRow("root") << QStringLiteral("file:///") << QStringLiteral("page");
    QTest::newRow("slashes") << QStringLiteral("file:////") << QStringLiteral("page");
    QTest::newRow("no path") << QStringLiteral("about:") << QStringLiteral("page");
    QTest::newRow("decoded : and ?") << QStringLiteral("file:///a%3Ab/c%3Fd") << QStringLiteral("ab-cd");
  }
  void fileNames() {
    QFETCH(QString, url);
    QFETCH(QString, label);
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const std::optional<QUrl> pageURL = url.isEmpty() ? std::nullopt : std::optional(QUrl(url));
    QCOMPARE(WebCaptureImageSave::webCaptureFileName(pageURL, now),
             QStringLiteral("Web Capture ") + label + QStringLiteral(" 2026-03-04 at 05.06.07.png"));
  }

  // Only the label gives way, so the name keeps its extension and fits 255 bytes.
  void aLongLabelIsShortenedToAValidName() {
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (const QString& piece : {QStringLiteral("a"), QStringLiteral("é"), QStringLiteral("日")}) {
      const QString name =
          WebCaptureImageSave::webCaptureFileName(QUrl::fromLocalFile(QLatin1Char('/') + piece.repeated(400)), now);
      QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.toUtf8().size())));
      QVERIFY(name.toUtf8().size() > 240);
      QVERIFY(name.startsWith(QStringLiteral("Web Capture ") + piece));
      QVERIFY(name.endsWith(QStringLiteral(" 2026-03-04 at 05.06.07.png")));
    }
    QCOMPARE(WebCaptureImageSave::pixelsPerMetre(1), 2835);
    QCOMPARE(WebCaptureImageSave::pixelsPerMetre(2), 5669);
  }

  // Two saves in one second: the second gets " 2", the first stays as written.
  void savesIntoTheSubfolderWithoutReplacing() {
    WebCaptureSaveRig rig;
    const QUrl url(QStringLiteral("http://127.0.0.1:8080/a/page.html"));
    const QString first = savedPath(rig.save(savedPage(300, 200, 2), url));
    const QString expected = QDir(rig.output).filePath(QStringLiteral("Quillora Web Capture/Web Capture 127.0.0.1 ") +
                                                       rig.date() + QStringLiteral(".png"));
    QCOMPARE(first, expected);
    const QByteArray firstBytes = [&] { QFile f(first); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QCOMPARE(savedDensity(first), qMakePair(quint32(5669), quint32(5669)));
    const QImage readBack(first);
    QCOMPARE(readBack.size(), QSize(300, 200));
    QCOMPARE(readBack.pixel(10, 10), qRgb(40, 120, 200));

    const QString second = savedPath(rig.save(savedPage(100, 100, 1), url));
    QCOMPARE(second, expected.chopped(4) + QStringLiteral(" 2.png"));
    QCOMPARE(savedDensity(second), qMakePair(quint32(2835), quint32(2835)));
    QFile again(first);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), firstBytes);

    rig.settings->setSaveInAppBrowserCapturesInFolder(false);
    const QString direct = savedPath(rig.save(savedPage(50, 50, 1), std::nullopt));
    QCOMPARE(direct, QDir(rig.output).filePath(QStringLiteral("Web Capture page ") + rig.date() + QStringLiteral(".png")));
  }

  void failuresWriteNothing() {
    WebCaptureSaveRig rig;
    QFile blocker(QDir(rig.output).filePath(QStringLiteral("Quillora Web Capture")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    const WebCaptureSaveOutcome blocked = rig.save(savedPage(20, 20, 1), std::nullopt);
    QVERIFY(std::holds_alternative<WebCaptureSaveError>(blocked));
    const WebCaptureSaveError error = std::get<WebCaptureSaveError>(blocked);
    QCOMPARE(error.kind(), WebCaptureSaveError::Kind::writeFailed);
    QVERIFY2(error.description().startsWith(QStringLiteral("Could not save the Web Capture: ")) &&
                 error.description().size() > 32,
             qPrintable(error.description()));
    QCOMPARE(QDir(rig.output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("Quillora Web Capture")});

    // A folder on a volume that fills up mid-write: the system's reason, nothing under any name.
    TmpfsVolume volume(256 * 1024);
    if (volume.isMounted()) {
      QImage noise(1600, 1600, QImage::Format_RGB32);
      quint32 seed = 12345;
      for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) line[x] = 0xff000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
      }
      const WebCaptureSaveOutcome full = WebCaptureImageSave::saveWebCaptureImageNow(
          noise, std::nullopt, volume.path(), QDateTime::currentDateTime(), 1);
      QCOMPARE(savedPath(full), QStringLiteral("error: Could not save the Web Capture: No space left on device"));
      QCOMPARE(QDir(volume.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    } else {
      qWarning("Not root: the full-volume case needs a tmpfs and is left out");
    }

    const WebCaptureSaveOutcome empty = rig.save(QImage(), std::nullopt);
    QCOMPARE(savedPath(empty), QStringLiteral("error: Could not encode the capture as PNG."));
    QCOMPARE(WebCaptureSaveError::directoryUnavailable().description(),
             QStringLiteral("The Web Capture save folder is not available."));
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureImageSave)
#include "test_web_capture_image_save.moc"
