// The recording browser's doors in the running application: with the web-recording target the
// record hot key asks which kind of browser to open, and the tabbed choice opens the primary
// recording window, 900 × 700 and centred.

#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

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
  }
};

QUILLORA_TEST_MAIN(WebRecordingDoorsSessionTest)
#include "test_web_recording_doors_session.moc"
