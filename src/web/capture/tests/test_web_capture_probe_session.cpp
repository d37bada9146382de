// The probe tool end to end: a page taller than the image's limit, with a sticky header, lazy
// images and a slow request, captured tile by tile and saved where the application saves.

#include "platform/testing/test_registry.h"

#include "platform/testing/loopback_http_server.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTest>

namespace {

// The page: 33,000 points with a 64-point sticky header, lazy images all the way down and a
// request answered after 700 ms.
QString probePage() {
  QString body = QStringLiteral(
      "<header style=\"position: sticky; top: 0; height: 64px; background: #cc3333; z-index: 5\"></header>");
  for (int i = 0; i < 33; ++i) {
    body += QStringLiteral("<section style=\"height: %1px; background: %2\"><img loading=\"lazy\" src=\"/pic.gif?%3\""
                           " width=\"200\" height=\"100\"></section>")
                .arg(i == 32 ? 936 : 1000)
                .arg(i % 2 ? QStringLiteral("#f4f4f4") : QStringLiteral("#dfe8f0"))
                .arg(i);
  }
  body += QStringLiteral("<script>var x = new XMLHttpRequest(); x.open('GET', '/slow'); x.send();</script>");
  return QStringLiteral("<!doctype html><html><head><title>Probe</title></head><body style=\"margin: 0\">%1</body></html>")
      .arg(body);
}

// Runs of rows at column x whose pixel is close to `colour`.
int probeBandCount(const QImage& image, int x, QRgb colour) {
  int bands = 0;
  bool inside = false;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb p = image.pixel(x, y);
    const bool match = std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8 &&
                       std::abs(qBlue(p) - qBlue(colour)) <= 8;
    if (match && !inside) ++bands;
    inside = match;
  }
  return bands;
}

}  // namespace

class TestWebCaptureProbeSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void capturesATallPageAndSavesIt() {
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/tall"), probePage());
    server.route(QStringLiteral("/pic.gif"),
                 {200, "image/gif", QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"), {}, 0});
    server.route(QStringLiteral("/slow"), {200, "text/plain", QByteArray("ok"), {}, 700});

    QProcess probe;
    probe.setProgram(QStringLiteral(WEB_CAPTURE_PROBE_PATH));
    probe.setArguments({server.url(QStringLiteral("/tall")).toString(), QStringLiteral("--diagnostics"),
                        QStringLiteral("--save")});
    probe.start();
    QVERIFY(probe.waitForStarted());
    // The server answers on this thread: the event loop turns while the probe works.
    QVERIFY(QTest::qWaitFor([&probe] { return probe.state() == QProcess::NotRunning; }, 240000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const QString err = QString::fromUtf8(probe.readAllStandardError());
    QVERIFY2(probe.exitCode() == 0, qPrintable(out + err.right(4000)));

    QVERIFY2(err.contains(QStringLiteral("Quillora WebCapture: net-quiet reached idleMs=")), qPrintable(err.right(4000)));
    QVERIFY(err.contains(QStringLiteral("Quillora WebCapture: manifest scanned entries=33 unloaded=")));
    QVERIFY(err.contains(QStringLiteral("Quillora WebCapture: full-document-resize skipped height=33000.0")));
    QVERIFY(err.contains(QStringLiteral("problem: Page truncated at 32000 points.")));
    const int tileLines = int(err.count(QStringLiteral("] requestedY=")));
    QVERIFY2(tileLines >= 33 && tileLines <= 40, qPrintable(QString::number(tileLines)));

    const QString savedLine = out.section(QStringLiteral("saved "), 1).trimmed();
    QVERIFY2(!savedLine.isEmpty(), qPrintable(out));
    QVERIFY2(savedLine.contains(QStringLiteral("/Quillora Web Capture/Web Capture 127.0.0.1 ")), qPrintable(savedLine));
    QVERIFY(savedLine.startsWith(home.path()));
    QVERIFY(savedLine.endsWith(QStringLiteral(".png")));
    QImageReader::setAllocationLimit(0);  // 1280 × 32,000 is beyond the default 128 MB
    const QImage saved(savedLine);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.height(), 32000);
    QVERIFY2(saved.width() >= 1260 && saved.width() <= 1280, qPrintable(QString::number(saved.width())));
    QCOMPARE(saved.dotsPerMeterX(), 2835);
    QCOMPARE(probeBandCount(saved, 20, qRgb(0xcc, 0x33, 0x33)), 1);
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureProbeSession)
#include "test_web_capture_probe_session.moc"
