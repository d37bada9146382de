// The probe tool end to end: a page taller than the image's limit, with a sticky header, lazy
// images and a slow request, captured tile by tile and saved where the application saves.

#include "platform/testing/test_registry.h"

#include "platform/testing/loopback_http_server.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"
#include "fixtures/web_capture_probe_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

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

// A page that grows by 150 points every 200 ms for its first 2 s, then stays.
QString growingProbePage() {
  return QStringLiteral(
      "<!doctype html><html><head><title>Growing</title></head><body style=\"margin: 0\">"
      "<div id=\"grow\" style=\"height: 1200px; background: #dfe8f0\"></div><script>"
      "var h = 1200; var t = setInterval(function () { h += 150;"
      " document.getElementById('grow').style.height = h + 'px'; }, 200);"
      "setTimeout(function () { clearInterval(t); }, 2000);</script></body></html>");
}

// Item i of a feed, a 300-point block of its own colour: its label, as a picture can carry one.
QRgb feedItemColour(int i) { return qRgb(40 + (i % 10) * 20, 40 + (i / 10 % 10) * 20, 150); }

// A page of `initial` items that adds ten more whenever the scroll nears its end (a feed), or,
// with `everyMs`, one more every so many milliseconds and one with each scroll (a live log).
QString feedPage(int initial, int everyMs) {
  QString script = QStringLiteral(
      "var feed = document.getElementById('feed'); var n = 0;"
      "function add() { if (n >= 100) return; var d = document.createElement('div');"
      " var r = 40 + (n % 10) * 20, g = 40 + Math.floor(n / 10) % 10 * 20;"
      " d.style.cssText = 'height:300px;background:rgb(' + r + ',' + g + ',150)'; feed.appendChild(d); ++n; }"
      "for (var k = 0; k < %1; ++k) add();")
                       .arg(initial);
  if (everyMs > 0) {
    // A busy renderer runs its timers late, so one more item comes with each scroll too: the page
    // also grows while it is tiled, however loaded the machine.
    script += QStringLiteral("setInterval(add, %1); addEventListener('scroll', add);").arg(everyMs);
  } else {
    script += QStringLiteral(
        "addEventListener('scroll', function () {"
        " if (scrollY + innerHeight > document.documentElement.scrollHeight - 600) for (var k = 0; k < 10; ++k) add(); });");
  }
  return QStringLiteral("<!doctype html><html><head><title>Feed</title></head><body style=\"margin: 0\">"
                        "<div id=\"feed\"></div><script>%1</script></body></html>")
      .arg(script);
}

// What a saved feed shows: "" when every row is drawn and the items run 0, 1, 2, … each whole
// (the last may be cut), else what is wrong. `items` is how many it holds.
QString feedFault(const QImage& image, int* items) {
  const QImage rows = image.convertToFormat(QImage::Format_ARGB32);
  int transparent = 0;
  for (int y = 0; y < rows.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(rows.constScanLine(y));
    if (std::all_of(line, line + rows.width(), [](QRgb p) { return qAlpha(p) == 0; })) ++transparent;
  }
  if (transparent > 0) return QStringLiteral("%1 fully transparent rows").arg(transparent);
  QList<QPair<int, int>> runs;  // item, rows
  for (int y = 0; y < rows.height(); ++y) {
    const QRgb p = rows.pixel(20, y);
    int item = -1;
    for (int i = 0; i < 100 && item < 0; ++i) {
      const QRgb c = feedItemColour(i);
      if (std::abs(qRed(p) - qRed(c)) <= 6 && std::abs(qGreen(p) - qGreen(c)) <= 6 && std::abs(qBlue(p) - qBlue(c)) <= 6)
        item = i;
    }
    if (!runs.isEmpty() && runs.last().first == item) ++runs.last().second;
    else runs.append({item, 1});
  }
  const double scale = rows.width() / 1280.0;  // laid out at the window's full width
  for (int k = 0; k < runs.size(); ++k) {
    if (runs[k].first != k) return QStringLiteral("item %1 where item %2 belongs, row band %3").arg(runs[k].first).arg(k).arg(k);
    const bool last = k + 1 == runs.size();
    if (!last && std::abs(runs[k].second - 300 * scale) > 2)
      return QStringLiteral("item %1 is %2 rows tall").arg(k).arg(runs[k].second);
  }
  *items = int(runs.size());
  return QString();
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

    const WebCaptureProbeRun run = runWebCaptureProbe(
        {server.url(QStringLiteral("/tall")).toString(), QStringLiteral("--diagnostics"), QStringLiteral("--save")});
    QVERIFY2(run.succeeded(), qPrintable(run.failure()));
    const QString& out = run.out;
    const QString& err = run.err;

    QVERIFY2(err.contains(QStringLiteral("Quillora WebCapture: net-quiet reached idleMs=")), qPrintable(err.right(4000)));
    QVERIFY(err.contains(QStringLiteral("Quillora WebCapture: manifest scanned entries=33 unloaded=")));
    QVERIFY(err.contains(QStringLiteral("Quillora WebCapture: full-document-resize skipped height=33000.0")));
    QVERIFY(err.contains(QStringLiteral("problem: Page truncated at 32000 points.")));
    // Tiles of a view as tall as one frame allows (3 Mpx: 2,457 points at 1280).
    const int tileLines = int(err.count(QStringLiteral("] requestedY=")));
    QVERIFY2(tileLines >= 13 && tileLines <= 17, qPrintable(QString::number(tileLines)));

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

  // A page that grows while it is tiled (a feed that loads more at its end, a log that never
  // stops): the image holds every item in order, each whole, no row left undrawn, and it says
  // that the page grew.
  void aGrowingPageIsCapturedToWhereItWasTiled_data() {
    QTest::addColumn<int>("everyMs");
    QTest::newRow("feed") << 0;
    QTest::newRow("never settles") << 400;
  }
  void aGrowingPageIsCapturedToWhereItWasTiled() {
    QFETCH(int, everyMs);
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/feed"), feedPage(10, everyMs));
    const WebCaptureProbeRun run = runWebCaptureProbe({server.url(QStringLiteral("/feed")).toString(),
                                                       QStringLiteral("--save"), QStringLiteral("--size"),
                                                       QStringLiteral("1280x1000")});
    QVERIFY2(run.succeeded(), qPrintable(run.failure()));
    const QString savedLine = run.out.section(QStringLiteral("saved "), 1).trimmed();
    QImageReader::setAllocationLimit(0);
    const QImage saved(savedLine);
    QVERIFY2(!saved.isNull(), qPrintable(run.out));
    int items = 0;
    const QString fault = feedFault(saved, &items);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" in %1x%2").arg(saved.width()).arg(saved.height())));
    QVERIFY2(items > 10, qPrintable(QString::number(items)));
    QVERIFY2(run.err.count(QStringLiteral("problem: The page grew while it was captured: from ")) == 1,
             qPrintable(run.out + run.err.right(3000)));
  }

  // "Capture Full Page" on a feed: the saved scan is whole in the same way, and the panel notes
  // the growth once.
  void scansOfAFeedSaveItWholeAndNoteTheGrowthOnce() {
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/feed"), feedPage(10, 0));
    QProcess probe;
    probe.setProgram(testBuildPath(WEB_CAPTURE_PROBE_PATH));
    probe.setArguments({server.url(QStringLiteral("/feed")).toString(), QStringLiteral("--scans"), QStringLiteral("--size"),
                        QStringLiteral("1280x1000")});
    probe.start();
    QVERIFY(probe.waitForStarted());
    QString out;
    QString err;
    const bool thumbnails = QTest::qWaitFor(
        [&] {
          out += QString::fromUtf8(probe.readAllStandardOutput());
          err += QString::fromUtf8(probe.readAllStandardError());
          return out.contains(QStringLiteral("thumbnail ")) || probe.state() == QProcess::NotRunning;
        },
        240000);
    probe.kill();
    probe.waitForFinished();
    out += QString::fromUtf8(probe.readAllStandardOutput());
    QVERIFY2(thumbnails && out.contains(QStringLiteral("thumbnail ")), qPrintable(out + err.right(3000)));
    const QString savedLine = out.section(QStringLiteral("saved "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    QImageReader::setAllocationLimit(0);
    const QImage saved(savedLine);
    QVERIFY2(!saved.isNull(), qPrintable(out));
    int items = 0;
    const QString fault = feedFault(saved, &items);
    QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" in %1x%2").arg(saved.width()).arg(saved.height())));
    QCOMPARE(out.count(QStringLiteral("note: The page grew while it was captured: ")), 1);
  }

  // "Capture Full Page" through the scan coordinator: scans until the page stops growing, the
  // scan log, the saved file, and the panel's thumbnail opening the unscaled detail.
  void scansAGrowingPageThenSavesIt() {
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/growing"), growingProbePage());

    QProcess probe;
    probe.setProgram(testBuildPath(WEB_CAPTURE_PROBE_PATH));
    probe.setArguments({server.url(QStringLiteral("/growing")).toString(), QStringLiteral("--scans")});
    probe.start();
    QVERIFY(probe.waitForStarted());
    QString out;
    QString err;
    const auto waitForOutput = [&](const QString& wanted, int timeoutMs) {
      return QTest::qWaitFor(
          [&] {
            out += QString::fromUtf8(probe.readAllStandardOutput());
            err += QString::fromUtf8(probe.readAllStandardError());
            return out.contains(wanted) || probe.state() == QProcess::NotRunning;
          },
          timeoutMs) &&
             out.contains(wanted);
    };
    const QRegularExpression thumbnailLine(QStringLiteral("thumbnail (\\d+) (-?\\d+) (-?\\d+)"));
    QVERIFY2(waitForOutput(QStringLiteral("status: Scans match. Saved capture."), 180000), qPrintable(out + err.right(3000)));
    QVERIFY2(QTest::qWaitFor([&] {
               out += QString::fromUtf8(probe.readAllStandardOutput());
               return out.count(thumbnailLine) == 3 || probe.state() == QProcess::NotRunning;
             }, 10000),
             qPrintable(out + err.right(3000)));
    QVERIFY(out.contains(QStringLiteral("status: Starting full-page scans…")));
    QVERIFY(out.contains(QStringLiteral("status: Full-page scan 3 finished.")));

    const QString savedLine = out.section(QStringLiteral("saved "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    QVERIFY2(savedLine.startsWith(home.path()) && savedLine.endsWith(QStringLiteral(".png")), qPrintable(out));
    const QDir savedFolder = QFileInfo(savedLine).dir();
    QCOMPARE(savedFolder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), 1);
    const QDir sessions(home.filePath(QStringLiteral("runtime/QuilloraWebCaptureScanLog-TestHost/sessions")));
    QTRY_COMPARE(sessions.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    QVERIFY(!QDir(home.filePath(QStringLiteral(".local/share/Quillora/WebCaptureScanLog"))).exists());

    // The newest scan's thumbnail, clicked on the screen, opens its image at its own size.
    QRegularExpressionMatch last;
    for (const QRegularExpressionMatch& match : thumbnailLine.globalMatch(out)) last = match;
    const QString scanNumber = last.captured(1);
    SessionTools::output(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), last.captured(2), last.captured(3), QStringLiteral("click"),
                          QStringLiteral("1")});
    QVERIFY2(waitForOutput(QStringLiteral("detail ") + scanNumber + QStringLiteral(" image "), 15000),
             qPrintable(out + err.right(3000)));
    const QRegularExpressionMatch detail =
        QRegularExpression(QStringLiteral("detail \\d+ image (\\d+x\\d+) shown (\\d+x\\d+)")).match(out);
    QVERIFY(detail.hasMatch());
    QCOMPARE(detail.captured(2), detail.captured(1));
    QVERIFY(detail.captured(1) != QStringLiteral("0x0"));

    // The detail says what it holds before its window is mapped; Escape goes once it has the keyboard.
    const QString detailTitle = QStringLiteral("Scan ") + scanNumber;
    QString active;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                   active = SessionTools::output(QStringLiteral("xdotool"),
                                                 {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                                .trimmed();
                   return active == detailTitle;
                 },
                 30000),
             qPrintable(QStringLiteral("the active window is \"%1\", not the detail").arg(active)));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY2(waitForOutput(QStringLiteral("detail closed"), 15000), qPrintable(out + err.right(3000)));
    QVERIFY(probe.waitForFinished(15000));
    QCOMPARE(probe.exitCode(), 0);
  }
};

QUILLORA_TEST_MAIN(TestWebCaptureProbeSession)
#include "test_web_capture_probe_session.moc"
