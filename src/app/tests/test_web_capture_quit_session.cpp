// The running application told to end (SIGTERM, as a logout does) while Capture Full Page scans
// a long page: before it leaves, the capture is saved and a notice names it, or a notice says
// that it was not saved. Never a capture that vanishes without a word, and no hidden file left.

#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QtTest>
#include <csignal>

namespace {

// 24,000 points of sections, each its own shade, so that every scan takes some seconds.
QString webCaptureQuitPage() {
  QString body;
  for (int i = 0; i < 24; ++i)
    body += QStringLiteral("<section style=\"height: 1000px; background: hsl(%1, 40%, 85%)\"><h2>Section %2</h2></section>")
                .arg(i * 15)
                .arg(i);
  return QStringLiteral("<!doctype html><html><head><title>Long</title></head><body style=\"margin: 0\">%1</body></html>")
      .arg(body);
}

QPoint webCaptureQuitWindow(const QSize& size) {
  const QString text = SessionTools::output(
      QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--maxdepth"),
                                  QStringLiteral("2"), QStringLiteral("--name"), QStringLiteral(".*"),
                                  QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
  const QString wanted = QStringLiteral("Geometry: %1x%2").arg(size.width()).arg(size.height());
  QPoint position(-1, -1);
  QPoint found(-1, -1);
  for (const QString& raw : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString line = raw.trimmed();
    if (line.startsWith(QStringLiteral("Position: "))) {
      const QStringList xy = line.mid(10).section(QLatin1Char(' '), 0, 0).split(QLatin1Char(','));
      if (xy.size() == 2) position = QPoint(xy.at(0).toInt(), xy.at(1).toInt());
    } else if (line == wanted && found.x() < 0) {
      found = position;
    }
  }
  return found;
}

void webCaptureQuitClick(const QPoint& point) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                                   QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Every file under the home folder whose name starts with `prefix`.
QStringList webCaptureQuitFiles(const QString& prefix) {
  QStringList files;
  QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (QFileInfo(path).fileName().startsWith(prefix)) files << path;
  }
  return files;
}

QStringList webCaptureQuitNotices() {
  QStringList notices;
  for (const DBusMockCall& call : dbusMockCalls(QStringLiteral("org.freedesktop.Notifications"),
                                                QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify")))
    notices << call.arguments.value(3).toString() + QLatin1Char('\n') + call.arguments.value(4).toString();
  return notices;
}

}  // namespace

class WebCaptureQuitSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }

  // How long after the page loaded the signal comes: before any scan finished, and while a
  // later scan runs.
  void aQuitDuringTheScansSavesTheCaptureOrSaysItWasNot_data() {
    QTest::addColumn<int>("afterMs");
    QTest::newRow("at once") << 300;
    QTest::newRow("2.5 s in") << 2500;
  }
  void aQuitDuringTheScansSavesTheCaptureOrSaysItWasNot() {
    QFETCH(int, afterMs);
    TestEnvironment::IsolatedHome home;
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      seed.set(QStringLiteral("WebCaptureNetworkEnabled"), true);
      // The loaded page is scanned and saved as Capture Full Page does, without a click.
      seed.set(QStringLiteral("WebCaptureAutomaticCaptureEnabled"), true);
      QVERIFY(seed.synchronize());
    }
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/long.html"), webCaptureQuitPage());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+8")});
    QVERIFY(app.waitServing([] { return webCaptureQuitWindow(QSize(480, 400)).x() >= 0; }, 15000));
    webCaptureQuitClick(webCaptureQuitWindow(QSize(480, 400)) + QPoint(240, 130));  // "Tabbed Web Capture"
    QVERIFY(app.waitServing([] { return webCaptureQuitWindow(QSize(900, 700)).x() >= 0; }, 15000));
    app.pump(800);
    const QPoint window = webCaptureQuitWindow(QSize(900, 700));
    webCaptureQuitClick(window + QPoint(400, 61));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("type"), server.url(QStringLiteral("/long.html")).toString()});
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(app.waitServing([&server] { return server.requestCount(QStringLiteral("/long.html")) > 0; }, 15000));
    app.waitServing([] { return false; }, 1000 + afterMs);
    QVERIFY2(webCaptureQuitFiles(QStringLiteral("Web Capture ")).isEmpty(), "saved before the quit: the page is too short");

    const qsizetype noticesBefore = webCaptureQuitNotices().size();  // the session's mock keeps earlier rows' notices
    QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
    QVERIFY2(app.waitForExit(30000), qPrintable(app.log().right(3000)));
    QVERIFY2(app.contains(QStringLiteral("👋 Quillora: exited cleanly")), qPrintable(app.log().right(3000)));

    const QStringList saved = webCaptureQuitFiles(QStringLiteral("Web Capture "));
    const QStringList notices = webCaptureQuitNotices().mid(noticesBefore);
    qInfo("%s", qPrintable(QStringLiteral("after %1 ms: files %2, notices %3")
                               .arg(afterMs)
                               .arg(saved.join(QStringLiteral(", ")), notices.join(QStringLiteral(" | ")))));
    QVERIFY2(webCaptureQuitFiles(QStringLiteral(".")).filter(QStringLiteral("Web Capture")).isEmpty(),
             qPrintable(webCaptureQuitFiles(QStringLiteral(".")).join(QLatin1Char('\n'))));
    if (saved.isEmpty()) {
      QVERIFY2(notices.size() == 1 && notices.first().startsWith(QStringLiteral("Web Capture Not Saved\n")),
               qPrintable(notices.join(QStringLiteral(" | ")) + app.log().right(3000)));
    } else {
      QCOMPARE(saved.size(), 1);
      QImageReader::setAllocationLimit(0);
      QVERIFY(!QImage(saved.first()).isNull());
      QVERIFY2(notices.size() == 1 && notices.first().startsWith(QStringLiteral("Web Capture Saved\n")) &&
                   notices.first().contains(QFileInfo(saved.first()).fileName()),
               qPrintable(notices.join(QStringLiteral(" | "))));
    }
  }
};

QUILLORA_TEST_MAIN(WebCaptureQuitSessionTest)
#include "test_web_capture_quit_session.moc"
