#include "platform/testing/test_registry.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/crash_left_movie_recovery.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/unfinished_movie_journal.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_build_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// A camera recording as the application makes it, through the camera-record tool (the camera
// controller over the CameraCore engine) with synthetic cameras and the session's sine
// microphone, checked with FFmpeg.
class CameraRecordSessionTest : public QObject {
  Q_OBJECT

  QTemporaryDir m_root;

  QString camerasFolder() const { return m_root.filePath(QStringLiteral("cameras")); }
  QString configFolder() const { return m_root.filePath(QStringLiteral("config")); }
  QString videosFolder() const { return m_root.filePath(QStringLiteral("videos")); }

  QProcessEnvironment recordEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLORA_TEST_SESSION"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUILLORA_SYNTHETIC_CAMERAS"), camerasFolder());
    env.insert(QStringLiteral("HOME"), m_root.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
    return env;
  }

  void setVideosFolder(const QString& path) {
    QFile dirs(QDir(configFolder()).filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_VIDEOS_DIR=\"" + path.toUtf8() + "\"\n");
  }

  void writeCamera(const QString& name, const QByteArray& format) {
    QFile file(QDir(camerasFolder()).filePath(name + QStringLiteral(".camera")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(format + '\n');
  }

  void store(const QString& key, const QVariant& value) {
    UserDefaults defaults(UserDefaults::defaultDomain(), configFolder() + QStringLiteral("/quillora"));
    defaults.set(key, value);
    QVERIFY(defaults.synchronize());
  }

  struct RecordRun {
    int status = -1;
    QStringList lines;
    QString file;
    int historyRecords = 0;
    double recorded = 0;
    bool hasLog(const QString& line) const { return lines.contains(QStringLiteral("log ") + line); }
  };

  // Runs the tool; `whileRecording` runs once the movie has started, `at` seconds later.
  // Runs the tool (through `wrapper` when given: a program and its arguments, the tool's path and
  // arguments following them).
  // With `killAfter`, the tool is killed (SIGKILL) once `whileRecording` has run.
  RecordRun record(const QStringList& arguments, double at = -1, const std::function<void()>& whileRecording = {},
                   const QStringList& wrapper = {}, bool killAfter = false) {
    QProcess process;
    process.setProcessEnvironment(recordEnvironment());
    if (wrapper.isEmpty())
      process.start(testBuildPath(QUILLORA_CAMERA_RECORD), arguments);
    else
      process.start(wrapper.first(), wrapper.mid(1) + QStringList{testBuildPath(QUILLORA_CAMERA_RECORD)} + arguments);
    process.closeWriteChannel();
    QByteArray out;
    QElapsedTimer sinceStart;
    bool done = false;
    while (process.state() != QProcess::NotRunning) {
      process.waitForReadyRead(50);
      out += process.readAllStandardOutput();
      if (!sinceStart.isValid() && out.contains("\nstarted ")) sinceStart.start();
      if (whileRecording && !done && sinceStart.isValid() && sinceStart.elapsed() >= qint64(at * 1000)) {
        done = true;
        whileRecording();
        if (killAfter) {
          process.kill();
          process.waitForFinished(10000);
        }
      }
      if (process.state() == QProcess::Running && !process.waitForFinished(0) && sinceStart.isValid() &&
          sinceStart.elapsed() > 90000) {
        process.kill();
      }
    }
    out += process.readAllStandardOutput();
    RecordRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    for (const QString& line : run.lines) {
      if (line.startsWith(QStringLiteral("file "))) run.file = line.mid(5);
      if (line.startsWith(QStringLiteral("history "))) ++run.historyRecords;
      if (line.startsWith(QStringLiteral("recorded "))) run.recorded = line.mid(9).toDouble();
    }
    return run;
  }

  static QJsonObject stream(const QJsonObject& probe, int index) {
    return probe.value(QStringLiteral("streams")).toArray().at(index).toObject();
  }
  static double duration(const QJsonObject& s) { return s.value(QStringLiteral("duration")).toString().toDouble(); }

  // Frame numbers of the key frames of the first video stream.
  static QList<int> keyFrames(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=key_frame",
                                            "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    QList<int> keys;
    int frame = 0;
    // A frame carrying side data (x264's SEI on the first) gets an extra, empty row.
    for (const QByteArray& row : probe.readAllStandardOutput().split('\n')) {
      const QByteArray value = row.trimmed();
      if (value.isEmpty()) continue;
      if (value.startsWith('1')) keys << frame;
      ++frame;
    }
    return keys;
  }

  // The frame numbers the synthetic camera drew into the top row of each frame of the movie's
  // video track `track` (read either way round: the engine mirrors the picture), in movie order;
  // -1 for a frame whose number could not be read.
  static QList<qint64> frameNumbers(const QString& path, int width, int track = 0) {
    constexpr int kBits = 32;
    const int block = std::max(1, std::min(16, width / kBits));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", QStringLiteral("0:v:%1").arg(track), "-fps_mode", "passthrough", "-vf",
                                            QStringLiteral("crop=iw:%1:0:0").arg(block), "-f", "rawvideo", "-pix_fmt",
                                            "gray", "-"});
    ffmpeg.waitForFinished(120000);
    const QByteArray rows = ffmpeg.readAllStandardOutput();
    QList<qint64> numbers;
    const qsizetype frameBytes = qsizetype(width) * block;
    for (qsizetype start = 0; start + frameBytes <= rows.size(); start += frameBytes) {
      const uchar* line = reinterpret_cast<const uchar*>(rows.constData() + start + qsizetype(block / 2) * width);
      qint64 found = -1;
      for (bool mirrored : {false, true}) {
        qint64 value = 0;
        bool ok = true;
        for (int bit = 0; bit < kBits && ok; ++bit) {
          const int x = bit * block + block / 2;
          const uchar level = line[mirrored ? width - 1 - x : x];
          if (level > 235) value |= qint64(1) << (kBits - 1 - bit);
          else if (level > 20) ok = false;
        }
        if (ok) {
          found = value;
          break;
        }
      }
      numbers << found;
    }
    return numbers;
  }

  // What the engine says it lost of a camera's frames within the movie (its last video-frames
  // line for that camera), -1 when it says nothing of it.
  static qint64 lostWithinTheMovie(const QStringList& lines, int camera = 1) {
    const QRegularExpression lost(QStringLiteral("Camera %1 video frames .*; (\\d+) lost within the movie").arg(camera));
    qint64 found = -1;
    for (const QString& line : lines)
      if (const auto match = lost.match(line); match.hasMatch()) found = match.captured(1).toLongLong();
    return found;
  }

  static QString silences(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "info", "-nostats", "-i", path, "-map", "0:a", "-af",
                                            "silencedetect=n=-40dB:d=0.1", "-f", "null", "-"});
    ffmpeg.waitForFinished(60000);
    QStringList found;
    for (const QString& line : QString::fromUtf8(ffmpeg.readAllStandardError()).split('\n'))
      if (line.contains(QStringLiteral("silence_start"))) found << line.trimmed();
    return found.join('\n');
  }

 private slots:
  void init() {
    QUILLORA_REQUIRE_SESSION();
    QVERIFY(m_root.isValid());
    for (const QString& folder : {camerasFolder(), configFolder(), videosFolder()}) {
      QDir(folder).removeRecursively();
      QVERIFY(QDir().mkpath(folder));
    }
    setVideosFolder(videosFolder());
    store(QStringLiteral("CameraCoreCodec"), QStringLiteral("h264"));
    writeCamera(QStringLiteral("A"), "1280x720@30");
  }

  void oneCameraAndTheMicrophoneMakeAStandardMovie() {
    const RecordRun run = record({"--seconds", "3"});
    QVERIFY2(run.status == 0, qPrintable(run.lines.join('\n')));
    QCOMPARE(QFileInfo(run.file).absolutePath(), QDir(videosFolder()).absolutePath());
    QVERIFY2(QRegularExpression(R"(^CameraCore-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\.mov$)")
                 .match(QFileInfo(run.file).fileName())
                 .hasMatch(),
             qPrintable(run.file));
    QCOMPARE(run.historyRecords, 1);
    QVERIFY(run.hasLog("beginRecordingLocked: writer ready + mic -> " + QFileInfo(run.file).fileName()));

    const QJsonObject probe = MediaTools::ffprobe(run.file);
    const QJsonObject video = stream(probe, 0);
    QCOMPARE(video.value("codec_name").toString(), QStringLiteral("h264"));
    QCOMPARE(video.value("profile").toString(), QStringLiteral("High"));
    QCOMPARE(video.value("width").toInt(), 1280);
    QCOMPARE(video.value("height").toInt(), 720);
    // Three seconds from the first frame; the movie's clock starts when the start was asked.
    QVERIFY2(duration(video) > 2.5 && duration(video) < run.recorded + 0.5,
             qPrintable(QStringLiteral("%1 of %2").arg(duration(video)).arg(run.recorded)));
    const QList<int> keys = keyFrames(run.file);
    // One key frame a second at the least (the encoder may add one at a cut).
    QVERIFY(keys.size() >= 2);
    QCOMPARE(keys.first(), 0);
    for (int i = 1; i < keys.size(); ++i) QVERIFY2(keys[i] - keys[i - 1] <= 30, qPrintable(QString::number(keys[i])));
    const QJsonObject audio = stream(probe, 1);
    QCOMPARE(audio.value("codec_name").toString(), QStringLiteral("aac"));
    QCOMPARE(audio.value("channels").toInt(), 2);
    QCOMPARE(audio.value("sample_rate").toString(), QStringLiteral("48000"));
    const double audioRate = audio.value("bit_rate").toString().toDouble();
    QVERIFY2(audioRate > 100000 && audioRate < 150000, qPrintable(QString::number(audioRate)));
    QCOMPARE(probe.value("format").toObject().value("tags").toObject().value("comment").toString(),
             QStringLiteral("Recorded with Quillora"));
    QFile file(run.file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("moof"));  // a finished movie, not fragments
  }

  // Camera 2 unplugged halfway: its track ends there, Camera 1 and the sound go on.
  void losingCamera2KeepsRecordingCamera1() {
    writeCamera(QStringLiteral("B"), "640x480@30");
    store(QStringLiteral("CameraCoreSecondaryCameraID"), QStringLiteral("synthetic:B"));
    const RecordRun run = record({"--seconds", "4"}, 2.0, [this] {
      QVERIFY(QFile::remove(QDir(camerasFolder()).filePath(QStringLiteral("B.camera"))));
    });
    QVERIFY2(run.status == 0, qPrintable(run.lines.join('\n')));
    QVERIFY(run.hasLog("Dual writer dimensions: Cam1 1280x720, Cam2 640x480"));
    QVERIFY(run.hasLog("Camera 2 lost mid-record; continuing with Camera 1 + mic."));
    QCOMPARE(run.historyRecords, 1);
    const QJsonObject probe = MediaTools::ffprobe(run.file);
    QCOMPARE(probe.value("streams").toArray().size(), 3);
    QCOMPARE(stream(probe, 0).value("width").toInt(), 1280);
    QCOMPARE(stream(probe, 1).value("width").toInt(), 640);
    QCOMPARE(stream(probe, 2).value("codec_name").toString(), QStringLiteral("aac"));
    const double one = duration(stream(probe, 0));
    const double two = duration(stream(probe, 1));
    QVERIFY2(one > 3.5 && two > 1.0 && two < one - 1.0, qPrintable(QStringLiteral("%1 %2").arg(one).arg(two)));
  }

  // A second of pause is cut out of the movie without a gap.
  void aPauseIsCutOut() {
    const RecordRun run = record({"--seconds", "4", "--pause-at", "1.5", "--pause-for", "1"});
    QVERIFY2(run.status == 0, qPrintable(run.lines.join('\n')));
    QVERIFY(run.hasLog("⏸️ CameraCore: Recording paused"));
    QVERIFY(run.hasLog("▶️ CameraCore: Recording resumed"));
    const QJsonObject probe = MediaTools::ffprobe(run.file);
    const double video = duration(stream(probe, 0));
    // The movie runs from the start to the stop less the paused second (a busy machine may drop
    // the last frames, never add time).
    QVERIFY2(video < run.recorded - 0.8 && video > run.recorded - 2.5,
             qPrintable(QStringLiteral("%1 of %2").arg(video).arg(run.recorded)));
    QCOMPARE(silences(run.file), QString());
    // The paused second is the one long run of numbers the movie lacks; it counts as no loss.
    const QList<qint64> numbers = frameNumbers(run.file, 1280);
    QVERIFY(!numbers.isEmpty() && !numbers.contains(-1));
    QList<qint64> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    qint64 lacking = 0, longest = 0;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
      const qint64 gap = std::max<qint64>(0, sorted[i] - sorted[i - 1] - 1);
      lacking += gap;
      longest = std::max(longest, gap);
    }
    QVERIFY2(longest >= 20, qPrintable(QString::number(longest)));  // a second at 30 frames a second
    QCOMPARE(lostWithinTheMovie(run.lines), lacking - longest);
  }

  // A recording on a processor shared with busy programs loses frames; the engine counts every
  // one it lost from the first frame on, so its count is the numbers the movie lacks: Camera 1's
  // alone, and each camera's of two.
  void theFramesTheEngineCountsLostAreTheOnesTheMovieLacks_data() {
    QTest::addColumn<int>("cameras");
    QTest::newRow("one camera") << 1;
    QTest::newRow("two cameras") << 2;
  }
  void theFramesTheEngineCountsLostAreTheOnesTheMovieLacks() {
    QFETCH(int, cameras);
    if (cameras == 2) {
      writeCamera(QStringLiteral("B"), "640x480@30");
      store(QStringLiteral("CameraCoreSecondaryCameraID"), QStringLiteral("synthetic:B"));
    }
    QList<QProcess*> hogs;
    const auto stopHogs = [&hogs] {
      for (QProcess* hog : hogs) {
        hog->kill();
        hog->waitForFinished(5000);
        delete hog;
      }
      hogs.clear();
    };
    auto atExit = qScopeGuard(stopHogs);
    const QString core = QString::number(TestEnvironment::lastAllowedCore());
    for (int i = 0; i < 3; ++i) {
      auto* hog = new QProcess;
      hog->start(QStringLiteral("taskset"), {"-c", core, "sh", "-c", "while :; do :; done"});
      QVERIFY(hog->waitForStarted(5000));
      hogs << hog;
    }
    const RecordRun run = record({"--seconds", "5"}, -1, {}, {"taskset", "-c", core});
    stopHogs();
    QVERIFY2(run.status == 0, qPrintable(run.lines.join('\n')));
    for (int camera = 1; camera <= cameras; ++camera) {
      const QList<qint64> numbers = frameNumbers(run.file, camera == 1 ? 1280 : 640, camera - 1);
      QVERIFY(!numbers.isEmpty() && !numbers.contains(-1));
      const qint64 first = *std::min_element(numbers.begin(), numbers.end());
      const qint64 last = *std::max_element(numbers.begin(), numbers.end());
      const qint64 distinct = QSet<qint64>(numbers.begin(), numbers.end()).size();
      const qint64 lost = lostWithinTheMovie(run.lines, camera);
      QVERIFY2(lost >= 0, qPrintable(run.lines.filter(QStringLiteral("video frames")).join('\n')));
      QCOMPARE(lost, (last - first + 1) - distinct);
    }
  }

  // The microphone's source goes away: the recording goes on without sound.
  void losingTheMicrophoneKeepsTheVideo() {
    QString module;
    QVERIFY(MediaTools::pactl({"load-module", "module-sine-source", "source_name=camera_test_sine", "frequency=440"}, &module));
    QVERIFY(MediaTools::pactl({"set-default-source", "camera_test_sine"}));
    auto restore = qScopeGuard([module] {
      MediaTools::pactl({"set-default-source", "quillora_sine"});
      MediaTools::pactl({"unload-module", module});
    });
    const RecordRun run = record({"--seconds", "4"}, 1.5, [module] { MediaTools::pactl({"unload-module", module}); });
    QVERIFY2(run.status == 0, qPrintable(run.lines.join('\n')));
    QVERIFY(run.hasLog("Microphone lost mid-record; continuing video-only (no second mic)."));
    const QJsonObject probe = MediaTools::ffprobe(run.file);
    const double video = duration(stream(probe, 0));
    const double audio = duration(stream(probe, 1));
    QVERIFY2(audio < video - 1.0, qPrintable(QStringLiteral("%1 %2").arg(video).arg(audio)));
  }

  // The microphone goes away and the pictures go on; the run is killed soon after, while the
  // sound's end is still near the pictures' on disk. The recovered movie keeps the pictures after
  // the sound's end. Gone during a pause, the sound ends where the pause began.
  void aKilledRecordingKeepsThePicturesAfterTheMicrophoneWentAway_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("while recording") << QStringList{"--seconds", "20"};
    QTest::newRow("during a pause") << QStringList{"--seconds", "20", "--pause-at", "1", "--pause-for", "2"};
  }
  void aKilledRecordingKeepsThePicturesAfterTheMicrophoneWentAway() {
    QFETCH(QStringList, arguments);
    QString module;
    QVERIFY(MediaTools::pactl({"load-module", "module-sine-source", "source_name=camera_test_sine", "frequency=440"}, &module));
    QVERIFY(MediaTools::pactl({"set-default-source", "camera_test_sine"}));
    auto restore = qScopeGuard([module] {
      MediaTools::pactl({"set-default-source", "quillora_sine"});
      MediaTools::pactl({"unload-module", module});
    });
    const QString journal = m_root.filePath(QStringLiteral("data/Quillora/UnfinishedRecordings"));
    double soundEnded = -1;
    QString movie;
    bool killed = false;
    const RecordRun run = record(arguments, 2.0, [&] {
      MediaTools::pactl({"unload-module", module});
      const auto noted = [&] {
        for (const QString& name : QDir(journal).entryList({QStringLiteral("*.record")}, QDir::Files)) {
          QFile file(QDir(journal).filePath(name));
          if (!file.open(QIODevice::ReadOnly)) continue;
          const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
          soundEnded = record.value(QStringLiteral("soundSourceEnded")).toDouble(-1);
          movie = record.value(QStringLiteral("path")).toString();
        }
        return soundEnded > 0;
      };
      QTRY_VERIFY_WITH_TIMEOUT(noted(), 10000);
      // Killed once pictures well past the sound's end are on disk.
      QTRY_VERIFY_WITH_TIMEOUT(FragmentedMovieSalvage::scanFile(movie, soundEnded).keptSeconds >= soundEnded + 0.6, 10000);
      killed = true;
    }, {}, true);
    QVERIFY2(killed, qPrintable(run.lines.join('\n')));
    UnfinishedMovieJournal::setFolder(journal);
    const QList<CrashLeftMovieRecovery::Recovered> found = CrashLeftMovieRecovery::recover();
    UnfinishedMovieJournal::setFolder(QString());
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first().rewritten);
    QString error;
    const QList<double> ends = MediaTools::streamEnds(found.first().path, &error);
    QVERIFY2(ends.size() == 2, qPrintable(error));
    QVERIFY2(ends[0] >= soundEnded + 0.5 && std::abs(ends[1] - soundEnded) <= 0.1,
             qPrintable(QStringLiteral("picture ends at %1 s, sound at %2 s; the microphone's sound ended at %3 s")
                            .arg(ends[0]).arg(ends[1]).arg(soundEnded)));
  }

  // The session's sine source hands its sound over in blocks of two seconds, so at the stop up
  // to two seconds of it are still on their way: they belong in the movie all the same, and the
  // sound ends with the picture. Two recordings, each stopped at another point of a block.
  void theSoundLastsUntilTheStop() {
    for (const char* seconds : {"2", "3"}) {
      const RecordRun run = record({"--seconds", seconds});
      QVERIFY2(run.status == 0, qPrintable(run.lines.join('\n')));
      const QJsonObject probe = MediaTools::ffprobe(run.file);
      const double video = duration(stream(probe, 0));
      const double audio = duration(stream(probe, 1));
      QVERIFY2(qAbs(audio - video) < 0.25, qPrintable(QStringLiteral("video %1, audio %2").arg(video).arg(audio)));
      QVERIFY(run.lines.filter(QStringLiteral("did not arrive in time")).isEmpty());
    }
  }

  // The disk fills up during the recording: it ends at once with the writer's reason, and the part
  // written until then is kept and listed. The recording folder is a 2 MB tmpfs of its own,
  // mounted in a private mount namespace; the movie is copied out of it before it goes.
  void aFullDiskEndsTheRecordingAndKeepsThePartWritten() {
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {"-rm", "sh", "-c", "mount -t tmpfs -o size=1m tmpfs \"$0\"", m_root.path()});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
      QSKIP("no private mount namespace here (unshare -rm with a tmpfs)");
    const QString kept = m_root.filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(kept));
    // One camera at 1080p: the synthetic picture fills 2 MB within a few seconds.
    writeCamera(QStringLiteral("A"), "1920x1080@30");
    store(QStringLiteral("RecordingQuality"), QStringLiteral("ultra"));
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=2m tmpfs \"$0\" || exit 3; out=\"$1\"; tool=\"$2\"; shift 2; \"$tool\" \"$@\"; status=$?; "
        "cp -a \"$0\"/. \"$out\"/; exit $status");
    QElapsedTimer clock;
    clock.start();
    const RecordRun run = record({"--seconds", "40"}, -1, {}, {"unshare", "-rm", "sh", "-c", script, videosFolder(), kept});
    QCOMPARE(run.status, 1);
    // Ended by the failure, long before the stop the tool would have given.
    QVERIFY2(clock.elapsed() < 35000, qPrintable(run.lines.join('\n')));
    const QStringList failed = run.lines.filter(QRegularExpression(QStringLiteral("^failed ")));
    QVERIFY2(failed.size() == 1, qPrintable(run.lines.join('\n')));
    QVERIFY2(failed.first().contains(QStringLiteral("The recording stopped because the movie could not be written")) &&
                 failed.first().contains(QStringLiteral("No space left on device")),
             qPrintable(failed.first()));
    QCOMPARE(run.historyRecords, 1);
    const QString listed = run.lines.filter(QRegularExpression(QStringLiteral("^history "))).first().mid(8);
    const QString copy = QDir(kept).filePath(QFileInfo(listed).fileName());
    QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
    const QJsonObject movie = MediaTools::ffprobe(copy);
    QCOMPARE(stream(movie, 0).value("codec_type").toString(), QStringLiteral("video"));
    const double seconds = movie.value("format").toObject().value("duration").toString().toDouble();
    QVERIFY2(seconds > 1.0, qPrintable(QString::number(seconds)));
    // No staging copy or other leftover beside it.
    QCOMPARE(QDir(kept).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  void aFolderThatCannotHoldTheMovieFailsTheStart() {
    const QString notAFolder = m_root.filePath(QStringLiteral("plain-file"));
    QFile plain(notAFolder);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    setVideosFolder(notAFolder);
    const RecordRun run = record({"--seconds", "1"});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.lines.filter(QRegularExpression("^error: Recording start failed: ")).size() == 1,
             qPrintable(run.lines.join('\n')));
    QCOMPARE(run.historyRecords, 0);
    QCOMPARE(QFileInfo(notAFolder).size(), 0);
  }
};

QUILLORA_TEST_MAIN(CameraRecordSessionTest)
#include "test_camera_record_session.moc"
