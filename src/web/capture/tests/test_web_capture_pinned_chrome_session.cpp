// What stays put while a page scrolls appears once in a full-page capture, where a full-page
// render shows it, and the page around it lands on the rows the render has: a documentation
// page with a sticky side column, captured by the probe and rendered by Chromium.

#include "platform/testing/test_registry.h"

#include "fixtures/chromium_reference.h"
#include "fixtures/web_capture_probe_run.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/testing/test_build_paths.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/web_test_process.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <cstdlib>

QUILLORA_WEB_TEST_PROCESS()

namespace {

constexpr QRgb kColumnColour = 0xff2a6f97;
constexpr int kColumnHeight = 1200;

// Forty sections of differing heights, colours, headings and bars beside a 220-px sticky column
// taller than any header: about 13,000 points, five tiles and more. No height depends on the
// window's, so the capture and the render lay the page out alike.
struct DocumentationPage {
  QString html;
  int height = 0;
};

DocumentationPage documentationPage() {
  static const char* const colours[] = {"#f7e8d0", "#d8ecf3", "#e4f3d8", "#f3d8e9", "#ece4f7"};
  DocumentationPage page;
  QString sections;
  for (int i = 0; i < 40; ++i) {
    const int height = 180 + (i * 137) % 260;
    const int gap = 10 + (i * 7) % 23;
    page.height += height + gap;
    sections += QStringLiteral(
                    "<section style=\"height:%1px;background:%2;margin:0 0 %3px 0;padding:12px 16px;box-sizing:border-box\">"
                    "<h2 style=\"margin:0 0 8px 0;font:bold 22px sans-serif\">Section %4</h2>"
                    "<p style=\"margin:0;font:15px/22px sans-serif\">Paragraph %4 of the guide: item %5.</p>"
                    "<div style=\"margin-top:10px;width:%6px;height:%7px;background:rgb(%8,%9,%10)\"></div></section>")
                    .arg(height)
                    .arg(QString::fromLatin1(colours[i % 5]))
                    .arg(gap)
                    .arg(i)
                    .arg(i * 3)
                    .arg(80 + (i * 53) % 500)
                    .arg(20 + (i * 11) % 60)
                    .arg((i * 40) % 200)
                    .arg((i * 90) % 200)
                    .arg((i * 150) % 200);
  }
  QString links;
  for (int i = 0; i < 44; ++i)
    links += QStringLiteral("<a style=\"display:block;color:#fff;font:14px/26px sans-serif;padding-left:14px\" href=\"#\">"
                            "Topic %1</a>")
                 .arg(i);
  page.html = QStringLiteral(
                  "<!doctype html><html><head><title>Guide</title></head><body style=\"margin:0;background:#fff\">"
                  "<div style=\"display:flex;align-items:flex-start\">"
                  "<nav style=\"position:sticky;top:0;width:220px;flex:0 0 220px;height:%1px;background:#2a6f97\">%2</nav>"
                  "<main style=\"flex:1;padding:0 24px\">%3</main></div></body></html>")
                  .arg(kColumnHeight)
                  .arg(links, sections);
  return page;
}

bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// The runs of rows at column x (left of the links' text) in the column's colour: [first row, rows].
QList<QPair<int, int>> columnBands(const QImage& image, int x) {
  QList<QPair<int, int>> bands;
  for (int y = 0; y < image.height(); ++y) {
    if (!near(image.pixel(x, y), kColumnColour)) continue;
    if (!bands.isEmpty() && bands.last().first + bands.last().second == y) ++bands.last().second;
    else bands.append({y, 1});
  }
  return bands;
}

int grey(QRgb p) { return (qRed(p) * 299 + qGreen(p) * 587 + qBlue(p) * 114) / 1000; }

struct BlockMatch {
  int shift = 0;
  double difference = 0;  // mean grey difference per sampled pixel at that shift
};

// The vertical shift of the render's rows (within ±60) that best matches the capture's rows
// [top, top + 1000) over the main column.
BlockMatch bestShift(const QImage& ours, const QImage& theirs, int top) {
  BlockMatch best{0, 1e9};
  const int bottom = std::min(top + 1000, ours.height());
  for (int shift = -60; shift <= 60; ++shift) {
    qint64 sum = 0, count = 0;
    for (int y = top; y < bottom; y += 3) {
      const int row = y + shift;
      if (row < 0 || row >= theirs.height()) continue;
      const auto* a = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(theirs.constScanLine(row));
      for (int x = 250; x < 900; x += 3) {
        sum += std::abs(grey(a[x]) - grey(b[x]));
        ++count;
      }
    }
    if (count == 0) continue;
    const double difference = double(sum) / double(count);
    if (difference < best.difference) best = {shift, difference};
  }
  return best;
}

}  // namespace

class TestWebCapturePinnedChromeSession : public QObject {
  Q_OBJECT
 private slots:
  void init() { QUILLORA_REQUIRE_SESSION(); }

  void aStickySideColumnAppearsOnceAndThePageKeepsItsRows() {
    if (ChromiumReference::executable().isEmpty()) QSKIP("needs Debian's chromium (scripts/bootstrap installs it)");
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    const DocumentationPage page = documentationPage();
    server.routeHtml(QStringLiteral("/guide"), page.html);
    const QUrl url = server.url(QStringLiteral("/guide"));

    const WebCaptureProbeRun run = runWebCaptureProbe(
        {url.toString(), QStringLiteral("--save"), QStringLiteral("--size"), QStringLiteral("1280x1000")});
    QVERIFY2(run.succeeded(), qPrintable(run.failure()));
    const QString& out = run.out;
    const QString& err = run.err;
    QImageReader::setAllocationLimit(0);
    const QImage ours = QImage(out.section(QStringLiteral("saved "), 1).trimmed()).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!ours.isNull(), qPrintable(out));
    QCOMPARE(ours.height(), page.height);

    const ChromiumReference::Render reference = ChromiumReference::render(url, 1280, page.height);
    QVERIFY2(!reference.image.isNull(), qPrintable(reference.error));

    // The column once, at the top, whole; as in the render.
    const QList<QPair<int, int>> bands = columnBands(ours, 6);
    QCOMPARE(bands.size(), 1);
    QCOMPARE(bands.first().first, 0);
    QVERIFY2(std::abs(bands.first().second - kColumnHeight) <= 2, qPrintable(QString::number(bands.first().second)));
    QCOMPARE(columnBands(reference.image, 6).size(), 1);

    // Every block of 1,000 rows sits where the render has it and shows what the render shows.
    for (int top = 0; top < ours.height(); top += 1000) {
      const BlockMatch match = bestShift(ours, reference.image, top);
      QVERIFY2(std::abs(match.shift) <= 4 && match.difference <= 2.0,
               qPrintable(QStringLiteral("rows %1: shift %2, difference %3").arg(top).arg(match.shift).arg(match.difference)));
    }
    // Nothing was cut from any tile, and no note says so.
    const QStringList notes = err.split(QLatin1Char('\n')).filter(QStringLiteral("problem: "));
    QVERIFY2(notes.filter(QStringLiteral("cropped")).isEmpty() && notes.filter(QStringLiteral("removed")).isEmpty(),
             qPrintable(notes.join(QLatin1Char('\n'))));
  }
};

QUILLORA_TEST_MAIN(TestWebCapturePinnedChromeSession)
#include "test_web_capture_pinned_chrome_session.moc"
