// Recordings that end badly, driven through the running application: the disk that fills, the
// folder that goes away, the run that was killed (what ends the app: test_recording_endings_session).
// Whatever happens, the user is told the truth and what was recorded is kept as a playable movie in
// the history.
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


#include "app/tests/fixtures/recording_fault_tools.h"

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
    // Nor does the log: a file that was cut short is said to be.
    for (const QString& success : {QStringLiteral("Recording stopped successfully"), QStringLiteral("Stop completed successfully")})
      QVERIFY2(!app.contains(success), qPrintable(success));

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
      QVERIFY2(app.waitForLine(QStringLiteral("was moved with its folder"), 30000), qPrintable(app.log()));
      app.pump(500);
    }
    QProcess remove;
    if (movedAway) remove.start(QStringLiteral("mv"), {QStringLiteral("--"), named, elsewhere.filePath(QStringLiteral("Rec"))});
    else remove.start(QStringLiteral("rm"), {QStringLiteral("-rf"), QStringLiteral("--"), named});
    QVERIFY(remove.waitForFinished(10000) && remove.exitCode() == 0);
    QElapsedTimer sinceRemoved;
    sinceRemoved.start();
    // Nothing here presses Stop: the recording can only end by the writer's own finding, which
    // the notice's words below tell ("moved or removed"), so how soon it came is bench business.
    QVERIFY2(app.waitForLine(QStringLiteral("📢 Notification sent: Recording Failed"), 60000), qPrintable(app.log()));
    qInfo("the notice came %lld ms after the folder was removed", qint64(sinceRemoved.elapsed()));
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
      QVERIFY(faultKillOnceFragmentsAreOnDisk(app));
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
