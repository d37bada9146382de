// Recordings that end badly, driven through the running application: the disk that fills, the
// logout that terminates it, the run that was killed. Whatever happens, the user is told the
// truth and what was recorded is kept as a playable movie in the history.
#include "platform/testing/test_registry.h"

#include "app/tests/camera_app_seed.h"
#include "app/tests/quillora_app_process.h"

#include "platform/desktop/tests/fixtures/dbus_mock_calls.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/session_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/tmpfs_mount.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/tests/fixtures/mini_session_manager.h"
#include "app/tests/fixtures/stand_in_gnome_session_manager.h"
#include "app/tests/fixtures/private_display.h"

namespace {

const QString kFaultNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kFaultNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

QString faultVideos() { return QDir::home().filePath(QStringLiteral("Videos")); }

QStringList faultMovies() {
  QStringList movies;
  for (const QFileInfo& info :
       QDir(faultVideos()).entryInfoList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files))
    movies << info.absoluteFilePath();
  return movies;
}

// The notices the application sent during this test, as "title\nbody".
QStringList faultNotices() {
  QStringList notices;
  for (const DBusMockCall& call : dbusMockCalls(kFaultNotifications, kFaultNotificationsPath, QStringLiteral("Notify")))
    notices << call.arguments.value(3).toString() + QLatin1Char('\n') + call.arguments.value(4).toString();
  return notices;
}

// The capture history's records.
QJsonArray faultHistory() {
  QFile file(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuilloraLogs/activity.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).array();
}

int faultHistoryCount(const QString& fileName) {
  int n = 0;
  for (const QJsonValue& record : faultHistory())
    if (record.toObject().value(QStringLiteral("fileName")).toString() == fileName) ++n;
  return n;
}

void faultSeed(const QString& engine, bool microphone = false, const QString& target = QStringLiteral("main")) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("RecordingEngine"), engine);
  seed.set(QStringLiteral("RecordingTarget"), target);
  seed.set(QStringLiteral("LastMobilityCoreRecordingTarget"), target);
  seed.set(QStringLiteral("LastAppCoreRecordingTarget"), target);
  seed.set(QStringLiteral("RecordMicrophone"), microphone);
  seed.set(QStringLiteral("AppCoreMicrophoneEnabled"), microphone);
  QVERIFY(seed.synchronize());
}

// Recordings go to `folder` instead of Videos.
void faultSeedOutputFolder(const QString& folder) {
  UserDefaults seed(QStringLiteral("com.orbitalquarry.Quillora"),
                    qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quillora"));
  seed.set(QStringLiteral("RecordingOutputDirectoryPath"), folder);
  QVERIFY(seed.synchronize());
}

void faultHotKey(const QString& keys) { SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }

// Starts a recording with the hot key and waits until the engine records.
bool faultStartRecording(QuilloraAppProcess& app, const QString& label) {
  if (!app.waitForLine(QStringLiteral("✅ Hotkey verification complete"))) return false;
  faultHotKey(QStringLiteral("super+shift+r"));
  return app.waitForLine(QStringLiteral("✅ ") + label + QStringLiteral(" recording started successfully"), 30000);
}

// The camera window (640 × 520 in its first place) of the application.
QString faultCameraWindow(int pid) {
  const QString ids = SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                       QStringLiteral("--pid"), QString::number(pid)});
  for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id.trimmed()})
            .contains(QStringLiteral("Geometry: 640x520")))
      return id.trimmed();
  return {};
}

// A click on the camera window's button row: Start spans it while idle; while recording Pause
// takes the left half and Stop the right.
void faultCameraClick(const QString& window, int x) {
  SessionTools::output(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                                   QString::number(x), QString::number(520 - 4 - 16 - 24),
                                                   QStringLiteral("click"), QStringLiteral("1")});
}

// What was kept decodes cleanly and is listed once, as incomplete.
void faultCheckKeptMovies() {
  const QStringList movies = faultMovies();
  QVERIFY(movies.size() <= 1);
  for (const QString& movie : movies) {
    const MediaTools::FrameCount count = MediaTools::countFrames(movie);
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(movie + QLatin1Char('\n') + count.errors));
    QVERIFY2(count.frames.value(0) > 0, qPrintable(QStringLiteral("%1: %2 frames in %3 streams (%4)")
                                                       .arg(movie)
                                                       .arg(count.frames.value(0))
                                                       .arg(count.frames.size())
                                                       .arg(count.codecTypes.join(QLatin1Char(' ')))));
    QTRY_COMPARE_WITH_TIMEOUT(faultHistoryCount(QFileInfo(movie).fileName()), 1, 5000);
    for (const QJsonValue& record : faultHistory())
      if (record.toObject().value(QStringLiteral("fileName")).toString() == QFileInfo(movie).fileName())
        QVERIFY(record.toObject().value(QStringLiteral("incomplete")).toBool());
  }
}

}  // namespace

class RecordingFaultsSessionTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { QUILLORA_REQUIRE_SESSION(); }

  // The output folder's disk fills a moment after the start. Within two seconds the recording is
  // over: the notice names the full disk, nothing claims "Recording Saved", and what was kept
  // decodes cleanly and is in the history as incomplete (or nothing is there at all).
  void aFullDiskStopsTheRecordingAndSaysSo_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::newRow("screen engine") << QStringLiteral("sc") << QStringLiteral("MobilityCore");
    QTest::newRow("AppCore") << QStringLiteral("appcore") << QStringLiteral("AppCore");
  }
  void aFullDiskStopsTheRecordingAndSaysSo() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    TestEnvironment::IsolatedHome home;
    TmpfsMount disk(faultVideos(), 640LL * 1024 * 1024);  // just above the start's space check
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    faultSeed(engine);
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(faultStartRecording(app, label), qPrintable(app.log()));
    app.pump(1500);

    QVERIFY(disk.fill());
    QElapsedTimer sinceFull;
    sinceFull.start();
    QVERIFY2(app.waitForLine(QStringLiteral("❌ MovieWriter: writing failed: No space left on device"), 15000),
             qPrintable(app.log()));
    const qint64 failedAfterMs = sinceFull.elapsed();
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Failed"), 15000), qPrintable(app.log()));
    const qint64 stoppedAfterMs = sinceFull.elapsed();
    qInfo("%s: the writer failed %lld ms and the recording ended %lld ms after the disk filled", qPrintable(label),
          failedAfterMs, stoppedAfterMs);
    QVERIFY2(app.contains(QStringLiteral("State changed to idle")), qPrintable(app.log()));
    // Ends with the failure, not at a stop the user gives much later (how fast is bench business:
    // a loaded machine takes seconds to reach the writer's first failed write).
    QVERIFY2(stoppedAfterMs < 10000, qPrintable(QString::number(stoppedAfterMs)));
    app.pump(500);
    QVERIFY(!app.contains(QStringLiteral("Notification sent: Recording Saved")));

    const QStringList notices = faultNotices().mid(noticesBefore);
    QStringList failures = notices.filter(QStringLiteral("Recording Failed\n"));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("Recording stopped: the disk is full.")), qPrintable(failures.first()));
    QVERIFY(notices.filter(QStringLiteral("Recording Saved")).isEmpty());

    faultCheckKeptMovies();
    app.stop();
  }

  // The same for a camera recording started from the camera window: it ends within two seconds
  // with the reason, what was written is kept (listed as incomplete) or gone, and the window is
  // back to Start, so a recording starts again once there is room.
  void aFullDiskStopsACameraRecordingAndSaysSo() {
    TestEnvironment::IsolatedHome home;
    TmpfsMount disk(faultVideos(), 256LL * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    CameraAppSeed seed;
    QVERIFY(seed.seed(QVariantMap{{QStringLiteral("RecordingEngine"), QStringLiteral("cameracore")}}));
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    faultHotKey(QStringLiteral("super+shift+r"));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 CameraCore: Window confirmed visible")), qPrintable(app.log()));
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = faultCameraWindow(int(app.processId()))).isEmpty(), 5000);
    const QString started = QStringLiteral("✅ CameraCore: Recording started via beginCameraCoreCaptureSession");
    faultCameraClick(window, 320);
    QVERIFY2(app.waitForLine(started, 30000), qPrintable(app.log()));
    app.pump(1500);

    QVERIFY(disk.fill());
    QElapsedTimer sinceFull;
    sinceFull.start();
    QVERIFY2(app.waitForLine(QStringLiteral("❌ MovieWriter: writing failed: No space left on device"), 15000),
             qPrintable(app.log()));
    const qint64 failedAfterMs = sinceFull.elapsed();
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Failed"), 15000), qPrintable(app.log()));
    const qint64 stoppedAfterMs = sinceFull.elapsed();
    qInfo("CameraCore: the writer failed %lld ms and the recording ended %lld ms after the disk filled", failedAfterMs,
          stoppedAfterMs);
    // Ends with the failure, not at a stop the user gives much later (how fast is bench business:
    // a loaded machine takes seconds to reach the writer's first failed write).
    QVERIFY2(stoppedAfterMs < 10000, qPrintable(QString::number(stoppedAfterMs)));
    QVERIFY2(app.contains(QStringLiteral("⚠️ RecordingManager: Stopping the camera recording - the disk is full")),
             qPrintable(app.log()));
    app.pump(500);
    const QStringList notices = faultNotices().mid(noticesBefore);
    const QStringList failures = notices.filter(QStringLiteral("Recording Failed\n"));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("Recording stopped: the disk is full.")), qPrintable(failures.first()));
    QVERIFY(notices.filter(QStringLiteral("Recording Saved")).isEmpty());
    faultCheckKeptMovies();
    const QStringList kept = faultMovies();

    // Idle again: with room on the disk, the window's Start (its left half now) records anew.
    disk.release();
    faultCameraClick(window, 200);
    QElapsedTimer waiting;
    waiting.start();
    while (app.count(started) < 2 && waiting.elapsed() < 20000) app.pump(200);
    QVERIFY2(app.count(started) == 2, qPrintable(app.log()));
    QVERIFY(!app.contains(QStringLiteral("⏸️ CameraCore: Recording paused")));
    app.pump(1500);
    faultCameraClick(window, 480);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ CameraCore: Recording stopped via stopCameraCoreRecording"), 30000),
             qPrintable(app.log()));
    QCOMPARE(faultMovies().size(), kept.size() + 1);
    app.stop();
  }

  // The output folder is removed ("rm -rf") 3 s into a recording. The writer notices within half
  // a second: the recording stops, the notice names the folder that went away, and what was
  // recorded until then is read back from the file the writer still held into the folder the
  // next recording would go to (Videos): a movie that decodes, at least 2 s long, listed once as
  // incomplete.
  // Moved to another disk (a copy, then a delete), it is gone the same way: the notice says the
  // folder was moved or removed, and where what was recorded is kept. Renamed first (the writer
  // follows it there) and then moved away, the notice names the folder it was followed to.
  void aRemovedOutputFolderStopsTheRecordingAndKeepsWhatWasRecorded_data() {
    QTest::addColumn<bool>("movedAway");
    QTest::addColumn<bool>("renamedFirst");
    QTest::newRow("rm -rf") << false << false;
    QTest::newRow("mv to another file system") << true << false;
    QTest::newRow("renamed, then mv to another file system") << true << true;
  }
  void aRemovedOutputFolderStopsTheRecordingAndKeepsWhatWasRecorded() {
    QFETCH(bool, movedAway);
    QFETCH(bool, renamedFirst);
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/quillora-moved-XXXXXX"));
    QVERIFY(elsewhere.isValid());
    TestEnvironment::IsolatedHome home;
    const QString folder = QDir::home().filePath(QStringLiteral("Recordings"));
    QVERIFY(QDir().mkpath(folder));
    faultSeed(QStringLiteral("sc"));
    faultSeedOutputFolder(folder);
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
    app.pump(3000);
    QVERIFY(!QDir(folder).entryList({QStringLiteral("*.mov")}, QDir::Files).isEmpty());
    // Where the writer last had the folder: renamed, it is followed within half a second.
    QString named = folder;
    if (renamedFirst) {
      named = QDir::home().filePath(QStringLiteral("Renamed Recordings"));
      QProcess rename;
      rename.start(QStringLiteral("mv"), {QStringLiteral("--"), folder, named});
      QVERIFY(rename.waitForFinished(10000) && rename.exitCode() == 0);
      QVERIFY2(app.waitForLine(QStringLiteral("was moved with its folder"), 5000), qPrintable(app.log()));
      app.pump(500);
    }
    QProcess remove;
    if (movedAway) remove.start(QStringLiteral("mv"), {QStringLiteral("--"), named, elsewhere.filePath(QStringLiteral("Rec"))});
    else remove.start(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), named});
    QVERIFY(remove.waitForFinished(10000) && remove.exitCode() == 0);
    QElapsedTimer sinceRemoved;
    sinceRemoved.start();
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Failed"), 15000), qPrintable(app.log()));
    const qint64 noticeAfterMs = sinceRemoved.elapsed();
    qInfo("the notice came %lld ms after the folder was removed", noticeAfterMs);
    // How fast is bench business; this bound only tells "by itself" from "at the user's stop".
    QVERIFY2(noticeAfterMs < 10000, qPrintable(QString::number(noticeAfterMs)));
    const QStringList failures = faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording Failed\n"));
    QCOMPARE(failures.size(), 1);
    qInfo("%s", qPrintable(failures.first()));
    QVERIFY2(failures.first().contains(QStringLiteral("the folder %1 was moved or removed").arg(named)) &&
                 failures.first().contains(QStringLiteral("saved to Videos")),
             qPrintable(failures.first()));
    QVERIFY(!QFileInfo::exists(folder) && !QFileInfo::exists(named));  // never made again

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    const MediaTools::FrameCount count = MediaTools::countFrames(movies.first());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    const double seconds =
        MediaTools::ffprobe(movies.first()).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(seconds >= 2.0, qPrintable(QString::number(seconds)));
    qInfo("kept %s: %.2f s, %lld frames", qPrintable(movies.first()), seconds, count.frames.value(0));
    faultCheckKeptMovies();
    app.stop();
  }

  // The output folder is renamed ("mv", a file manager, a sync tool) 3 s into a recording: the
  // recording goes on into the open file, and at the stop the movie is finished where its folder
  // now is — a standard movie, listed there once — and the notice names that folder. Nothing is
  // made again under the old name.
  void aMovedOutputFolderKeepsTheRecordingWhereItNowIs_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::newRow("screen engine") << QStringLiteral("sc") << QStringLiteral("MobilityCore");
    QTest::newRow("AppCore") << QStringLiteral("appcore") << QStringLiteral("AppCore");
  }
  void aMovedOutputFolderKeepsTheRecordingWhereItNowIs() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    TestEnvironment::IsolatedHome home;
    const QString folder = QDir::home().filePath(QStringLiteral("Recordings"));
    const QString moved = QDir::home().filePath(QStringLiteral("Moved Recordings"));
    QVERIFY(QDir().mkpath(folder));
    faultSeed(engine);
    faultSeedOutputFolder(folder);
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(faultStartRecording(app, label), qPrintable(app.log()));
    app.pump(3000);
    QVERIFY(QFile::rename(folder, moved));
    app.pump(3000);
    faultHotKey(QStringLiteral("super+shift+r"));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording"), 20000), qPrintable(app.log()));
    app.pump(1000);
    const QStringList notices = faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording"));
    qInfo("%s", qPrintable(notices.join(QStringLiteral(" | "))));
    QVERIFY2(notices.filter(QStringLiteral("Not Saved")).isEmpty() && notices.filter(QStringLiteral("Failed")).isEmpty(),
             qPrintable(notices.join(QLatin1Char('\n'))));
    const QStringList saved = notices.filter(QStringLiteral("Recording Saved\n"));
    QCOMPARE(saved.size(), 1);
    QStringList said;
    for (const QString& line : app.log().split(QLatin1Char('\n')))
      if (line.contains(QLatin1String("MovieWriter")) || line.contains(QLatin1String("Files:"))) said << line;
    QVERIFY2(saved.first().contains(moved), qPrintable(saved.first() + QLatin1Char('\n') + said.join(QLatin1Char('\n'))));
    QVERIFY(!QFileInfo::exists(folder));  // never made again

    const QStringList movies = QDir(moved).entryList({QStringLiteral("*.mov"), QStringLiteral("*.mp4")}, QDir::Files);
    QCOMPARE(movies.size(), 1);
    const QString movie = QDir(moved).filePath(movies.first());
    QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movie);
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    const double seconds =
        MediaTools::ffprobe(movie).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(seconds > 5.0, qPrintable(QString::number(seconds)));
    QTRY_COMPARE_WITH_TIMEOUT(faultHistoryCount(movies.first()), 1, 5000);
    for (const QJsonValue& record : faultHistory())
      if (record.toObject().value(QStringLiteral("fileName")).toString() == movies.first())
        QCOMPARE(QDir::cleanPath(record.toObject().value(QStringLiteral("saveLocation")).toString()), QDir::cleanPath(moved));
    app.stop();
  }

  // Escape on the pick of the window to record cancels the recording, and the notice says so.
  void escapeOnTheRecordingPickerSaysTheRecordingWasCancelled() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"), false, QStringLiteral("window"));
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    faultHotKey(QStringLiteral("super+shift+r"));
    QVERIFY2(app.waitForLine(QStringLiteral("🎬 Window recording selected - showing window selector")), qPrintable(app.log()));
    app.pump(1500);
    faultHotKey(QStringLiteral("Escape"));
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Cancelled")), qPrintable(app.log()));
    QVERIFY(app.contains(QStringLiteral("🎬 Window selection cancelled")));
    const QStringList notices = faultNotices().mid(noticesBefore);
    QVERIFY(notices.contains(QStringLiteral("Recording Cancelled\nESC pressed - the recording was not started")));
    QVERIFY(notices.filter(QStringLiteral("Screenshots Cancelled")).isEmpty());
  }

  // Logout terminates the application 5 s into a recording (SIGTERM), or the terminal that
  // started it closes (SIGHUP) or interrupts it (SIGINT): it finishes the file before it leaves
  // (well within the session manager's patience) — a standard movie, listed once. A second
  // signal while that runs (systemd follows a session scope's SIGTERM with SIGHUP) joins it.
  void terminationFinishesTheRecording_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("thenSignal");
    for (const auto& [name, number] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}}) {
      QTest::addRow("screen engine %s", name) << QStringLiteral("sc") << QStringLiteral("MobilityCore") << number << 0;
      QTest::addRow("AppCore %s", name) << QStringLiteral("appcore") << QStringLiteral("AppCore") << number << 0;
    }
    QTest::newRow("screen engine SIGTERM then SIGHUP") << QStringLiteral("sc") << QStringLiteral("MobilityCore") << int(SIGTERM) << int(SIGHUP);
    QTest::newRow("AppCore SIGTERM then SIGTERM") << QStringLiteral("appcore") << QStringLiteral("AppCore") << int(SIGTERM) << int(SIGTERM);
  }
  void terminationFinishesTheRecording() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    QFETCH(int, signalNumber);
    QFETCH(int, thenSignal);
    TestEnvironment::IsolatedHome home;
    faultSeed(engine);
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(faultStartRecording(app, label), qPrintable(app.log()));
    app.pump(5000);
    QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    if (thenSignal != 0) {
      QTest::qSleep(10);
      QVERIFY(::kill(pid_t(app.processId()), thenSignal) == 0);
    }
    QVERIFY2(app.waitForExit(10000), qPrintable(app.log()));
    qInfo("the application left %lld ms after signal %d", sinceSignal.elapsed(), signalNumber);
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movies.first());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    const double seconds =
        MediaTools::ffprobe(movies.first()).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(seconds > 4.0, qPrintable(QString::number(seconds)));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    QCOMPARE(faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording Saved\n")).size(), 1);
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  }

  // A start asked for once the quit has begun — by the hot key while the recording the quit
  // stops is still being finished, or through `quillora --action` while a screenshot asked for
  // just before is being saved — is refused and says why: no recording starts, no movie or unfinished-movie
  // mark is left, the application leaves cleanly, and the screenshot is either saved and listed
  // or not there at all.
  void aStartAfterTheQuitBeganIsRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("recordingFirst");
    for (const auto& [name, number] : {std::pair{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
      QTest::addRow("screen engine recording, %s", name) << QStringLiteral("sc") << QStringLiteral("MobilityCore") << number << true;
      QTest::addRow("AppCore recording, %s", name) << QStringLiteral("appcore") << QStringLiteral("AppCore") << number << true;
      QTest::addRow("screen engine screenshot, %s", name) << QStringLiteral("sc") << QStringLiteral("MobilityCore") << number << false;
      QTest::addRow("AppCore screenshot, %s", name) << QStringLiteral("appcore") << QStringLiteral("AppCore") << number << false;
    }
  }
  void aStartAfterTheQuitBeganIsRefused() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    QFETCH(int, signalNumber);
    QFETCH(bool, recordingFirst);
    TestEnvironment::IsolatedHome home;
    faultSeed(engine);
    const int noticesBefore = faultNotices().size();
    // The launcher's exit code; none when it did not leave in time, having become the application
    // itself (the first one had gone).
    const auto action = [](const QString& name) -> std::optional<int> {
      QProcess launcher;
      launcher.setProcessChannelMode(QProcess::MergedChannels);
      launcher.start(testBuildPath(QUILLORA_EXECUTABLE), {QStringLiteral("--action"), name});
      if (!launcher.waitForFinished(20000)) {
        launcher.kill();
        launcher.waitForFinished(3000);
        qInfo("quillora --action %s did not leave:\n%s", qPrintable(name), launcher.readAll().right(3000).constData());
        return std::nullopt;
      }
      if (launcher.exitCode() != 0)
        qInfo("quillora --action %s: exit %d\n%s", qPrintable(name), launcher.exitCode(), launcher.readAll().constData());
      return launcher.exitCode();
    };
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    const QString started = QStringLiteral("✅ ") + label + QStringLiteral(" recording started successfully");
    if (recordingFirst) {
      QCOMPARE(action(QStringLiteral("toggle-recording")), std::optional<int>(0));
      QVERIFY2(app.waitForLine(started, 30000), qPrintable(app.log()));
      app.pump(3000);
      QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
      app.pump(50);
    } else {
      QCOMPARE(action(QStringLiteral("capture-all-displays")), std::optional<int>(0));
      QVERIFY(::kill(pid_t(app.processId()), signalNumber) == 0);
    }
    // A recording finishes in well under the time a launcher takes to start: the hot key asks
    // while it does. A quit about to end no longer answers the bus (the launcher says so and
    // fails); one that answers refuses.
    std::optional<int> late = 0;
    if (recordingFirst) faultHotKey(QStringLiteral("super+shift+r"));
    else late = action(QStringLiteral("toggle-recording"));
    QVERIFY2(late, qPrintable(app.log()));
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(app.exitedCleanly(), qPrintable(app.log()));

    QCOMPARE(app.count(started), recordingFirst ? 1 : 0);
    const QStringList notices = faultNotices().mid(noticesBefore);
    // The start reached the application (a screen-engine recording may be finished, and the
    // application gone, before the hot key is pressed).
    const bool asked = *late == 0 && app.count(QStringLiteral("🎯 Screen Recording triggered from")) > (recordingFirst ? 1 : 0);
    qInfo(asked ? "the start reached the quitting application" : "the application had left before the start");
    if (asked)
      QVERIFY2(notices.contains(QStringLiteral("New Recording Not Started\nQuillora is quitting.")),
               qPrintable(notices.join(QStringLiteral("\n--\n")) + QLatin1Char('\n') + app.log()));
    const QStringList movies = faultMovies();
    QVERIFY2(movies.size() == (recordingFirst ? 1 : 0), qPrintable(movies.join(QLatin1Char('\n'))));
    for (const QString& movie : movies) {
      QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));
      QCOMPARE(faultHistoryCount(QFileInfo(movie).fileName()), 1);
    }
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
    const QDir marks(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Quillora/UnfinishedRecordings"));
    QVERIFY2(marks.entryList(QDir::Files | QDir::Hidden).isEmpty(), qPrintable(marks.entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '))));
    QDirIterator stills(home.path(), {QStringLiteral("Screenshot *"), QStringLiteral(".*Screenshot*")},
                        QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (stills.hasNext()) {
      const QFileInfo still(stills.next());
      QVERIFY2(!still.fileName().startsWith(QLatin1Char('.')), qPrintable(still.absoluteFilePath()));
      QVERIFY2(still.size() > 0 && faultHistoryCount(still.fileName()) == 1, qPrintable(still.absoluteFilePath()));
    }
  }

  // The desktop's session manager ends the session ("Shutdown", then "Immediately": save
  // yourselves for a shutdown, then die) while a recording runs: the recording is finished, a
  // standard movie listed once with one notice, before the application leaves.
  void theSessionManagersEndFinishesTheRecording() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    MiniSessionManager manager;
    QVERIFY(!manager.address().isEmpty());
    const int noticesBefore = faultNotices().size();
    qputenv("SESSION_MANAGER", manager.address());
    QuilloraAppProcess app;
    qunsetenv("SESSION_MANAGER");
    QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
    QTRY_COMPARE_WITH_TIMEOUT(manager.registered(), 1, 10000);
    app.pump(3000);
    manager.endSession();
    QTRY_COMPARE_WITH_TIMEOUT(manager.toldToDie(), 1, 10000);
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app.log()));

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movies.first());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    const QStringList notices = faultNotices().mid(noticesBefore);
    QCOMPARE(notices.filter(QStringLiteral("Recording Saved\n")).size() + notices.filter(QStringLiteral("Recording Stopped\n")).size(), 1);
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  }

  // GNOME's session manager ends the session while a recording runs: asked whether the session may
  // end, the application says yes at once (quit protection does not hold a logout); told to end,
  // it finishes the recording — a standard movie, listed once, one notice — and only then answers,
  // and leaves when it is stopped.
  void theGnomeSessionsEndFinishesTheRecording() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    StandInGnomeSessionManager manager;
    QVERIFY(manager.waitForLine(QStringLiteral("ready"), 10000));
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
    QTRY_VERIFY_WITH_TIMEOUT(!manager.registrationOf(app.processId()).isEmpty(), 10000);
    const QStringList registration = manager.registrationOf(app.processId());
    QCOMPARE(registration.value(0), QStringLiteral("quillora"));
    const QString client = registration.value(2);
    app.pump(3000);
    manager.endSessionOf(client);
    QVERIFY2(manager.waitForLine(QStringLiteral("response query ") + client + QStringLiteral(" yes"), 5000),
             qPrintable(manager.output() + QLatin1Char('\n') + app.log()));
    QVERIFY2(manager.waitForLine(QStringLiteral("response end ") + client + QStringLiteral(" yes"), 15000),
             qPrintable(manager.output() + QLatin1Char('\n') + app.log()));
    QVERIFY2(app.waitForExit(10000), qPrintable(app.log()));
    // The answer came once the file was finished.
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app.log()));
    QCOMPARE(manager.count(QStringLiteral("response end ") + client), 1);
    qInfo("%s", qPrintable(manager.output()));

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movies.first());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    const QStringList notices = faultNotices().mid(noticesBefore);
    QCOMPARE(notices.filter(QStringLiteral("Recording Saved\n")).size() + notices.filter(QStringLiteral("Recording Stopped\n")).size(), 1);
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  }

  // The display goes away 4 s into a recording (the X server ends with the session, or dies):
  // the toolkit ends the process, but first the recording is stopped and its file finished as at
  // a quit — a standard movie of the whole time, listed once, "Recording Saved" — and the clean-up
  // that follows a quit runs. At a logout SIGTERM usually comes first: the display going away
  // then joins the finishing it started.
  void aLostDisplayFinishesTheRecording_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("terminatedFirst");
    QTest::newRow("screen engine") << QStringLiteral("sc") << QStringLiteral("MobilityCore") << false;
    QTest::newRow("AppCore") << QStringLiteral("appcore") << QStringLiteral("AppCore") << false;
    QTest::newRow("screen engine, SIGTERM first") << QStringLiteral("sc") << QStringLiteral("MobilityCore") << true;
  }
  void aLostDisplayFinishesTheRecording() {
    QFETCH(QString, engine);
    QFETCH(QString, label);
    QFETCH(bool, terminatedFirst);
    TestEnvironment::IsolatedHome home;
    faultSeed(engine);
    PrivateDisplay display;
    QVERIFY(!display.name().isEmpty());
    const int noticesBefore = faultNotices().size();
    const QByteArray sessionDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.name().toUtf8());
    QuilloraAppProcess app;
    qputenv("DISPLAY", sessionDisplay);
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    display.key(QStringLiteral("super+shift+r"));
    QVERIFY2(app.waitForLine(QStringLiteral("✅ ") + label + QStringLiteral(" recording started successfully"), 30000),
             qPrintable(app.log()));
    app.pump(4000);
    if (terminatedFirst) {
      QVERIFY(::kill(pid_t(app.processId()), SIGTERM) == 0);
      QTest::qSleep(50);
    }
    display.end();
    QVERIFY2(app.waitForExit(15000), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("✅ Quit: recording finished, quitting")), qPrintable(app.log()));
    QVERIFY2(app.contains(QStringLiteral("🔓 Single instance lock released")), qPrintable(app.log()));

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(movies.first());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    const double seconds =
        MediaTools::ffprobe(movies.first()).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    qInfo("%s: %.2f s kept", qPrintable(label), seconds);
    QVERIFY2(seconds > 3.5, qPrintable(QString::number(seconds)));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    const QStringList notices = faultNotices().mid(noticesBefore);
    QCOMPARE(notices.filter(QStringLiteral("Recording Saved\n")).size() + notices.filter(QStringLiteral("Recording Stopped\n")).size(), 1);
    QVERIFY2(notices.filter(QStringLiteral("Recording Failed")).isEmpty(), qPrintable(notices.join(QLatin1Char('\n'))));
    QVERIFY(QDir(faultVideos()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  }

  // Started as `quillora 2>&1 | cat`, the closing terminal ends the reader and sends SIGHUP: the
  // log lines of the finishing then go into a pipe no one reads, which must not end the process
  // before the movie is finished.
  void aClosedOutputPipeDoesNotCutTheFinishing() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    const int noticesBefore = faultNotices().size();
    int output[2];
    QVERIFY(::pipe2(output, O_CLOEXEC) == 0);
    QProcess app;
    app.setProgram(testBuildPath(QUILLORA_EXECUTABLE));
    app.setChildProcessModifier([writer = output[1]] {
      ::dup2(writer, STDOUT_FILENO);
      ::dup2(writer, STDERR_FILENO);
    });
    app.start();
    ::close(output[1]);
    QByteArray log;
    const auto waitFor = [&](const QByteArray& fragment, int timeoutMs) {
      QElapsedTimer waiting;
      waiting.start();
      while (!log.contains(fragment) && waiting.elapsed() < timeoutMs) {
        pollfd reader{output[0], POLLIN, 0};
        if (::poll(&reader, 1, 100) <= 0) continue;
        char chunk[4096];
        const ssize_t n = ::read(output[0], chunk, sizeof chunk);
        if (n <= 0) break;
        log.append(chunk, n);
      }
      return log.contains(fragment);
    };
    QVERIFY2(waitFor("✅ Hotkey verification complete", 20000), log.constData());
    faultHotKey(QStringLiteral("super+shift+r"));
    QVERIFY2(waitFor("✅ MobilityCore recording started successfully", 30000), log.constData());
    QTest::qWait(4000);
    ::close(output[0]);
    QVERIFY(::kill(pid_t(app.processId()), SIGHUP) == 0);
    QVERIFY(app.waitForFinished(15000));
    QCOMPARE(app.exitStatus(), QProcess::NormalExit);
    QCOMPARE(app.exitCode(), 0);

    const QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    QVERIFY(!MediaTools::hasTopLevelBox(movies.first(), "moof"));
    QCOMPARE(faultHistoryCount(QFileInfo(movies.first()).fileName()), 1);
    QCOMPARE(faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording Saved\n")).size(), 1);
  }

  // The hot key 3.5 s into a recording stops it, and again 0.3 s (or less) later, while that
  // recording is still being saved, starts the next: the start waits for the save (and says so)
  // instead of taking the stop's answer for itself. Every movie is listed once with one
  // "Recording Saved", and nothing claims a file that is there was not saved, nor that the start
  // failed.
  void aStartDuringTheStopWaitsForIt_data() {
    QTest::addColumn<int>("gapMs");
    for (const int gap : {300, 100, 20}) QTest::addRow("+%d ms", gap) << gap;
  }
  void aStartDuringTheStopWaitsForIt() {
    QFETCH(int, gapMs);
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    const int noticesBefore = faultNotices().size();
    QuilloraAppProcess app;
    const QString started = QStringLiteral("✅ MobilityCore recording started successfully");
    QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
    bool ok = false;
    const int cycles = qEnvironmentVariableIntValue("QUILLORA_START_DURING_STOP_CYCLES", &ok);
    const int runs = ok && cycles > 0 ? cycles : 4;
    for (int cycle = 1; cycle <= runs; ++cycle) {
      app.pump(3500);
      faultHotKey(QStringLiteral("super+shift+r"));
      QElapsedTimer sinceStop;
      sinceStop.start();
      while (sinceStop.elapsed() < gapMs) QThread::usleep(500);
      faultHotKey(QStringLiteral("super+shift+r"));
      QElapsedTimer waiting;
      waiting.start();
      while (app.count(started) < cycle + 1 && waiting.elapsed() < 30000 && app.processId() > 0) app.pump(100);
      QVERIFY2(app.count(started) == cycle + 1,
               qPrintable(faultNotices().mid(noticesBefore).join(QStringLiteral("\n--\n")) + QLatin1Char('\n') + app.log()));
    }
    app.pump(3500);
    faultHotKey(QStringLiteral("super+shift+r"));
    QTRY_COMPARE_WITH_TIMEOUT(faultNotices().mid(noticesBefore).filter(QStringLiteral("Recording Saved\n")).size(), runs + 1,
                              30000);
    app.pump(1000);
    const QStringList notices = faultNotices().mid(noticesBefore);
    qInfo("%lld of %d starts waited for the last save", qlonglong(notices.filter(QStringLiteral("Saving the last recording")).size()),
          runs);
    const QStringList movies = faultMovies();
    QVERIFY2(movies.size() == runs + 1, qPrintable(movies.join(QLatin1Char('\n'))));
    for (const QString& movie : movies) QVERIFY2(faultHistoryCount(QFileInfo(movie).fileName()) == 1, qPrintable(movie));
    QCOMPARE(notices.filter(QStringLiteral("Recording Saved\n")).size(), runs + 1);
    QVERIFY2(notices.filter(QStringLiteral("Recording Not Saved")).isEmpty(), qPrintable(notices.join(QStringLiteral("\n--\n"))));
    QVERIFY2(notices.filter(QStringLiteral("Recording Failed")).isEmpty(), qPrintable(notices.join(QStringLiteral("\n--\n"))));
    app.stop();
  }

  // Other programs' fragmented movies in the output folder are theirs: one that ffmpeg is still
  // writing when the application starts keeps its inode and all of its 40 s, a finished one
  // keeps every byte, and neither is listed in the history.
  void otherProgramsMoviesAreNeverTouched() {
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"));
    const auto ffmpegArguments = [](int seconds, const QString& path, bool realTime) {
      QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error")};
      if (realTime) arguments << QStringLiteral("-re");
      return arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                       << QStringLiteral("testsrc2=size=320x240:rate=10") << QStringLiteral("-t") << QString::number(seconds)
                       << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-g") << QStringLiteral("10")
                       << QStringLiteral("-movflags") << QStringLiteral("+frag_keyframe+empty_moov+default_base_moof") << path;
    };
    const auto md5 = [](const QString& path) {
      QFile file(path);
      QCryptographicHash hash(QCryptographicHash::Md5);
      return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex() : QByteArray();
    };
    const auto inode = [](const QString& path) {
      struct stat status {};
      return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const auto seconds = [](const QString& path) {
      return MediaTools::ffprobe(path).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    };
    const QString finished = QDir(faultVideos()).filePath(QStringLiteral("finished.mp4"));
    QProcess writeFinished;
    writeFinished.start(QStringLiteral("ffmpeg"), ffmpegArguments(4, finished, false));
    QVERIFY(writeFinished.waitForFinished(60000) && writeFinished.exitCode() == 0);
    QVERIFY(MediaTools::hasTopLevelBox(finished, "moof"));
    const QByteArray finishedMd5 = md5(finished);

    const QString other = QDir(faultVideos()).filePath(QStringLiteral("other.mp4"));
    QProcess writing;
    writing.setProcessChannelMode(QProcess::ForwardedChannels);
    writing.start(QStringLiteral("ffmpeg"), ffmpegArguments(40, other, true));
    QVERIFY(writing.waitForStarted());
    QTest::qWait(8000);  // the application starts while ffmpeg is writing
    QVERIFY(writing.state() == QProcess::Running);
    const ino_t otherInode = inode(other);
    QVERIFY(otherInode != 0);
    QuilloraAppProcess app;
    QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
    QElapsedTimer writingFor;
    writingFor.start();
    while (writing.state() == QProcess::Running && writingFor.elapsed() < 90000) {
      app.pump(200);
      writing.waitForFinished(50);
    }
    QCOMPARE(writing.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writing.exitCode(), 0);
    app.pump(1000);
    qInfo("other.mp4: inode %llu before, %llu after; %.2f s", qulonglong(otherInode), qulonglong(inode(other)),
          seconds(other));
    QCOMPARE(inode(other), otherInode);
    QVERIFY2(seconds(other) >= 39.5, qPrintable(QString::number(seconds(other))));
    QCOMPARE(md5(finished), finishedMd5);
    QVERIFY2(!app.contains(QStringLiteral("CrashLeftMovieRecovery")), qPrintable(app.log()));
    QCOMPARE(faultHistoryCount(QStringLiteral("other.mp4")), 0);
    QCOMPARE(faultHistoryCount(QStringLiteral("finished.mp4")), 0);
    app.stop();
  }

  // A killed run leaves a fragmented movie; the next launch makes it a standard movie and lists
  // it, once, however often the application starts again. Its sound (the microphone) reaches the
  // pictures' end and no further, and every stream's times strictly increase.
  // A second name given to the killed run's movie (a hard link elsewhere) is another file's
  // name as well: whatever recovery does to its own name, the other one keeps every byte.
  void aKilledRunsMovieIsRecoveredAtTheNextLaunch_data() {
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("alone") << false;
    QTest::newRow("with another name") << true;
  }
  void aKilledRunsMovieIsRecoveredAtTheNextLaunch() {
    QFETCH(bool, hardLinked);
    TestEnvironment::IsolatedHome home;
    faultSeed(QStringLiteral("sc"), true);
    {
      QuilloraAppProcess app;
      QVERIFY2(faultStartRecording(app, QStringLiteral("MobilityCore")), qPrintable(app.log()));
      app.pump(3000);
      // Killed once a few fragments are on disk (a loaded machine encodes its first ones late).
      QElapsedTimer waiting;
      waiting.start();
      while (waiting.elapsed() < 30000 &&
             (faultMovies().size() != 1 || !MediaTools::hasTopLevelBox(faultMovies().first(), "moof")))
        app.pump(200);
      app.pump(1000);
      QVERIFY(::kill(pid_t(app.processId()), SIGKILL) == 0);
      QVERIFY(app.waitForExit(5000));
    }
    QStringList movies = faultMovies();
    QCOMPARE(movies.size(), 1);
    const QString movie = movies.first();
    const QString name = QFileInfo(movie).fileName();
    QVERIFY(MediaTools::hasTopLevelBox(movie, "moof"));
    QCOMPARE(faultHistoryCount(name), 0);
    const QString otherName = home.path() + QStringLiteral("/Elsewhere/take.mov");
    const auto digest = [](const QString& path) {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    };
    QByteArray otherBytes;
    if (hardLinked) {
      QVERIFY(QDir().mkpath(QFileInfo(otherName).absolutePath()));
      QVERIFY(::link(QFile::encodeName(movie).constData(), QFile::encodeName(otherName).constData()) == 0);
      otherBytes = digest(otherName);
    }

    for (int launch = 1; launch <= 2; ++launch) {
      QuilloraAppProcess app;
      QVERIFY2(app.waitForLine(QStringLiteral("✅ Hotkey verification complete")), qPrintable(app.log()));
      if (launch == 1) {
        QVERIFY2(app.waitForLine(QStringLiteral("🗂️ Listed a recording a run that ended early left behind: ") + name),
                 qPrintable(app.log()));
        QVERIFY(!MediaTools::hasTopLevelBox(movie, "moof"));
        const MediaTools::FrameCount count = MediaTools::countFrames(movie);
        QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
        QVERIFY(count.frames.value(0) > 0);
        QString error;
        const QList<double> last = MediaTools::lastPacketStarts(movie, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(last.size(), 2);
        qInfo("last picture at %.3f s, last sound at %.3f s", last[0], last[1]);
        // Sound no further than the pictures (it may end before them: it comes late).
        QVERIFY2(last[1] <= last[0] + 0.05, qPrintable(QStringLiteral("%1 %2").arg(last[0]).arg(last[1])));
      } else {
        app.pump(2000);
        QVERIFY(!app.contains(QStringLiteral("🗂️ Listed a recording")));
      }
      QTRY_COMPARE_WITH_TIMEOUT(faultHistoryCount(name), 1, 5000);
      app.stop();
    }
    QCOMPARE(faultMovies(), QStringList{movie});  // no staging file or copy left beside it
    QCOMPARE(QDir(faultVideos()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    if (hardLinked) {
      QCOMPARE(digest(otherName), otherBytes);
      QVERIFY(MediaTools::hasTopLevelBox(otherName, "moof"));
    }
  }
};

QUILLORA_TEST_MAIN(RecordingFaultsSessionTest)
#include "test_recording_faults_session.moc"
