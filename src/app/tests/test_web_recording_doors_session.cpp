// The recording browser's doors in the running application: with the web-recording target the
// record hot key asks which kind of browser to open, the tabbed choice opens the primary
// recording window (900 × 700, centred), a typed loopback page is recorded from the record button
// and the hot key stops it into a playable movie.

#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/loopback_http_server.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDirIterator>
#include <QtTest>

namespace {

struct WebRecordingDoorsWindow {
  QString id;
  QPoint position;
};

// The visible top-level windows of this size (the browser windows carry no title to search for).
QList<WebRecordingDoorsWindow> webRecordingDoorsWindows(const QSize& size) {
  const QString text = SessionTools::output(
      QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--maxdepth"),
                                  QStringLiteral("2"), QStringLiteral("--name"), QStringLiteral(".*"),
                                  QStringLiteral("getwindowgeometry"), QStringLiteral("%@")});
  const QString wanted = QStringLiteral("Geometry: %1x%2").arg(size.width()).arg(size.height());
  QList<WebRecordingDoorsWindow> out;
  WebRecordingDoorsWindow window;
  for (const QString& raw : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString line = raw.trimmed();
    if (line.startsWith(QStringLiteral("Window "))) {
      window = {line.mid(7).trimmed(), QPoint()};
    } else if (line.startsWith(QStringLiteral("Position: "))) {
      const QStringList xy = line.mid(10).section(QLatin1Char(' '), 0, 0).split(QLatin1Char(','));
      if (xy.size() == 2) window.position = QPoint(xy.at(0).toInt(), xy.at(1).toInt());
    } else if (line == wanted) {
      out << window;
    }
  }
  return out;
}

void webRecordingDoorsClick(const QPoint& point) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                                   QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

QStringList webRecordingDoorsMovies() {
  QStringList movies;
  QDirIterator it(QDir::homePath(), {QStringLiteral("Quillora_webRecording_Canvas_*.mov"), QStringLiteral("Quillora_webRecording_Canvas_*.mp4")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) movies << it.next();
  return movies;
}

}  // namespace

class WebRecordingDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QUILLORA_REQUIRE_SESSION();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }

  void theRecordKeyOpensTheTabbedRecordingBrowserThroughThePicker() {
    TestEnvironment::IsolatedHome home;
    {
      UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
      seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
      seed.set(QStringLiteral("RecordingTarget"), QStringLiteral("webRecording"));
      seed.set(QStringLiteral("LastMobilityCoreRecordingTarget"), QStringLiteral("webRecording"));
      seed.set(QStringLiteral("RecordMicrophone"), false);
      seed.set(QStringLiteral("WebRecordingNetworkEnabled"), true);
      QVERIFY(seed.synchronize());
    }
    LoopbackHttpServer server;
    server.routeHtml(QStringLiteral("/canvas.html"),
                     QStringLiteral("<!doctype html><html><head><title>Canvas</title></head><body style=\"margin:0\">"
                                    "<canvas id=\"c\" width=\"400\" height=\"300\"></canvas><script>"
                                    "let t=0;const x=document.getElementById('c').getContext('2d');"
                                    "function f(){t++;x.fillStyle='hsl('+(t%360)+',80%,50%)';x.fillRect(0,0,400,300);"
                                    "requestAnimationFrame(f)}f();</script></body></html>"));
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QVERIFY(webRecordingDoorsWindows(QSize(900, 700)).isEmpty());

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QTRY_VERIFY_WITH_TIMEOUT(!webRecordingDoorsWindows(QSize(480, 400)).isEmpty(), 15000);
    const WebRecordingDoorsWindow picker = webRecordingDoorsWindows(QSize(480, 400)).first();
    // The first card: "Tabbed Recording Browser".
    const QPoint card = picker.position + QPoint(240, 130);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(card.x()),
                                                     QString::number(card.y()), QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(!webRecordingDoorsWindows(QSize(900, 700)).isEmpty(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(webRecordingDoorsWindows(QSize(480, 400)).isEmpty(), 5000);
    app.pump(500);
    // The window manager's frame and the client count as one window each time; keep the count.
    const qsizetype windows = webRecordingDoorsWindows(QSize(900, 700)).size();
    const QPoint position = webRecordingDoorsWindows(QSize(900, 700)).first().position;
    // Centred on the first monitor (1920 × 1080 in the test session, less any panel).
    QVERIFY2(qAbs(position.x() - (1920 - 900) / 2) <= 1, qPrintable(QString::number(position.x())));

    // The key again with the window open brings it forward; no second window.
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    app.pump(1500);
    QCOMPARE(webRecordingDoorsWindows(QSize(900, 700)).size(), windows);
    QVERIFY(webRecordingDoorsWindows(QSize(480, 400)).isEmpty());

    // The loopback page typed into the address field, then recorded from the record button
    // (the microphone off) and stopped with the hot key: a playable movie named after the page.
    webRecordingDoorsClick(position + QPoint(400, 61));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("type"), server.url(QStringLiteral("/canvas.html")).toString()});
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // Loading takes a moment; the record button appears once the page is there.
    app.waitServing([] { return false; }, 3000);
    webRecordingDoorsClick(position + QPoint(900 - 16 - 26 - 8 - 18, 61));
    QVERIFY(app.waitServing(
        [&app] { return app.contains(QStringLiteral("🌐 WebRecording: beginWebRecordingForTab")); }, 10000));
    app.waitServing([] { return false; }, 2500);
    // The pause key pauses the tab, and pressed again resumes it: the tabs run no screen engine,
    // whose state would say "idle" and turn every press into another pause.
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+p")});
    QVERIFY2(app.waitServing(
                 [&app] { return app.contains(QStringLiteral("⏸️ WebRecording: pauseWebRecordingForTab")); }, 10000),
             qPrintable(app.log().right(2000)));
    app.waitServing([] { return false; }, 1000);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+p")});
    QVERIFY2(app.waitServing(
                 [&app] { return app.contains(QStringLiteral("▶️ WebRecording: resumeWebRecordingForTab")); }, 10000),
             qPrintable(app.log().right(2000)));
    app.waitServing([] { return false; }, 2500);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY(app.waitServing([&app] { return app.contains(QStringLiteral("✅ WebRecording: saved")); }, 30000));
    QVERIFY(app.contains(QStringLiteral("🌐 WebRecording: stopWebRecordingForTab")));
    QCOMPARE(webRecordingDoorsMovies().size(), 1);
    const QJsonObject probe = MediaTools::ffprobe(webRecordingDoorsMovies().first());
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    // Both stretches it recorded, before the pause and after the resume.
    QVERIFY2(seconds > 3.5, qPrintable(QString::number(seconds)));
  }
};

QUILLORA_TEST_MAIN(WebRecordingDoorsSessionTest)
#include "test_web_recording_doors_session.moc"
