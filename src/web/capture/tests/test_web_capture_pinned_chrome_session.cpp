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

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
    // Of equally good shifts (a block of plain background), the smallest.
    if (difference < best.difference || (difference == best.difference && std::abs(shift) < std::abs(best.shift)))
      best = {shift, difference};
  }
  return best;
}

// Twelve sections of 1,550 px, each under a 50-px heading that sticks to the top while its
// section scrolls by, and a bar that sticks to the bottom at the page's end. The headings are
// each section's own, or one text for all (as "Examples" in every section of a reference).
constexpr QRgb kHeadingColour = 0xff8a2be2;
constexpr QRgb kBottomBarColour = 0xff0a7f3f;
constexpr int kSectionHeight = 1550;
constexpr int kSections = 12;
constexpr int kBottomBarHeight = 40;

// With `revealed`, every section below the first is hidden until it comes into view, as pages
// that fade their sections in do: a page as tall as the window shows them all.
QString sectionsPage(bool sameHeading, bool revealed = false) {
  static const char* const colours[] = {"#f7e8d0", "#d8ecf3", "#e4f3d8", "#f3d8e9", "#ece4f7"};
  QString sections;
  for (int k = 0; k < kSections; ++k)
    sections += QStringLiteral(
                    "<section%9 style=\"height:%1px;background:%2;margin:0\">"
                    "<h2 style=\"position:sticky;top:0;height:50px;margin:0;background:#8a2be2;color:#fff;"
                    "font:bold 24px/50px sans-serif;padding-left:300px\">%8</h2>"
                    "<p style=\"margin:20px 20px 20px 300px;font:16px sans-serif\">Text of section %3</p>"
                    "<div style=\"margin:40px 40px 40px 300px;width:%4px;height:80px;background:rgb(%5,%6,%7)\"></div></section>")
                    .arg(kSectionHeight)
                    .arg(QString::fromLatin1(colours[k % 5]))
                    .arg(k)
                    .arg(100 + 40 * k)
                    .arg((k * 40) % 200)
                    .arg((k * 90) % 200)
                    .arg((k * 150) % 200)
                    .arg(sameHeading ? QStringLiteral("Examples") : QStringLiteral("Section %1").arg(k))
                    .arg(revealed && k > 0 ? QStringLiteral(" class=\"unseen\"") : QString());
  const QString reveal = revealed ? QStringLiteral(
                                        "<style>.unseen { visibility: hidden; }</style><script>"
                                        "var seen = new IntersectionObserver(function (entries) { entries.forEach("
                                        "function (e) { if (e.isIntersecting) e.target.classList.remove('unseen'); }); });"
                                        "document.querySelectorAll('section').forEach(function (s) { seen.observe(s); });"
                                        "</script>")
                                  : QString();
  return QStringLiteral("<!doctype html><html><head><title>Sections</title></head><body style=\"margin:0\">%1"
                        "<div style=\"position:sticky;bottom:0;height:%2px;background:#0a7f3f\"></div>%3</body></html>")
      .arg(sections)
      .arg(kBottomBarHeight)
      .arg(reveal);
}

// Tables below the fold whose headers (`sticky`: the header cells or the whole header) stick to
// the top, one after another under their own headings, all with the same header; the header's
// first cell is wider than half the window.
constexpr QRgb kTableHeaderColour = 0xffd2691e;
constexpr int kTableTop = 3000;

QRgb tableRowColour(int i) { return qRgb((i % 20) * 12, (i / 20) * 12, 160); }

QString tablePage(const QString& sticky, int tables, int rowsPerTable) {
  QString body;
  for (int t = 0; t < tables; ++t) {
    QString rows;
    for (int i = t * rowsPerTable; i < (t + 1) * rowsPerTable; ++i)
      rows += QStringLiteral("<tr><td>Row %1</td><td style=\"background:%2\">%1</td></tr>")
                  .arg(i)
                  .arg(QColor(tableRowColour(i)).name());
    if (t > 0) body += QStringLiteral("<h3 style=\"margin:0;height:40px;font:20px sans-serif\">Function %1</h3>").arg(t);
    body += QStringLiteral("<table style=\"width:100%;border-collapse:collapse\"><thead><tr><th style=\"width:70%\">"
                           "Parameter name</th><th>Value</th></tr></thead><tbody>%1</tbody></table>")
                .arg(rows);
  }
  return QStringLiteral(
             "<!doctype html><html><head><title>Table</title><style>%1{position:sticky;top:0} thead th{background:#d2691e;"
             "height:30px} td{height:24px;font:14px sans-serif}</style></head><body style=\"margin:0\">"
             "<div style=\"height:%2px;background:#eef\">Introduction</div>%3<div style=\"height:500px\"></div>"
             "</body></html>")
      .arg(sticky)
      .arg(kTableTop)
      .arg(body);
}

// A floating box 80 px wide held by the right edge, placed as `place` says, over six blocks of
// content.
constexpr QRgb kRailColour = 0xff1e90ff;

QString railPage(const QString& place) {
  QString blocks;
  for (int i = 0; i < 6; ++i)
    blocks += QStringLiteral("<div style=\"height:1000px;background:%1\">Block %2</div>")
                  .arg(QLatin1String(i % 2 ? "#f4f4f4" : "#dfe8f0"))
                  .arg(i);
  return QStringLiteral("<!doctype html><html><head><title>Rail</title></head><body style=\"margin:0\">%1"
                        "<div style=\"position:fixed;right:0;width:80px;background:#1e90ff;%2\"></div></body></html>")
      .arg(blocks, place);
}

// Fixed boxes inside a flattened layer (translateZ) and inside a card turned by 5°, below the fold:
// each is placed in its transformed box, not in the viewport.
constexpr QRgb kBadgeColour = 0xffff00ff;
constexpr QRgb kCardColour = 0xff99ccff;
constexpr QRgb kCardBoxColour = 0xffff8800;
constexpr int kLayerTop = 2500;
constexpr int kCardTop = 3100;

QString transformedPage() {
  return QStringLiteral(
             "<!doctype html><html><head><title>Transformed</title></head><body style=\"margin:0\">"
             "<div style=\"height:%1px\">Top</div>"
             "<div style=\"transform:translateZ(0);position:relative;height:400px;margin-left:300px;width:500px;"
             "background:#ddd\"><div style=\"position:fixed;top:10px;left:10px;width:100px;height:100px;"
             "background:#ff00ff\"></div></div>"
             "<div style=\"transform:rotate(5deg);margin:200px;height:300px;background:#99ccff\">"
             "<div style=\"position:fixed;top:0;right:0;width:60px;height:60px;background:#ff8800\"></div>Card</div>"
             "<div style=\"height:3000px\">Tail</div></body></html>")
      .arg(kLayerTop);
}

QList<QPair<int, int>> bands(const QImage& image, int x, QRgb colour) {
  QList<QPair<int, int>> found;
  for (int y = 0; y < image.height(); ++y) {
    if (!near(image.pixel(x, y), colour)) continue;
    if (!found.isEmpty() && found.last().first + found.last().second == y) ++found.last().second;
    else found.append({y, 1});
  }
  return found;
}

QString bandsText(const QList<QPair<int, int>>& found) {
  QStringList parts;
  for (const auto& band : found) parts << QStringLiteral("%1+%2").arg(band.first).arg(band.second);
  return parts.join(QLatin1Char(' '));
}

// A 6,000-point page with a round "back to top" button in the corner that the page shows only
// below scrollY 400: by its inline display, or by a class that fades it in (with its visibility,
// or by its opacity alone, which is still 0 as the class changes).
constexpr QRgb kBackToTopColour = 0xffe0208a;
QString backToTopPage(bool byClass, bool opacityOnly = false) {
  const QString button = QStringLiteral(
      "<button id=\"top\" style=\"position: fixed; right: 24px; bottom: 24px; width: 42px; height: 42px;"
      " border-radius: 21px; border: 0; background: #e0208a%1\"></button>")
                             .arg(byClass ? QString() : QStringLiteral("; display: none"));
  const QString toggle =
      byClass ? QStringLiteral("document.getElementById('top').classList.toggle('shown', scrollY > 400);")
              : QStringLiteral("document.getElementById('top').style.display = scrollY > 400 ? 'block' : 'none';");
  const QString page = QStringLiteral(
             "<!doctype html><html><head><title>Back to top</title><style>#top { opacity: 0; visibility: hidden;"
             " transition: opacity 0.3s; } #top.shown { opacity: 1; visibility: visible; }%1</style></head>"
             "<body style=\"margin: 0\"><div style=\"height: 6000px; background: linear-gradient(#dfe8f0, #f4f4f4)\">"
             "</div>%2<script>addEventListener('scroll', function () { %3 });</script></body></html>")
      .arg(byClass ? QString() : QStringLiteral(" #top { opacity: 1; visibility: visible; }"), button, toggle);
  return opacityOnly ? QString(page).replace(QStringLiteral(" visibility: hidden;"), QString())
                                    .replace(QStringLiteral(" visibility: visible;"), QString())
                     : page;
}

// The same page with a full-width notice fixed to the window's bottom that the page shows by a
// timer `afterMs` after it loads, whatever the scrolling: a page-tall render shows it at the
// page's end.
constexpr QRgb kNoticeColour = 0xff1f7a4d;
QString backToTopPageWithNotice(int afterMs) {
  return backToTopPage(false).replace(
      QStringLiteral("<script>"),
      QStringLiteral("<div id=\"notice\" style=\"position: fixed; left: 0; right: 0; bottom: 0; height: 60px; background: "
                     "#1f7a4d; display: none\"></div><script>setTimeout(function () {"
                     " document.getElementById('notice').style.display = 'block'; }, %1);")
          .arg(afterMs));
}

// The page captured whole by the probe at 1280 × 1000 or at `size`, as the application saves it,
// and the rendering problems it noted.
QImage captured(const QUrl& url, QString* err = nullptr, const QString& size = QStringLiteral("1280x1000"),
                QStringList* problems = nullptr) {
  const WebCaptureProbeRun run = runWebCaptureProbe({url.toString(), QStringLiteral("--save"), QStringLiteral("--size"), size});
  if (err) *err = run.failure();
  if (problems) *problems = run.err.split(QLatin1Char('\n')).filter(QStringLiteral("problem: "));
  if (!run.succeeded()) return {};
  QImageReader::setAllocationLimit(0);
  return QImage(run.out.section(QStringLiteral("saved "), 1).trimmed()).convertToFormat(QImage::Format_RGB32);
}

// Debian's Python documentation: a sticky sidebar capped at the viewport's height, and inside it
// a collapse button whose label is fixed to the middle of the viewport.
const QString kPythonDocs = QStringLiteral("/usr/share/doc/python3.11/html");
constexpr QRgb kSidebarButtonTeal = 0xff3c6e83;

void servePythonDocs(LoopbackHttpServer& server) {
  const QDir root(kPythonDocs);
  QStringList files{QStringLiteral("library/logging.html"), QStringLiteral("library/re.html")};
  for (const QString& name : QDir(root.filePath(QStringLiteral("_static"))).entryList(QDir::Files))
    files << QStringLiteral("_static/") + name;
  for (const QString& file : files) {
    QFile source(root.filePath(file));
    if (!source.open(QIODevice::ReadOnly)) continue;
    QByteArray type = "application/octet-stream";
    if (file.endsWith(QLatin1String(".html"))) type = "text/html; charset=utf-8";
    else if (file.endsWith(QLatin1String(".css"))) type = "text/css";
    else if (file.endsWith(QLatin1String(".js"))) type = "text/javascript";
    else if (file.endsWith(QLatin1String(".png"))) type = "image/png";
    else if (file.endsWith(QLatin1String(".svg"))) type = "image/svg+xml";
    server.route(QLatin1Char('/') + file, {200, type, source.readAll(), {}, 0});
  }
}

// Forty 300-point blocks of their own colours in a column as wide as a 1,280-point window: a page
// with no footer.
QRgb blockColour(int i) { return qRgb(40 + (i % 10) * 20, 40 + (i / 10) * 20, 150); }
QString blocksPage() {
  QString blocks;
  for (int i = 0; i < 40; ++i)
    blocks += QStringLiteral("<div style=\"height:300px;background:%1\">Block %2</div>").arg(QColor(blockColour(i)).name()).arg(i);
  return QStringLiteral("<!doctype html><html><head><title>Blocks</title></head><body style=\"margin:0\">"
                        "<div style=\"min-width:1280px\">%1</div></body></html>")
      .arg(blocks);
}

// A 400-point banner at the top that collapses to 80 points once the page is scrolled, over the
// forty blocks: a page-tall window, which never scrolls, shows it whole.
constexpr QRgb kBannerColour = 0xff333399;
QString collapsingBannerPage(bool slowPicture, const QString& wrapperStyle = QString()) {
  QString page = blocksPage();
  if (!wrapperStyle.isEmpty())
    page.replace(QStringLiteral("<body style=\"margin:0\">"), QStringLiteral("<body style=\"margin:0\"><div style=\"%1\">").arg(wrapperStyle))
        .replace(QStringLiteral("</body>"), QStringLiteral("</div></body>"));
  // A picture still loading when its tile is taken, so that the tile is taken again afterwards.
  if (slowPicture)
    page.replace(QStringLiteral("Block 30</div>"), QStringLiteral("Block 30<img loading=\"lazy\" src=\"/slow.png\" width=\"100\" height=\"100\"></div>"));
  return page.replace(
      QStringLiteral("<div style=\"min-width:1280px\">"),
      QStringLiteral("<style>#banner { height: 400px; background: #333399; } #banner.compact { height: 80px; }</style>"
                     "<div id=\"banner\"></div><script>addEventListener('scroll', function () {"
                     " document.getElementById('banner').classList.toggle('compact', scrollY > 0); });</script><div>"));
}

// The forty blocks under boxes that move on their own and outnumber the page's: a ticker whose
// 300 lines a timer moves up inside its 600-point clipped box, above the blocks; five lines in
// every block that the page's scroll handler moves at half the scroll's speed (parallax); or 300
// flakes placed on the page that a timer moves down (falling snow).
QString movingBoxesPage(const QString& kind) {
  QString page = blocksPage();
  if (kind == QLatin1String("snow")) {
    QString flakes;
    for (int k = 0; k < 300; ++k)
      flakes += QStringLiteral("<i class=\"f\" style=\"position:absolute;left:%1px;top:%2px;width:6px;height:6px;"
                               "background:#fff\"></i>")
                    .arg((k * 53) % 1200)
                    .arg((k * 97) % 12000);
    return page.replace(QStringLiteral("</body>"),
                        flakes + QStringLiteral("<script>setInterval(function () {"
                                                " for (const f of document.querySelectorAll('.f'))"
                                                " f.style.top = (parseFloat(f.style.top) + 20) % 12000 + 'px'; }, 100);"
                                                "</script></body>"));
  }
  if (kind == QLatin1String("parallax")) {
    QString lines;
    for (int k = 0; k < 5; ++k) lines += QStringLiteral("<span class=\"p\" style=\"display:block;height:30px\">line</span>");
    page.replace(QStringLiteral("</div>"), lines + QStringLiteral("</div>"));
    return page.replace(QStringLiteral("</body>"),
                        QStringLiteral("<script>addEventListener('scroll', function () {"
                                       " for (const line of document.querySelectorAll('.p'))"
                                       " line.style.transform = 'translateY(' + scrollY * 0.5 + 'px)'; });</script></body>"));
  }
  QString ticker;
  for (int k = 0; k < 300; ++k) ticker += QStringLiteral("<div style=\"height:20px\">line %1</div>").arg(k);
  return page.replace(QStringLiteral("<div style=\"min-width:1280px\">"),
                      QStringLiteral("<div style=\"height:600px;overflow:hidden\"><div id=\"track\">%1</div></div>"
                                     "<script>var offset = 0; setInterval(function () { offset -= 20;"
                                     " document.getElementById('track').style.transform = 'translateY(' + offset + 'px)';"
                                     " }, 100);</script><div style=\"min-width:1280px\">")
                          .arg(ticker));
}

// Debian's GTK reference: a long class page with a "back to top" button the page shows below
// scrollY 400, and a layout a pixel wider than a 1,280-point window.
const QString kGtkDocs = QStringLiteral("/usr/share/doc/libgtk-4-doc/gtk4");

void serveGtkWidgetPage(LoopbackHttpServer& server) {
  const QDir root(kGtkDocs);
  for (const QString& file : {QStringLiteral("class.Widget.html"), QStringLiteral("style.css"), QStringLiteral("fzy.js"),
                              QStringLiteral("main.js"), QStringLiteral("search.js"), QStringLiteral("urlmap.js"),
                              QStringLiteral("gtk-logo.svg"), QStringLiteral("go-up-symbolic.png"),
                              QStringLiteral("solarized-light.css"), QStringLiteral("solarized-dark.css")}) {
    QFile source(root.filePath(file));
    if (!source.open(QIODevice::ReadOnly)) continue;
    QByteArray type = "application/octet-stream";
    if (file.endsWith(QLatin1String(".html"))) type = "text/html; charset=utf-8";
    else if (file.endsWith(QLatin1String(".css"))) type = "text/css";
    else if (file.endsWith(QLatin1String(".js"))) type = "text/javascript";
    else if (file.endsWith(QLatin1String(".png"))) type = "image/png";
    else if (file.endsWith(QLatin1String(".svg"))) type = "image/svg+xml";
    server.route(QLatin1Char('/') + file, {200, type, source.readAll(), {}, 0});
  }
}

// The pixels inside `box` that are not near the other image's.
int differingPixels(const QImage& image, const QImage& other, const QRect& box) {
  int found = 0;
  const QRect inside = box & image.rect() & other.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) found += near(image.pixel(x, y), other.pixel(x, y)) ? 0 : 1;
  return found;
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

  // Every heading stays at the top of its own section, once, whatever its text, also where the
  // page reveals its sections as they come into view (their headings are the page's own, not
  // widgets the scrolling shows); the bar held to the bottom ends the page, once; and the page
  // keeps the rows a page-tall render gives it.
  void stickySectionHeadingsStayInTheirSections_data() {
    QTest::addColumn<bool>("sameHeading");
    QTest::addColumn<bool>("revealed");
    QTest::newRow("each section's own heading") << false << false;
    QTest::newRow("one heading text in every section") << true << false;
    QTest::newRow("sections revealed as they come into view") << false << true;
  }
  void stickySectionHeadingsStayInTheirSections() {
    QFETCH(bool, sameHeading);
    QFETCH(bool, revealed);
    if (ChromiumReference::executable().isEmpty()) QSKIP("needs Debian's chromium (scripts/bootstrap installs it)");
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/sections"), sectionsPage(sameHeading, revealed));
    const QUrl url = server.url(QStringLiteral("/sections"));
    QString failure;
    QStringList problems;
    const QImage ours = captured(url, &failure, QStringLiteral("1280x1000"), &problems);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    const int pageHeight = kSections * kSectionHeight + kBottomBarHeight;
    QCOMPARE(ours.height(), pageHeight);

    const QList<QPair<int, int>> headings = bands(ours, 6, kHeadingColour);
    QVERIFY2(headings.size() == kSections, qPrintable(bandsText(headings)));
    for (int k = 0; k < kSections; ++k) {
      QVERIFY2(std::abs(headings[k].first - k * kSectionHeight) <= 2 && std::abs(headings[k].second - 50) <= 2,
               qPrintable(bandsText(headings)));
    }
    QVERIFY2(problems.filter(QStringLiteral("only once it is scrolled")).isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    const QList<QPair<int, int>> bar = bands(ours, 6, kBottomBarColour);
    QCOMPARE(bandsText(bar), QStringLiteral("%1+%2").arg(pageHeight - kBottomBarHeight).arg(kBottomBarHeight));

    const ChromiumReference::Render reference = ChromiumReference::render(url, 1280, pageHeight);
    QVERIFY2(!reference.image.isNull(), qPrintable(reference.error));
    QCOMPARE(bands(reference.image, 6, kHeadingColour).size(), kSections);
    for (int top = 0; top < ours.height(); top += 1000) {
      const BlockMatch match = bestShift(ours, reference.image, top);
      QVERIFY2(match.shift == 0 && match.difference <= 2.0,
               qPrintable(QStringLiteral("rows %1: shift %2, difference %3").arg(top).arg(match.shift).arg(match.difference)));
    }
  }

  // Each table's sticky header row, below the fold, stays at its table's top, also where every
  // table has the same header, and the rows follow it in order.
  void aStickyTableHeaderStaysAtTheTableTop_data() {
    QTest::addColumn<QString>("sticky");
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("rowsPerTable");
    QTest::newRow("one long table") << QStringLiteral("thead th") << 1 << 400;
    QTest::newRow("six tables with the same header") << QStringLiteral("thead") << 6 << 60;
  }
  void aStickyTableHeaderStaysAtTheTableTop() {
    QFETCH(QString, sticky);
    QFETCH(int, tables);
    QFETCH(int, rowsPerTable);
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/table"), tablePage(sticky, tables, rowsPerTable));
    QString failure;
    const QImage ours = captured(server.url(QStringLiteral("/table")), &failure);
    QVERIFY2(!ours.isNull(), qPrintable(failure));

    const QList<QPair<int, int>> header = bands(ours, 6, kTableHeaderColour);
    QVERIFY2(header.size() == tables && std::abs(header.first().first - kTableTop) <= 2, qPrintable(bandsText(header)));
    // The value column's cells, top to bottom: each row's colour once, in the tables' order, every
    // row below its own table's header and above the next table's.
    QHash<QRgb, int> rowOfColour;
    for (int i = 0; i < tables * rowsPerTable; ++i) rowOfColour.insert(tableRowColour(i), i);
    QList<int> order, expected;
    const int x = ours.width() - 60;
    for (int y = 0; y < ours.height(); ++y) {
      const auto row = rowOfColour.constFind(ours.pixel(x, y));
      if (row == rowOfColour.cend() || (!order.isEmpty() && order.last() == *row)) continue;
      const int table = *row / rowsPerTable;
      QVERIFY2(y > header[table].first && (table + 1 == tables || y < header[table + 1].first),
               qPrintable(QStringLiteral("row %1 at %2; headers %3").arg(*row).arg(y).arg(bandsText(header))));
      order.append(*row);
      expected.append(int(expected.size()));
    }
    QCOMPARE(order, expected);
    QCOMPARE(order.size(), tables * rowsPerTable);
  }

  // A fixed box along the right edge is drawn once, where the window the user sees shows it (in
  // a short window as in a tall one, placed in percentages and viewport units as in pixels), or
  // at the page's end when its bottom inset holds it.
  void aFixedRailIsDrawnOnceWhereThePageShowsIt_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("drawn");
    const QString tall = QStringLiteral("1280x1000"), shortWindow = QStringLiteral("900x580");
    QTest::newRow("from the top") << QStringLiteral("top:200px;height:300px") << tall << QStringLiteral("200+300");
    QTest::newRow("from the top, short window") << QStringLiteral("top:200px;height:300px") << shortWindow
                                                << QStringLiteral("200+300");
    QTest::newRow("from the bottom, short window")
        << QStringLiteral("bottom:100px;height:300px") << shortWindow << QStringLiteral("5600+300");
    QTest::newRow("percentage top") << QStringLiteral("top:40%;height:300px") << tall << QStringLiteral("400+300");
    QTest::newRow("centred by a transform") << QStringLiteral("top:50%;transform:translateY(-50%);height:240px") << tall
                                            << QStringLiteral("380+240");
    QTest::newRow("viewport-unit top") << QStringLiteral("top:30vh;height:200px") << tall << QStringLiteral("300+200");
  }
  void aFixedRailIsDrawnOnceWhereThePageShowsIt() {
    QFETCH(QString, place);
    QFETCH(QString, size);
    QFETCH(QString, drawn);
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/rail"), railPage(place));
    QString failure;
    const QImage ours = captured(server.url(QStringLiteral("/rail")), &failure, size);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    QCOMPARE(ours.height(), 6000);
    QCOMPARE(bandsText(bands(ours, ours.width() - 40, kRailColour)), drawn);
  }

  // A button the page shows only once it is scrolled is drawn as the page shows it at its top:
  // not at all (Chromium's full-page render has none either), with one note that says so.
  void aButtonShownOnlyAfterScrollingIsNotDrawn_data() {
    QTest::addColumn<bool>("byClass");
    QTest::addColumn<bool>("opacityOnly");
    QTest::addColumn<int>("height");
    QTest::newRow("inline display") << false << false << 6000;
    QTest::newRow("a class fades it in") << true << false << 6000;
    // Two tiles: the one scroll that shows the button is the last.
    QTest::newRow("a class fades in its opacity alone") << true << true << 4800;
  }
  void aButtonShownOnlyAfterScrollingIsNotDrawn() {
    QFETCH(bool, byClass);
    QFETCH(bool, opacityOnly);
    QFETCH(int, height);
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/top"), backToTopPage(byClass, opacityOnly)
                                                 .replace(QStringLiteral("height: 6000px"),
                                                          QStringLiteral("height: %1px").arg(height)));
    const WebCaptureProbeRun run = runWebCaptureProbe({server.url(QStringLiteral("/top")).toString(), QStringLiteral("--save"),
                                                       QStringLiteral("--size"), QStringLiteral("1280x1000")});
    QVERIFY2(run.succeeded(), qPrintable(run.failure()));
    QImageReader::setAllocationLimit(0);
    const QImage ours = QImage(run.out.section(QStringLiteral("saved "), 1).trimmed()).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!ours.isNull(), qPrintable(run.out));
    QCOMPARE(ours.height(), height);
    QCOMPARE(bandsText(bands(ours, ours.width() - 24 - 21, kBackToTopColour)), QString());
    const QStringList notes = run.err.split(QLatin1Char('\n')).filter(QStringLiteral("problem: "));
    QVERIFY2(notes.size() == 1 && notes.first().contains(QStringLiteral("only once it is scrolled")),
             qPrintable(notes.join(QLatin1Char('\n'))));
  }

  // The page is laid out at the window's full width, as a page-tall render lays it out: no scroll
  // bar takes its width or is drawn over its last rows, and no tile's bottom is cut as a footer.
  // A page wider than the window is as wide as the window, as in the render.
  void aPageIsLaidOutAtTheWindowsFullWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("as wide as the page") << 1280 << 1000;
    QTest::newRow("narrower than the page") << 744 << 800;
  }
  void aPageIsLaidOutAtTheWindowsFullWidth() {
    QFETCH(int, width);
    QFETCH(int, height);
    if (ChromiumReference::executable().isEmpty()) QSKIP("needs Debian's chromium (scripts/bootstrap installs it)");
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/blocks"), blocksPage());
    const QUrl url = server.url(QStringLiteral("/blocks"));
    QString failure;
    QStringList problems;
    const QImage ours = captured(url, &failure, QStringLiteral("%1x%2").arg(width).arg(height), &problems);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    const ChromiumReference::Render reference = ChromiumReference::render(url, width, 12000);
    QVERIFY2(!reference.image.isNull(), qPrintable(reference.error));
    QCOMPARE(ours.size(), reference.image.size());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Every block whole at its rows, at both edges, down to the page's last row.
    for (int i = 0; i < 40; ++i) {
      for (const int y : {i * 300 + 2, i * 300 + 297}) {
        for (const int x : {20, width - 3}) {
          QVERIFY2(near(ours.pixel(x, y), blockColour(i)),
                   qPrintable(QStringLiteral("(%1,%2) %3, block %4 is %5")
                                  .arg(x)
                                  .arg(y)
                                  .arg(QColor(ours.pixel(x, y)).name())
                                  .arg(i)
                                  .arg(QColor(blockColour(i)).name())));
        }
      }
    }
  }

  // A page that shrinks once it is scrolled is captured as it is at rest, as the render shows it:
  // the banner whole, every block at its rows, as tall as the render.
  void aPageThatShrinksOnceScrolledIsCapturedAsItIsAtRest_data() {
    QTest::addColumn<bool>("slowPicture");
    QTest::addColumn<QString>("wrapperStyle");
    QTest::newRow("every tile taken once") << false << QString();
    QTest::newRow("a tile taken again") << true << QString();
    // A layer of its own for the whole page, which moves nothing.
    QTest::newRow("in a wrapper with translateZ(0)") << false << QStringLiteral("transform: translateZ(0)");
  }
  void aPageThatShrinksOnceScrolledIsCapturedAsItIsAtRest() {
    QFETCH(bool, slowPicture);
    QFETCH(QString, wrapperStyle);
    if (ChromiumReference::executable().isEmpty()) QSKIP("needs Debian's chromium (scripts/bootstrap installs it)");
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/collapsing"), collapsingBannerPage(slowPicture, wrapperStyle));
    server.route(QStringLiteral("/slow.png"), {404, "text/plain", QByteArray("gone"), {}, 12000});
    const QUrl url = server.url(QStringLiteral("/collapsing"));
    QString failure;
    QStringList problems;
    const QImage ours = captured(url, &failure, QStringLiteral("1280x1000"), &problems);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    const ChromiumReference::Render reference = ChromiumReference::render(url, 1280, 400 + 40 * 300);
    QVERIFY2(!reference.image.isNull(), qPrintable(reference.error));
    QCOMPARE(bandsText(bands(reference.image, 20, kBannerColour)), QStringLiteral("0+400"));
    QCOMPARE(ours.size(), reference.image.size());
    QCOMPARE(bandsText(bands(ours, 20, kBannerColour)), QStringLiteral("0+400"));
    for (int i = 0; i < 40; ++i) {
      const QList<QPair<int, int>> block = bands(ours, ours.width() - 20, blockColour(i));  // clear of its label
      QVERIFY2(bandsText(block) == QStringLiteral("%1+300").arg(400 + i * 300),
               qPrintable(QStringLiteral("block %1: %2").arg(i).arg(bandsText(block))));
    }
  }

  // Boxes that move on their own say nothing of where the page's content lies, however many
  // they are: every block is at its rows, as at rest.
  void boxesThatMoveOnTheirOwnDoNotPlaceTheTiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("firstBlockTop");
    QTest::newRow("a ticker moved by a timer") << QStringLiteral("ticker") << 600;
    QTest::newRow("parallax lines moved by the scrolling") << QStringLiteral("parallax") << 0;
    QTest::newRow("snow moved by a timer") << QStringLiteral("snow") << 0;
  }
  void boxesThatMoveOnTheirOwnDoNotPlaceTheTiles() {
    QFETCH(QString, kind);
    QFETCH(int, firstBlockTop);
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/moving"), movingBoxesPage(kind));
    QString failure;
    const QImage ours = captured(server.url(QStringLiteral("/moving")), &failure);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    for (int i = 0; i < 40; ++i) {
      const QList<QPair<int, int>> block = bands(ours, ours.width() - 20, blockColour(i));
      QVERIFY2(bandsText(block) == QStringLiteral("%1+300").arg(firstBlockTop + i * 300),
               qPrintable(QStringLiteral("block %1: %2").arg(i).arg(bandsText(block))));
    }
  }

  // The GTK class reference at 1280 × 1000: as wide as the render, its "back to top" button
  // nowhere down the page (the render has none), and at most the one note that says so.
  void theGtkClassReferenceIsCapturedAsTheRenderShowsIt() {
    if (ChromiumReference::executable().isEmpty()) QSKIP("needs Debian's chromium (scripts/bootstrap installs it)");
    if (!QFileInfo::exists(QDir(kGtkDocs).filePath(QStringLiteral("class.Widget.html"))))
      QSKIP("needs libgtk-4-doc (scripts/bootstrap installs it)");
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    serveGtkWidgetPage(server);
    const QUrl url = server.url(QStringLiteral("/class.Widget.html"));
    QString failure;
    QStringList problems;
    const QImage ours = captured(url, &failure, QStringLiteral("1280x1000"), &problems);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    QVERIFY(ours.height() > 20000);
    QVERIFY2(problems.size() <= 1, qPrintable(problems.join(QLatin1Char('\n'))));
    const ChromiumReference::Render reference = ChromiumReference::render(url, 1280, ours.height());
    QVERIFY2(!reference.image.isNull(), qPrintable(reference.error));
    QCOMPARE(ours.width(), reference.image.width());
    // The button's corner, 32 points from the right edge and 12 from the bottom of a window,
    // anywhere below the page's heading (where the two renderings' text may differ) to the end:
    // as the render has it (the page's margin). A button drawn there differs in 1,400 pixels.
    const QRect corner(ours.width() - 32 - 42 - 2, 2100, 46, ours.height() - 2100);
    const int differing = differingPixels(ours, reference.image, corner);
    QVERIFY2(differing <= 50, qPrintable(QStringLiteral("%1 pixels of the corner differ from the render").arg(differing)));
  }

  // A notice the page shows by a timer while it is captured is no widget the scrolling showed: it
  // is drawn where a page-tall render draws it, at the page's end, while the "back to top"
  // button is still left out, with its one note.
  void aBoxShownByATimerIsDrawnAsTheRenderShowsIt() {
    if (ChromiumReference::executable().isEmpty()) QSKIP("needs Debian's chromium (scripts/bootstrap installs it)");
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/notice"), backToTopPageWithNotice(200));
    const QUrl url = server.url(QStringLiteral("/notice"));
    QString failure;
    QStringList problems;
    const QImage ours = captured(url, &failure, QStringLiteral("1280x1000"), &problems);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    // Taken once the page's 200 ms timer has fired, however soon the page loads.
    const ChromiumReference::Render reference = ChromiumReference::render(url, 1280, 6000, 120000, 2000);
    QVERIFY2(!reference.image.isNull(), qPrintable(reference.error));
    QCOMPARE(bandsText(bands(reference.image, 20, kNoticeColour)), QStringLiteral("5940+60"));
    // Drawn once, as the page's last 60 rows.
    const QList<QPair<int, int>> notice = bands(ours, 20, kNoticeColour);
    QVERIFY2(notice.size() == 1 && notice.first().second == 60 && notice.first().first + 60 == ours.height(),
             qPrintable(bandsText(notice) + QStringLiteral(" in %1 rows").arg(ours.height())));
    QCOMPARE(bandsText(bands(ours, ours.width() - 24 - 21, kBackToTopColour)), QString());
    QVERIFY2(problems.size() == 1 && problems.first().contains(QStringLiteral("only once it is scrolled")),
             qPrintable(problems.join(QLatin1Char('\n'))));
  }

  // A fixed box whose ancestor is transformed scrolls with that ancestor, which keeps its
  // transform: the badge stays in its layer, the box in the turned card, and the card stays turned.
  void aFixedBoxInsideATransformedBoxStaysWithIt() {
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/transformed"), transformedPage());
    QString failure;
    const QImage ours = captured(server.url(QStringLiteral("/transformed")), &failure);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    QCOMPARE(ours.height(), 6600);
    QCOMPARE(bandsText(bands(ours, 360, kBadgeColour)), QStringLiteral("%1+100").arg(kLayerTop + 10));
    // Turned by 5° about its centre, the card's top edge is 35 rows lower 400 px further right.
    const QList<QPair<int, int>> left = bands(ours, 600, kCardColour), right = bands(ours, 1000, kCardColour);
    QVERIFY2(!left.isEmpty() && !right.isEmpty() && right.first().first - left.first().first >= 25 &&
                 std::abs(left.first().first - kCardTop) <= 10,
             qPrintable(bandsText(left) + QStringLiteral(" | ") + bandsText(right)));
    const QList<QPair<int, int>> box = bands(ours, 1035, kCardBoxColour);
    QVERIFY2(box.size() == 1 && box.first().first > kCardTop && box.first().first < kCardTop + 100,
             qPrintable(bandsText(box)));
  }

  // The sidebar's collapse button lies below the sidebar, never on the screen: the capture shows
  // none of it beside the text, and the column beside the text is as a page-tall render has it.
  void aButtonInsideAStickySidebarStaysWithIt_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("logging") << QStringLiteral("library/logging.html");
    QTest::newRow("re") << QStringLiteral("library/re.html");
  }
  void aButtonInsideAStickySidebarStaysWithIt() {
    QFETCH(QString, page);
    if (ChromiumReference::executable().isEmpty()) QSKIP("needs Debian's chromium (scripts/bootstrap installs it)");
    if (!QFileInfo::exists(QDir(kPythonDocs).filePath(page))) QSKIP("needs python3.11-doc (scripts/bootstrap installs it)");
    TestEnvironment::IsolatedHome home;
    LoopbackHttpServer server;
    servePythonDocs(server);
    const QUrl url = server.url(QLatin1Char('/') + page);
    QString failure;
    const QImage ours = captured(url, &failure);
    QVERIFY2(!ours.isNull(), qPrintable(failure));
    QVERIFY(ours.height() > 10000);
    // Rendered at the capture's width, so that the text wraps alike.
    const ChromiumReference::Render reference = ChromiumReference::render(url, ours.width(), ours.height());
    QVERIFY2(!reference.image.isNull(), qPrintable(reference.error));

    qint64 teal = 0, differing = 0, compared = 0;
    int firstTeal = -1;
    for (int y = 2100; y < ours.height(); ++y) {
      for (int x = 230; x <= 250; ++x) {
        const QRgb pixel = ours.pixel(x, y);
        if (near(pixel, kSidebarButtonTeal)) {
          ++teal;
          if (firstTeal < 0) firstTeal = y;
        }
        ++compared;
        if (!near(pixel, reference.image.pixel(x, y))) ++differing;
      }
    }
    QVERIFY2(teal == 0, qPrintable(QStringLiteral("%1 teal pixels from row %2").arg(teal).arg(firstTeal)));
    // The render's own label of the button (a glyph) and a few rows where the two layouts end the
    // column apart are all that may differ.
    QVERIFY2(differing * 100 <= compared,
             qPrintable(QStringLiteral("%1 of %2 pixels differ from the render").arg(differing).arg(compared)));
  }
};

QUILLORA_TEST_MAIN(TestWebCapturePinnedChromeSession)
#include "test_web_capture_pinned_chrome_session.moc"
