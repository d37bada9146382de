#include "platform/testing/test_registry.h"

#include "app/tests/quillora_app_process.h"

#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

QStringList recordingDoorsMovies() {
  const QDir videos(QDir::home().filePath(QStringLiteral("Videos")));
  QStringList movies;
  for (const QFileInfo& info : videos.entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files))
    movies << info.absoluteFilePath();
  return movies;
}

QString recordingDoorsRead(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The capture-run journal records of this session: every file under the journal's runs folder.
QStringList recordingDoorsRuns() {
  QStringList runs;
  for (const QString& base : {qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/QuilloraDiagnostics-TestHost"),
                              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraDiagnostics")}) {
    QDirIterator it(base + QStringLiteral("/runs"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) runs << recordingDoorsRead(it.next());
  }
  return runs;
}

// Whether a file of the application's logs folder (notices, activity) holds the text.
bool recordingDoorsLogsMention(const QString& text) {
  QDirIterator it(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraLogs"), QDir::Files);
  while (it.hasNext())
    if (recordingDoorsRead(it.next()).contains(text)) return true;
  return false;
}

// A copy that records the main display with the screen engine and no microphone.
bool seedScreenRecordingOfTheMainDisplay() {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("RecordingEngine"), QStringLiteral("sc"));
  seed.set(QStringLiteral("RecordingTarget"), QStringLiteral("main"));
  seed.set(QStringLiteral("RecordMicrophone"), false);
  return seed.synchronize();
}

}  // namespace

class RecordingDoorsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  void hotKeyStartsAndStopsAScreenRecording() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seedScreenRecordingOfTheMainDisplay());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    // The codec, HEIF, PDF, sound-server and media-player libraries load when first used: the idle
    // tray copy has none mapped.
    for (const char* library : {"libavcodec", "libavformat", "libx264", "libheif", "libpoppler", "libpulse",
                                "libQt6Multimedia"})
      QVERIFY2(!app.maps(QLatin1String(library)), library);

    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully")), qPrintable(app.log()));
    QVERIFY(app.maps(QStringLiteral("libavcodec")));
    QVERIFY(app.contains(QStringLiteral("🎯 Screen Recording triggered from: hotkey")));
    QElapsedTimer recording;
    recording.start();
    app.pump(1500);
    // Pause and resume from their hot key, then stop from the recording one.
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+p")});
    QVERIFY2(app.waitForLine(QStringLiteral("⏸️ RecordingManager: Screen recording paused")), qPrintable(app.log()));
    QElapsedTimer paused;
    paused.start();
    app.pump(300);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+p")});
    QVERIFY2(app.waitForLine(QStringLiteral("▶️ RecordingManager: Screen recording resumed")), qPrintable(app.log()));
    const double pausedSeconds = paused.elapsed() / 1000.0;
    app.pump(1500);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    const double recordedSeconds = recording.elapsed() / 1000.0;
    // The recording runs until the copy takes the key, which a busy machine may do a while later.
    QVERIFY2(app.waitForLine(QStringLiteral("🎬 Stopping MobilityCore recording...")), qPrintable(app.log()));
    const double stoppedSeconds = recording.elapsed() / 1000.0;
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    QCOMPARE(app.count(QStringLiteral("📢 Notification sent: Screen Recording Started")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(recordingDoorsLogsMention(QStringLiteral("Saved recording to Videos")), 5000);

    const QStringList movies = recordingDoorsMovies();
    QCOMPARE(movies.size(), 1);
    const QJsonObject probe = MediaTools::ffprobe(movies.first());
    QJsonObject video;
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray())
      if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) video = stream.toObject();
    QCOMPARE(video.value(QStringLiteral("width")).toInt(), 1920);
    QCOMPARE(video.value(QStringLiteral("height")).toInt(), 1080);
    const double seconds = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    // About the time between the start's confirmation and the stop, the pause at most left out.
    QVERIFY2(seconds > recordedSeconds - pausedSeconds - 1.0 && seconds < stoppedSeconds + 1.0,
             qPrintable(QStringLiteral("%1 s recorded of %2 s (stopped after %3 s), %4 s paused")
                            .arg(seconds)
                            .arg(recordedSeconds)
                            .arg(stoppedSeconds)
                            .arg(pausedSeconds)));

    QTRY_VERIFY_WITH_TIMEOUT(recordingDoorsRead(qEnvironmentVariable("XDG_DATA_HOME") +
                                                QStringLiteral("/QuilloraLogs/activity.json"))
                                     .count(QFileInfo(movies.first()).fileName()) == 1,
                             5000);
    QStringList saved;
    for (const QString& run : recordingDoorsRuns())
      if (run.contains(QStringLiteral("engine=sc target=main")) && run.contains(QStringLiteral("Recording saved"))) saved << run;
    QCOMPARE(saved.size(), 1);
    QVERIFY(saved.first().contains(QStringLiteral("Screen recording paused")));
    QVERIFY(saved.first().contains(QStringLiteral("Screen recording resumed")));
  }

  // The recordings' player is a module: a fresh copy maps no media-player library until a
  // recording is previewed from the capture history, and then plays it through the module.
  void aRecordingPreviewedFromTheHistoryLoadsThePlayer() {
    TestEnvironment::IsolatedHome home;
    QVERIFY(seedScreenRecordingOfTheMainDisplay());
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("✅ MobilityCore recording started successfully")), qPrintable(app.log()));
    app.pump(1500);
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+r")});
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Saved"), 30000), qPrintable(app.log()));
    // Recording needs neither.
    QVERIFY(!app.maps(QStringLiteral("libQt6Multimedia")));
    QVERIFY(!app.maps(QStringLiteral("libquillora_playback")));

    // Settings › Save Location › Recent captures: the recording's preview button.
    SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+shift+comma")});
    QVERIFY2(app.waitForLine(QStringLiteral("🎯 Executing hotkey action: show_settings")), qPrintable(app.log()));
    // The settings window: the only large window of the application (the tray's are small).
    QString window;
    for (int waited = 0; window.isEmpty() && waited < 10000; waited += 250) {
      app.pump(250);
      const QString ids = SessionTools::output(
          QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                                      QStringLiteral("quillora")});
      for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QHash<QString, int> frame = SessionTools::windowGeometry(id);
        if (frame.value("WIDTH") > 600 && frame.value("HEIGHT") > 600) window = id;
      }
    }
    QVERIFY(!window.isEmpty());
    app.pump(1000);  // placed and laid out
    auto clickAt = [&window](int x, int y, const QStringList& click) {
      SessionTools::output(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                                  QString::number(x), QString::number(y), QStringLiteral("click")} +
                                                          click);
    };
    clickAt(313, 56, {QStringLiteral("1")});  // the Save Location tab
    app.pump(1000);
    clickAt(40, 400, {QStringLiteral("--repeat"), QStringLiteral("40"), QStringLiteral("5")});  // down to the end
    app.pump(1000);
    clickAt(670, 498, {QStringLiteral("1")});  // the first row's preview
    QVERIFY2(app.waitForLine(QStringLiteral("▶️ Playback: module loaded")), qPrintable(app.log()));
    QVERIFY(app.maps(QStringLiteral("libquillora_playback.so")));
    QVERIFY(app.maps(QStringLiteral("libQt6Multimedia")));
    QVERIFY(!app.contains(QStringLiteral("playback module could not be loaded")));
  }
};

QUILLORA_TEST_MAIN(RecordingDoorsSessionTest)
#include "test_recording_doors_session.moc"
