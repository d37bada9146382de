#include "platform/testing/test_registry.h"
#include "platform/media/converted_picture_budget.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_writer.h"
#include "platform/media/tests/fixtures/noisy_recording.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/tmpfs_mount.h"

#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The pictures of the movie at `path` on the disk once `wanted` are there (or 30 s have gone),
// however long a busy machine takes to encode them: what a failure keeps is then judged against
// what was written, not against the machine's pace.
int picturesOnDisk(const QString& path, int wanted) {
  QElapsedTimer waited;
  waited.start();
  int onDisk = MediaTools::countFrames(path).frames.value(0);
  while (onDisk < wanted && waited.elapsed() < 30000) {
    QTest::qWait(100);
    onDisk = MediaTools::countFrames(path).frames.value(0);
  }
  return onDisk;
}

// Empty when the movie's sound ends within 25 ms of its picture, else where each ends.
QString endsApart(const QString& path) {
  QString error;
  const QList<double> ends = MediaTools::streamEnds(path, &error);
  if (ends.size() != 2) return QStringLiteral("the ends cannot be read: %1").arg(error);
  if (std::abs(ends[1] - ends[0]) <= 0.025) return {};
  return QStringLiteral("sound ends at %1 s, picture at %2 s").arg(ends[1]).arg(ends[0]);
}

}  // namespace

class MovieWriterFailureTest : public QObject {
  Q_OBJECT

 private slots:
  // The disk fills while recording: the writer fails at once with the reason, and what was
  // written before decodes cleanly, never a file with a torn last fragment.
  void fullDiskKeepsWhatWasWritten() {
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 6 * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    NoisyRecording recording;
    QVERIFY(recording.open(disk.folder()));
    QVERIFY(!recording.append(60));  // the disk runs out long before a minute of this
    QTRY_COMPARE_WITH_TIMEOUT(recording.failureCalls.load(), 1, 2000);
    QCOMPARE(recording.failure->kind, MovieWriterFailure::Kind::diskFull);
    QCOMPARE(recording.failure->reason(), QStringLiteral("the disk is full"));
    QCOMPARE(recording.writer->failure()->kind, MovieWriterFailure::Kind::diskFull);
    recording.finish();
    QCOMPARE(recording.failureCalls.load(), 1);
    QCOMPARE(recording.writer->status(), MovieWriter::Status::failed);
    QVERIFY(recording.writer->keptPartialMovie());

    const MediaTools::FrameCount count = MediaTools::countFrames(recording.writer->path());
    QVERIFY2(count.ok, qPrintable(count.errors));
    QVERIFY2(count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY2(count.frames.value(0) >= 20, qPrintable(QString::number(count.frames.value(0))));
    QVERIFY(count.frames.value(0) < recording.framesTaken);
    // Nothing but the movie (no staging file) is left behind.
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  // With room for the rewrite again by the finish, the kept part becomes a plain movie, its
  // picture and its sound ending together however far behind the pictures the sound was written
  // (a microphone's comes late and in bursts).
  void keptPartBecomesAPlainMovieWhenThereIsRoom_data() {
    QTest::addColumn<int>("soundBurst");  // frames' worth of sound handed over at once, after them
    // The pictures kept: the two seconds before the disk filled, less those the sound had not
    // reached when it filled.
    QTest::addColumn<int>("atLeast");
    QTest::newRow("sound with each picture") << 1 << 30;
    QTest::newRow("sound a third of a second behind") << 10 << 20;
    QTest::newRow("sound a second behind") << 30 << 1;
  }
  void keptPartBecomesAPlainMovieWhenThereIsRoom() {
    QFETCH(int, soundBurst);
    QFETCH(int, atLeast);
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 64 * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    NoisyRecording recording;
    QVERIFY(recording.open(disk.folder()));
    QVERIFY(recording.append(2, true, soundBurst));
    const int onDisk = picturesOnDisk(recording.writer->path(), 30);
    QVERIFY2(onDisk >= 30, qPrintable(QString::number(onDisk)));
    QVERIFY(disk.fill(2 * 1024 * 1024));
    QVERIFY(!recording.append(60, true, soundBurst));
    disk.release();
    recording.finish();
    QVERIFY(recording.writer->keptPartialMovie());
    QVERIFY(!MediaTools::hasTopLevelBox(recording.writer->path(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(recording.writer->path());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY2(count.frames.value(0) >= atLeast, qPrintable(QString::number(count.frames.value(0))));
    const QString apart = endsApart(recording.writer->path());
    QVERIFY2(apart.isEmpty(), qPrintable(apart));
  }

  // No room for the rewrite by the finish: the kept part stays fragmented, and it is still the
  // part cut to its pictures, its sound ending with them rather than running on past them.
  void keptPartLeftFragmentedEndsItsSoundWithItsPictures_data() {
    QTest::addColumn<int>("soundBurst");
    QTest::newRow("sound with each picture") << 1;
    QTest::newRow("sound a third of a second behind") << 10;
  }
  void keptPartLeftFragmentedEndsItsSoundWithItsPictures() {
    QFETCH(int, soundBurst);
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 64 * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    NoisyRecording recording;
    QVERIFY(recording.open(disk.folder()));
    QVERIFY(recording.append(2, true, soundBurst));
    const int onDisk = picturesOnDisk(recording.writer->path(), 30);
    QVERIFY2(onDisk >= 30, qPrintable(QString::number(onDisk)));
    QVERIFY(disk.fill());
    QVERIFY(!recording.append(60, true, soundBurst));
    recording.finish();
    QVERIFY(recording.writer->keptPartialMovie());
    QVERIFY(MediaTools::hasTopLevelBox(recording.writer->path(), "moof"));
    const QString apart = endsApart(recording.writer->path());
    QVERIFY2(apart.isEmpty(), qPrintable(apart));
  }

  // The microphone went away a second in, the pictures going on, and then the disk filled: the
  // kept part keeps the pictures filmed after the sound's end, its sound ending where the
  // microphone went, rather than cutting them back to it as to sound still on its way.
  void aFullDiskAfterTheSoundSourceWentAwayKeepsThePictures() {
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 64 * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    NoisyRecording recording;
    QVERIFY(recording.open(disk.folder()));
    QVERIFY(recording.append(1.0));
    recording.writer->noteSoundSourceEnded(MediaTime(600, 600));
    // Pictures until those on disk run well past the sound's end, whatever the machine's pace.
    while (FragmentedMovieSalvage::scanFile(recording.writer->path(), 1.0).keptSeconds < 1.5) {
      QVERIFY2(recording.framesTaken < 300, qPrintable(QString::number(recording.framesTaken)));
      QVERIFY(recording.append(0.1, false));
      QTest::qWait(50);
    }
    QVERIFY(disk.fill(1024 * 1024));
    QVERIFY(!recording.append(60, false));
    disk.release();
    recording.finish();
    QVERIFY(recording.writer->keptPartialMovie());
    const MediaTools::FrameCount count = MediaTools::countFrames(recording.writer->path());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QString error;
    const QList<double> ends = MediaTools::streamEnds(recording.writer->path(), &error);
    QVERIFY2(ends.size() == 2, qPrintable(error));
    QVERIFY2(ends[0] >= 1.45 && ends[1] >= 0.9 && ends[1] <= 1.05,
             qPrintable(QStringLiteral("picture ends at %1 s, sound at %2 s").arg(ends[0]).arg(ends[1])));
  }

  // The folder is removed while recording: the handler hears of it within a second, naming the
  // folder; the writer goes on into the file it still holds, and its finish reads all of it back
  // into the rescue folder, as a plain movie with every frame. Without a rescue folder nothing
  // can be kept, and the finish says so rather than claim a movie.
  // The file alone removed (its folder still there) is told as that.
  void aRemovedFolderIsNoticedAndItsMovieKeptElsewhere_data() {
    QTest::addColumn<bool>("rescue");
    QTest::addColumn<bool>("fileOnly");
    QTest::newRow("rescue folder") << true << false;
    QTest::newRow("none") << false << false;
    QTest::newRow("the file alone, rescue folder") << true << true;
  }
  void aRemovedFolderIsNoticedAndItsMovieKeptElsewhere() {
    QFETCH(bool, rescue);
    QFETCH(bool, fileOnly);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Recordings"));
    const QString fallback = dir.filePath(QStringLiteral("Videos"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(fallback));
    MovieWriter::setRescueFolderProvider(rescue ? std::function<QString()>([fallback] { return fallback; }) : nullptr);
    NoisyRecording recording;
    QVERIFY(recording.open(folder));
    QVERIFY(recording.append(1));
    QVERIFY(fileOnly ? QFile::remove(recording.writer->path()) : QDir(folder).removeRecursively());
    QElapsedTimer sinceRemoved;
    sinceRemoved.start();
    QTRY_COMPARE_WITH_TIMEOUT(recording.failureCalls.load(), 1, 5000);
    qInfo("told %lld ms after the removal", sinceRemoved.elapsed());
    QCOMPARE(recording.failure->kind, MovieWriterFailure::Kind::folderRemoved);
    QCOMPARE(recording.failure->reason(), fileOnly ? QStringLiteral("its file was removed from the folder %1").arg(folder)
                                                   : QStringLiteral("the folder %1 was moved or removed").arg(folder));
    QVERIFY(recording.append(1));  // still taken: the stop decides where the recording ends
    recording.finish();
    MovieWriter::setRescueFolderProvider(nullptr);
    QCOMPARE(recording.failureCalls.load(), 1);
    QCOMPARE(recording.writer->status(), MovieWriter::Status::failed);
    QCOMPARE(QFileInfo::exists(folder), fileOnly);
    if (!rescue) {
      QVERIFY(!recording.writer->keptPartialMovie());
      QVERIFY(QDir(fallback).isEmpty());
      return;
    }
    QVERIFY(recording.writer->keptPartialMovie());
    QCOMPARE(QFileInfo(recording.writer->path()).absolutePath(), QFileInfo(fallback).absoluteFilePath());
    QCOMPARE(QFileInfo(recording.writer->path()).fileName(), QStringLiteral("movie.mp4"));
    QVERIFY(!MediaTools::hasTopLevelBox(recording.writer->path(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(recording.writer->path());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QCOMPARE(count.frames.value(0), qint64(recording.framesTaken));
    QCOMPARE(QDir(fallback).entryList(QDir::Files | QDir::Hidden).size(), 1);
  }

  // Full before the first fragment: nothing worth keeping, so no file at all.
  void fullDiskBeforeAnyFragmentLeavesNoFile() {
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 16 * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    NoisyRecording recording;
    QVERIFY(recording.open(disk.folder()));
    QVERIFY(disk.fill());
    QVERIFY(!recording.append(30));
    recording.finish();
    QVERIFY(!recording.writer->keptPartialMovie());
    QVERIFY(!QFile::exists(recording.writer->path()));
  }

  // The memory for converted pictures is taken by the writers already running: the new one does
  // not start, says what holds the memory, and leaves no file behind.
  void aStartTheBudgetRefusesLeavesNoFile() {
    QTemporaryDir dir;
    ConvertedPictureBudget& budget = ConvertedPictureBudget::shared();
    const auto small = budget.join(1, 1);
    QVERIFY(small);
    const size_t total = budget.totalBytes();
    QVERIFY(total > 4 * 1024 * 1024);
    const auto large = budget.join(total - 2 * 1024 * 1024, 1);  // leaves less than a 1080p picture
    QVERIFY(large);
    QString error;
    std::unique_ptr<MovieWriter> writer =
        MovieWriter::create(dir.filePath(QStringLiteral("refused.mov")), MovieFileType::quickTimeMovie, &error);
    QVERIFY2(writer, qPrintable(error));
    const QString path = writer->path();
    MovieVideoSettings video;
    video.width = 1920;
    video.height = 1080;
    writer->addInput(MovieWriterInput::video(video));
    QVERIFY(!writer->startWriting());
    QCOMPARE(writer->status(), MovieWriter::Status::failed);
    QCOMPARE(writer->errorText(),
             QStringLiteral("cannot start the movie: the memory for its pictures is taken by 2 other video streams being written"));
    QVERIFY(!QFile::exists(path));
    // The name is free again: what takes it next is not the refused writer's to remove.
    QFile next(path);
    QVERIFY(next.open(QIODevice::WriteOnly));
    next.write("another recording");
    next.close();
    writer->cancelWriting();
    writer.reset();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("refused.mov")});
    QCOMPARE(QFileInfo(path).size(), qint64(17));
    QCOMPARE(budget.writers(), 2);
  }

  // The scan keeps whole fragments and stops at the first box that runs past the end.
  void salvageScanStopsAtTheTornFragment() {
    QTemporaryDir dir;
    const auto box = [](const char* type, int payload) {
      QByteArray b(8 + payload, '\x01');
      const quint32 size = quint32(8 + payload);
      b[0] = char(size >> 24);
      b[1] = char(size >> 16);
      b[2] = char(size >> 8);
      b[3] = char(size);
      b.replace(4, 4, type);
      return b;
    };
    const QByteArray whole = box("ftyp", 16) + box("moov", 40) + box("moof", 20) + box("mdat", 100) + box("moof", 20);
    const QByteArray torn = box("mdat", 100).left(50);
    QFile file(dir.filePath(QStringLiteral("m.mp4")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(whole + torn);
    file.close();
    const FragmentedMovieSalvage::Layout layout = FragmentedMovieSalvage::scanFile(file.fileName());
    QVERIFY(layout.readable && layout.fragmented && layout.hasMovieHeader);
    QCOMPARE(layout.completeFragments, 1);
    QCOMPARE(layout.keepLength, qint64(24 + 48 + 28 + 108));
    QCOMPARE(layout.fileSize, qint64(whole.size() + torn.size()));
  }
};

QUILLORA_TEST_MAIN(MovieWriterFailureTest)
#include "test_movie_writer_failure.moc"
