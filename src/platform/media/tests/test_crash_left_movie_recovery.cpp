#include "platform/testing/test_registry.h"
#include "platform/media/crash_left_movie_recovery.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_remux.h"
#include "platform/media/picture_lag_bound.h"
#include "platform/media/tests/fixtures/noisy_recording.h"
#include "platform/media/tests/fixtures/written_repeats.h"
#include "platform/media/unfinished_movie_journal.h"
#include "platform/testing/media_tools.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kChildFolder = "QUILLORA_TEST_RECOVERY_FOLDER";
constexpr const char* kChildJournal = "QUILLORA_TEST_RECOVERY_JOURNAL";
constexpr const char* kChildReady = "QUILLORA_TEST_RECOVERY_READY";
constexpr const char* kChildStill = "QUILLORA_TEST_RECOVERY_STILL";
constexpr const char* kChildSoundBurst = "QUILLORA_TEST_RECOVERY_SOUND_BURST";
constexpr const char* kChildSoundLost = "QUILLORA_TEST_RECOVERY_SOUND_LOST";
constexpr const char* kChildNoting = "QUILLORA_TEST_RECOVERY_NOTING";

QByteArray recoveryMd5(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(&file);
  return hash.result().toHex();
}

ino_t recoveryInode(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

int recoveryRecords(const QString& journal) {
  return QDir(journal).entryList({QStringLiteral("*.record")}, QDir::Files | QDir::Hidden).size();
}

}  // namespace

class CrashLeftMovieRecoveryTest : public QObject {
  Q_OBJECT

 private slots:
  // A recording is marked while it is written: a clean finish and a cancel take the mark away,
  // and a recording still being written is never taken for a crash-left one.
  void marksLastWhileAMovieIsWritten() {
    QTemporaryDir dir;
    const QString journal = dir.filePath(QStringLiteral("journal"));
    UnfinishedMovieJournal::setFolder(journal);
    {
      NoisyRecording finished;
      QVERIFY(finished.open(dir.path()));
      NoisyRecording cancelled;
      QVERIFY(cancelled.open(dir.path()));
      QCOMPARE(recoveryRecords(journal), 2);
      QVERIFY(finished.append(1));
      QVERIFY(CrashLeftMovieRecovery::recover().isEmpty());
      QVERIFY(MediaTools::hasTopLevelBox(finished.writer->path(), "moof"));
      finished.finish();
      QCOMPARE(finished.writer->status(), MovieWriter::Status::completed);
      cancelled.writer->cancelWriting();
      QCOMPARE(recoveryRecords(journal), 0);
    }
    UnfinishedMovieJournal::setFolder(QString());
  }

  // A run killed mid-recording leaves three marked movies. One is then replaced by another
  // program's fragmented movie, one is written over in place by another program (the same file,
  // so the same device and inode), the third is open in another program: none is touched. Once
  // that program has let go, the recording is rewritten as a standard movie and reported once;
  // the files that took the others' places keep every byte.
  void onlyAbandonedMarkedRecordingsAreRecovered() {
    if (runChildIfAsked()) return;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Videos"));
    const QString journal = dir.filePath(QStringLiteral("journal"));
    QVERIFY(QDir().mkpath(folder));
    QProcess child;
    startKilledRun(&child, {folder, folder, folder}, journal, dir.filePath(QStringLiteral("ready")),
                   QStringLiteral("onlyAbandonedMarkedRecordingsAreRecovered"));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("ready"))));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    const QString ours = QDir(folder).filePath(QStringLiteral("movie.mp4"));
    const QString replaced = QDir(folder).filePath(QStringLiteral("movie_2.mp4"));
    const QString overwritten = QDir(folder).filePath(QStringLiteral("movie_3.mp4"));
    QVERIFY(MediaTools::hasTopLevelBox(ours, "moof"));
    QCOMPARE(recoveryRecords(journal), 3);

    // Another program's fragmented movie takes the second one's place.
    const QString foreign = dir.filePath(QStringLiteral("foreign.mp4"));
    QVERIFY(QFile::copy(replaced, foreign));
    QVERIFY(QFile::remove(replaced));
    QVERIFY(QFile::rename(foreign, replaced));
    const QByteArray replacedMd5 = recoveryMd5(replaced);
    // Another program writes its own fragmented movie in place over the third.
    const ino_t overwrittenInode = recoveryInode(overwritten);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=duration=3:size=160x120:rate=10"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                  QStringLiteral("-g"), QStringLiteral("5"), QStringLiteral("-movflags"),
                  QStringLiteral("frag_keyframe+empty_moov"), QStringLiteral("-f"), QStringLiteral("mp4"), overwritten});
    QVERIFY(ffmpeg.waitForFinished(30000));
    QCOMPARE(ffmpeg.exitCode(), 0);
    QCOMPARE(recoveryInode(overwritten), overwrittenInode);
    QVERIFY(MediaTools::hasTopLevelBox(overwritten, "moof"));
    const QByteArray overwrittenMd5 = recoveryMd5(overwritten);
    // And another program reads the first one.
    QProcess holder;
    holder.setStandardInputFile(ours);
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());
    const QByteArray oursMd5 = recoveryMd5(ours);
    const ino_t oursInode = recoveryInode(ours);

    UnfinishedMovieJournal::setFolder(journal);
    QVERIFY(CrashLeftMovieRecovery::recover().isEmpty());
    QCOMPARE(recoveryMd5(ours), oursMd5);
    QCOMPARE(recoveryInode(ours), oursInode);
    QCOMPARE(recoveryMd5(replaced), replacedMd5);
    QCOMPARE(recoveryMd5(overwritten), overwrittenMd5);
    QCOMPARE(recoveryRecords(journal), 1);  // the open one waits for a later start

    holder.kill();
    QVERIFY(holder.waitForFinished());
    const QList<CrashLeftMovieRecovery::Recovered> found = CrashLeftMovieRecovery::recover();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().path, QFileInfo(ours).absoluteFilePath());
    QVERIFY(found.first().rewritten);
    QVERIFY(!MediaTools::hasTopLevelBox(ours, "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(ours);
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY(count.frames.value(0) > 0);
    QCOMPARE(recoveryMd5(replaced), replacedMd5);
    QCOMPARE(recoveryMd5(overwritten), overwrittenMd5);
    QCOMPARE(recoveryRecords(journal), 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no staging file left
    QVERIFY(CrashLeftMovieRecovery::recover().isEmpty());
    UnfinishedMovieJournal::setFolder(QString());
  }

  // The folder of a recording is renamed while a run writes it, another one's after the run was
  // killed: both movies are recovered where they now are.
  void recoversAMovieWhoseFolderWasRenamed() {
    if (runChildIfAsked()) return;
    QTemporaryDir dir;
    const QString during = dir.filePath(QStringLiteral("During"));
    const QString after = dir.filePath(QStringLiteral("After"));
    const QString journal = dir.filePath(QStringLiteral("journal"));
    QVERIFY(QDir().mkpath(during));
    QVERIFY(QDir().mkpath(after));
    QProcess child;
    const QString ready = dir.filePath(QStringLiteral("ready"));
    startKilledRun(&child, {during, after}, journal, ready, QStringLiteral("recoversAMovieWhoseFolderWasRenamed"));
    QVERIFY(QFile::exists(ready));
    QVERIFY(QDir().rename(during, during + QStringLiteral(" (moved)")));
    // Killed once its writer has seen the move (it looks twice a second).
    QTRY_VERIFY_WITH_TIMEOUT(recordsMention(journal, QStringLiteral("During (moved)")), 10000);
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    QVERIFY(QDir().rename(after, after + QStringLiteral(" (moved)")));

    UnfinishedMovieJournal::setFolder(journal);
    QStringList found;
    for (const CrashLeftMovieRecovery::Recovered& movie : CrashLeftMovieRecovery::recover()) {
      QVERIFY(movie.rewritten);
      const MediaTools::FrameCount count = MediaTools::countFrames(movie.path);
      QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
      found.append(movie.path);
    }
    found.sort();
    QCOMPARE(found, QStringList({QDir(after + QStringLiteral(" (moved)")).filePath(QStringLiteral("movie.mp4")),
                                 QDir(during + QStringLiteral(" (moved)")).filePath(QStringLiteral("movie.mp4"))}));
    QCOMPARE(recoveryRecords(journal), 0);
    UnfinishedMovieJournal::setFolder(QString());
  }

  // The sound's end is noted after the recording's folder was renamed and before its writer saw
  // the move: the record still names the folder (its identity), so a recovery after a kill at
  // that moment finds the movie where it went.
  void aSoundEndNotedBeforeAFolderMoveWasSeenStillFindsTheMovie() {
    QTemporaryDir dir;
    const QString during = dir.filePath(QStringLiteral("During"));
    const QString moved = during + QStringLiteral(" (moved)");
    const QString journal = dir.filePath(QStringLiteral("journal"));
    QVERIFY(QDir().mkpath(during));
    UnfinishedMovieJournal::setFolder(journal);
    NoisyRecording recording;
    QVERIFY(recording.open(during));
    QVERIFY(recording.append(2));
    QTRY_VERIFY_WITH_TIMEOUT(FragmentedMovieSalvage::scanFile(recording.writer->path()).keptSeconds >= 1, 30000);
    QVERIFY(QDir().rename(during, moved));
    recording.writer->noteSoundSourceEnded(MediaTime(1200, 600));
    // What a run killed right then leaves: the record, no longer locked.
    const QStringList records = QDir(journal).entryList({QStringLiteral("*.record")}, QDir::Files);
    QCOMPARE(records.size(), 1);
    QVERIFY(QFile::copy(QDir(journal).filePath(records.first()), QDir(journal).filePath(QStringLiteral("movie-killed.record"))));
    // The writer may see the move at any moment, and a cancel then removes the movie where it now
    // is; a second name keeps it for the recovery, as a killed run would have left it.
    const QString movie = QDir(moved).filePath(QStringLiteral("movie.mp4"));
    const QString spare = QDir(moved).filePath(QStringLiteral(".movie-spare"));
    QVERIFY(::link(QFile::encodeName(movie).constData(), QFile::encodeName(spare).constData()) == 0);
    recording.writer->cancelWriting();
    if (QFile::exists(movie)) QVERIFY(QFile::remove(spare));
    else QVERIFY(QFile::rename(spare, movie));
    const QList<CrashLeftMovieRecovery::Recovered> found = CrashLeftMovieRecovery::recover();
    UnfinishedMovieJournal::setFolder(QString());
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().path, QDir(moved).filePath(QStringLiteral("movie.mp4")));
    QVERIFY(found.first().rewritten);
  }

  // A run killed while it rewrites its mark (the sound's end noted again and again) leaves one
  // whole record naming its movie, the old one or the new, never none.
  void aRunKilledWhileItNotesTheSoundsEndLeavesItsMark() {
    if (qEnvironmentVariableIsSet(kChildNoting)) {
      UnfinishedMovieJournal::setFolder(qEnvironmentVariable(kChildJournal));
      NoisyRecording recording;
      if (!recording.open(qEnvironmentVariable(kChildFolder))) ::_exit(3);
      QFile file(qEnvironmentVariable(kChildReady));
      if (!file.open(QIODevice::WriteOnly)) ::_exit(5);
      file.close();
      for (qint64 i = 1;; ++i) recording.writer->noteSoundSourceEnded(MediaTime(i, 600));
    }
    int noted = 0;  // runs killed once the end had been noted (some rewrite was under way)
    for (int run = 0; run < 12; ++run) {
      QTemporaryDir dir;
      const QString folder = dir.filePath(QStringLiteral("Videos"));
      const QString journal = dir.filePath(QStringLiteral("journal"));
      const QString ready = dir.filePath(QStringLiteral("ready"));
      QVERIFY(QDir().mkpath(folder));
      QProcess child;
      startKilledRun(&child, {folder}, journal, ready, QStringLiteral("aRunKilledWhileItNotesTheSoundsEndLeavesItsMark"),
                     false, 1, kChildNoting);
      if (QTest::currentTestFailed()) return;
      QTest::qWait(int(QRandomGenerator::global()->bounded(5, 200)));
      ::kill(pid_t(child.processId()), SIGKILL);
      QVERIFY(child.waitForFinished());
      UnfinishedMovieJournal::setFolder(journal);
      const QList<std::shared_ptr<UnfinishedMovieJournal::Abandoned>> left = UnfinishedMovieJournal::abandoned();
      UnfinishedMovieJournal::setFolder(QString());
      QCOMPARE(left.size(), 1);
      QCOMPARE(left.first()->path, QDir(folder).filePath(QStringLiteral("movie.mp4")));
      if (left.first()->soundSourceEnded > 0) ++noted;
      QCOMPARE(QDir(journal).entryList(QDir::Files | QDir::Hidden).size(), 1);  // the draft cut off is gone
    }
    QVERIFY2(noted > 6, qPrintable(QString::number(noted)));
  }

  // A still screen's recording is mostly repeats written without the encoder; killed, what it
  // kept is recovered and decodes whole, its repeats the picture before them.
  void aKilledStillScreenRecordingIsRecoveredWhole() {
    if (runChildIfAsked()) return;
    QTemporaryDir dir;
    QString path;
    killAndRecoverOne(dir, QStringLiteral("aKilledStillScreenRecordingIsRecoveredWhole"), true, 1, &path);
    if (QTest::currentTestFailed()) return;
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("/usr/bin/ffmpeg"), {QStringLiteral("-v"), QStringLiteral("warning"), QStringLiteral("-i"), path,
                                                     QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-f"),
                                                     QStringLiteral("framemd5"), QStringLiteral("-")});
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(ffmpeg.readAllStandardError()), QString());
    QStringList hashes;
    for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n'))
      if (!line.isEmpty() && !line.startsWith('#')) hashes << QString::fromLatin1(line.split(',').last().trimmed());
    const std::vector<bool> repeats = WrittenRepeats::of(path);
    QVERIFY2(hashes.size() >= 10, qPrintable(QStringLiteral("%1 frames").arg(hashes.size())));
    QCOMPARE(int(repeats.size()), int(hashes.size()));
    // How many of the still screen's ticks go to the encoder once the file lags depends on how
    // many pictures it holds (its threads): only the repeats written without it have a form
    // fixed here. The first of them come before any lag, on every machine. A picture of the
    // encoder's own, however small, may refine the held picture and decode unlike it. The lag
    // bound is reached a tick early: the first picture is the movie's first tick.
    const int surelyWritten = std::min<int>(int(hashes.size()), int(kMovieMaxLagPts * 30 / 600));
    int written = 0;
    for (int k = 1; k < hashes.size(); ++k) {
      QVERIFY2(k >= surelyWritten || repeats[size_t(k)], qPrintable(QStringLiteral("tick %1 is the encoder's picture").arg(k)));
      if (!repeats[size_t(k)]) continue;
      ++written;
      QVERIFY2(hashes[k] == hashes[k - 1], qPrintable(QStringLiteral("the repeat at tick %1 decodes unlike the picture before it").arg(k)));
    }
    QVERIFY(written >= surelyWritten - 1);
  }

  // Killed while its sound is written behind its pictures (a microphone's comes late and in
  // bursts), the recovered movie ends its picture and its sound together.
  void aKilledRecordingEndsItsPictureWithItsSound_data() {
    QTest::addColumn<int>("soundBurst");  // frames' worth of sound handed over at once, after them
    QTest::newRow("sound with each picture") << 1;
    QTest::newRow("sound up to half a second behind") << 15;
  }
  void aKilledRecordingEndsItsPictureWithItsSound() {
    if (runChildIfAsked()) return;
    QFETCH(int, soundBurst);
    QTemporaryDir dir;
    QString path;
    killAndRecoverOne(dir, QStringLiteral("aKilledRecordingEndsItsPictureWithItsSound"), false, soundBurst, &path);
    if (QTest::currentTestFailed()) return;
    const MediaTools::FrameCount count = MediaTools::countFrames(path);
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY(count.frames.value(0) > 0);
    QString error;
    const QList<double> ends = MediaTools::streamEnds(path, &error);
    QVERIFY2(ends.size() == 2, qPrintable(error));
    QVERIFY2(std::abs(ends[1] - ends[0]) <= 0.025,
             qPrintable(QStringLiteral("sound ends at %1 s, picture at %2 s").arg(ends[1]).arg(ends[0])));
  }

  // The microphone went away a second into the recording and the pictures went on; the run is
  // killed well within the time sound may lag behind its pictures on disk. The recovered movie
  // keeps the pictures after the sound's end, its sound ending where the microphone went. An
  // older mark, which never says where the sound ended, still leads to a recovered movie.
  void aKilledRecordingWhoseSoundSourceWentAwayKeepsItsPictures() {
    if (qEnvironmentVariableIsSet(kChildSoundLost)) {
      UnfinishedMovieJournal::setFolder(qEnvironmentVariable(kChildJournal));
      NoisyRecording recording;
      if (!recording.open(qEnvironmentVariable(kChildFolder)) || !recording.append(1.0)) ::_exit(3);
      recording.writer->noteSoundSourceEnded(MediaTime(600, 600));
      // Pictures in their own time, until those on disk run well past the sound's end.
      while (FragmentedMovieSalvage::scanFile(recording.writer->path(), 1.0).keptSeconds < 1.6) {
        if (!recording.append(0.1, false) || recording.framesTaken > 100) ::_exit(4);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      QFile file(qEnvironmentVariable(kChildReady));
      if (!file.open(QIODevice::WriteOnly)) ::_exit(5);
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Videos"));
    const QString journal = dir.filePath(QStringLiteral("journal"));
    QVERIFY(QDir().mkpath(folder));
    const QString ready = dir.filePath(QStringLiteral("ready"));
    QProcess child;
    startKilledRun(&child, {folder}, journal, ready, QStringLiteral("aKilledRecordingWhoseSoundSourceWentAwayKeepsItsPictures"),
                   false, 1, kChildSoundLost);
    if (QTest::currentTestFailed()) return;
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    const QString movie = QDir(folder).filePath(QStringLiteral("movie.mp4"));
    QVERIFY(QFile::copy(movie, dir.filePath(QStringLiteral("movie copy.mp4"))));
    const QStringList records = QDir(journal).entryList({QStringLiteral("*.record")}, QDir::Files);
    QCOMPARE(records.size(), 1);
    QFile record(QDir(journal).filePath(records.first()));
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray noted = record.readAll();
    record.close();

    UnfinishedMovieJournal::setFolder(journal);
    const QList<CrashLeftMovieRecovery::Recovered> found = CrashLeftMovieRecovery::recover();
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first().rewritten);
    QString error;
    const QList<double> ends = MediaTools::streamEnds(movie, &error);
    QVERIFY2(ends.size() == 2, qPrintable(error));
    // The sound's last part short of a whole encoder frame never reached the disk.
    QVERIFY2(ends[0] >= 1.5 && ends[1] >= 0.9 && ends[1] <= 1.05,
             qPrintable(QStringLiteral("picture ends at %1 s, sound at %2 s").arg(ends[0]).arg(ends[1])));

    // The same movie under a mark written before marks said where the sound ended.
    QJsonObject older = QJsonDocument::fromJson(noted).object();
    QVERIFY(older.contains(QStringLiteral("soundSourceEnded")));
    older.remove(QStringLiteral("soundSourceEnded"));
    QVERIFY(QFile::remove(movie));
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("movie copy.mp4")), movie));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(movie).constData(), &status), 0);
    older.insert(QStringLiteral("inode"), QString::number(quint64(status.st_ino)));
    older.remove(QStringLiteral("birth"));
    QFile old(QDir(journal).filePath(QStringLiteral("movie-older.record")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    QVERIFY(old.write(QJsonDocument(older).toJson()) > 0);
    old.close();
    const QList<CrashLeftMovieRecovery::Recovered> again = CrashLeftMovieRecovery::recover();
    UnfinishedMovieJournal::setFolder(QString());
    QCOMPARE(again.size(), 1);
    QVERIFY(again.first().rewritten);
    const QList<double> olderEnds = MediaTools::streamEnds(movie, &error);
    QVERIFY2(olderEnds.size() == 2, qPrintable(error));
    QVERIFY2(std::abs(olderEnds[1] - olderEnds[0]) <= 0.05,
             qPrintable(QStringLiteral("picture ends at %1 s, sound at %2 s").arg(olderEnds[0]).arg(olderEnds[1])));
  }

  // The recording was checked through its open descriptor; another file renamed to its name
  // before the rewrite is neither read nor replaced.
  void theRewriteNeverTakesAFileRenamedIntoThePlace() {
    if (runChildIfAsked()) return;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Videos"));
    const QString journal = dir.filePath(QStringLiteral("journal"));
    QVERIFY(QDir().mkpath(folder));
    QProcess child;
    const QString ready = dir.filePath(QStringLiteral("ready"));
    startKilledRun(&child, {folder}, journal, ready, QStringLiteral("theRewriteNeverTakesAFileRenamedIntoThePlace"));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    const QString movie = QDir(folder).filePath(QStringLiteral("movie.mp4"));
    const int fd = ::open(QFile::encodeName(movie).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    struct stat checked {};
    QVERIFY(::fstat(fd, &checked) == 0);
    // Another program's file, a fragmented movie too, takes the name.
    const QString other = dir.filePath(QStringLiteral("other.mp4"));
    QVERIFY(QFile::copy(movie, other));
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(movie).constData()) == 0);
    const QByteArray before = recoveryMd5(movie);
    QString error;
    const bool rewritten = MovieRemux::finishFragmentedMovieFrom(fd, checked, movie, QDir(folder).filePath(QStringLiteral(".movie.mp4")),
                                                                 MovieFileType::mpeg4, {}, &error);
    ::close(fd);
    QVERIFY(!rewritten);
    qInfo("%s", qPrintable(error));
    QCOMPARE(recoveryMd5(movie), before);
    QVERIFY(MediaTools::hasTopLevelBox(movie, "moof"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("movie.mp4")});
  }

 private:
  static bool recordsMention(const QString& journal, const QString& text) {
    for (const QFileInfo& record : QDir(journal).entryInfoList({QStringLiteral("*.record")}, QDir::Files)) {
      QFile file(record.absoluteFilePath());
      if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text)) return true;
    }
    return false;
  }

  // The child of a test: one recording into each folder listed, written until it is killed;
  // the ready file appears once each holds two whole fragments with pictures. True in the child
  // (never returns on success).
  static bool runChildIfAsked() {
    if (!qEnvironmentVariableIsSet(kChildFolder)) return false;
    UnfinishedMovieJournal::setFolder(qEnvironmentVariable(kChildJournal));
    std::vector<std::unique_ptr<NoisyRecording>> recordings;
    for (const QString& folder : qEnvironmentVariable(kChildFolder).split(QLatin1Char('\n'))) {
      recordings.push_back(std::make_unique<NoisyRecording>());
      recordings.back()->still = qEnvironmentVariableIsSet(kChildStill);
      if (!recordings.back()->open(folder)) ::_exit(3);
    }
    for (;;) {
      bool ready = true;
      for (const auto& recording : recordings) {
        if (!recording->append(0.5, true, std::max(1, qEnvironmentVariableIntValue(kChildSoundBurst)))) ::_exit(4);
        // Two whole fragments, and pictures among them (the first fragments may hold sound alone
        // while a loaded encoder warms up).
        const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(recording->writer->path());
        ready = ready && layout.completeFragments >= 2 && layout.keptPictures > 0;
      }
      if (ready) {
        QFile file(qEnvironmentVariable(kChildReady));
        if (!file.open(QIODevice::WriteOnly)) ::_exit(5);
      }
    }
  }

  // One recording in `dir`, written by a child running `function` until it is killed, then
  // recovered: `path` is the recovered movie, rewritten as a standard one.
  static void killAndRecoverOne(const QTemporaryDir& dir, const QString& function, bool still, int soundBurst,
                                QString* path) {
    const QString folder = dir.filePath(QStringLiteral("Videos"));
    const QString journal = dir.filePath(QStringLiteral("journal"));
    QVERIFY(QDir().mkpath(folder));
    QProcess child;
    const QString ready = dir.filePath(QStringLiteral("ready"));
    startKilledRun(&child, {folder}, journal, ready, function, still, soundBurst);
    QVERIFY(QFile::exists(ready));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    UnfinishedMovieJournal::setFolder(journal);
    const QList<CrashLeftMovieRecovery::Recovered> found = CrashLeftMovieRecovery::recover();
    UnfinishedMovieJournal::setFolder(QString());
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first().rewritten);
    *path = found.first().path;
  }

  // Starts this test function again as a child writing into `folders` and waits until it is
  // ready (or gone).
  static void startKilledRun(QProcess* child, const QStringList& folders, const QString& journal, const QString& ready,
                             const QString& function, bool still = false, int soundBurst = 1,
                             const char* role = nullptr) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (still) environment.insert(QString::fromLatin1(kChildStill), QStringLiteral("1"));
    if (role) environment.insert(QString::fromLatin1(role), QStringLiteral("1"));
    environment.insert(QString::fromLatin1(kChildSoundBurst), QString::number(soundBurst));
    environment.insert(QString::fromLatin1(kChildFolder), folders.join(QLatin1Char('\n')));
    environment.insert(QString::fromLatin1(kChildJournal), journal);
    environment.insert(QString::fromLatin1(kChildReady), ready);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("test_crash_left_movie_recovery"), function});
    QVERIFY(child->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready) || child->state() != QProcess::Running, 60000);
    QVERIFY2(child->state() == QProcess::Running, child->readAllStandardOutput().constData());
  }
};

QUILLORA_TEST_MAIN(CrashLeftMovieRecoveryTest)
#include "test_crash_left_movie_recovery.moc"
