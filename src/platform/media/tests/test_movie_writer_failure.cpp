#include "platform/testing/test_registry.h"
#include "platform/media/crash_left_movie_recovery.h"
#include "platform/media/fragmented_movie_salvage.h"
#include "platform/media/movie_writer.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/tmpfs_mount.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// A writer of noisy 640×360 frames (x264 cannot squeeze them) and a tone, into `folder`.
struct NoisyRecording {
  std::unique_ptr<MovieWriter> writer;
  std::shared_ptr<MovieWriterInput> video;
  std::shared_ptr<MovieWriterInput> sound;
  std::mutex mutex;
  std::optional<MovieWriterFailure> failure;
  std::atomic<int> failureCalls{0};
  int framesTaken = 0;

  bool open(const QString& folder) {
    QString error;
    writer = MovieWriter::create(QDir(folder).filePath(QStringLiteral("movie.mp4")), MovieFileType::mpeg4, &error);
    if (!writer) return false;
    MovieVideoSettings settings;
    settings.width = 640;
    settings.height = 360;
    settings.expectedFrameRate = 30;
    settings.averageBitRate = 20000000;
    video = MovieWriterInput::video(settings);
    sound = MovieWriterInput::audio(MovieAudioSettings{});
    writer->addInput(video);
    writer->addInput(sound);
    writer->setFailureHandler([this](const MovieWriterFailure& f) {
      std::lock_guard lock(mutex);
      failure = f;
      ++failureCalls;
    });
    if (!writer->startWriting()) return false;
    writer->startSession(MediaTime::zero());
    return true;
  }

  // Frames and sound of `seconds`, as fast as the writer takes them; false once it refuses them.
  bool append(double seconds) {
    PixelBuffer frame = PixelBuffer::make(640, 360, PixelBuffer::Format::bgra);
    const int frames = int(seconds * 30);
    for (int i = 0; i < frames; ++i, ++framesTaken) {
      auto* bytes = reinterpret_cast<quint32*>(frame.data());
      for (int p = 0; p < 640 * 360; ++p) bytes[p] = QRandomGenerator::global()->generate();
      const MediaTime at(framesTaken * 20LL, 600);
      bool taken = false;
      for (int tries = 0; tries < 4000 && !taken; ++tries) {
        if (writer->status() == MovieWriter::Status::failed) return false;
        taken = video->isReadyForMoreMediaData() && video->appendPixelBuffer(frame, at);
        if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (!taken) return false;
      std::vector<float> samples(1600 * 2, 0.25f);
      sound->appendAudio(AudioSampleBuffer(std::move(samples), 2, 48000.0, at));
    }
    return true;
  }

  void finish() {
    video->markAsFinished();
    sound->markAsFinished();
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    writer->finishWriting([&] {
      std::lock_guard lock(m);
      done = true;
      cv.notify_all();
    });
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
  }
};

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

  // With room for the rewrite again by the finish, the kept part becomes a plain movie.
  void keptPartBecomesAPlainMovieWhenThereIsRoom() {
    QTemporaryDir dir;
    TmpfsMount disk(dir.filePath(QStringLiteral("disk")), 64 * 1024 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.error()));
    NoisyRecording recording;
    QVERIFY(recording.open(disk.folder()));
    QVERIFY(recording.append(2));
    QVERIFY(disk.fill(2 * 1024 * 1024));
    QVERIFY(!recording.append(60));
    disk.release();
    recording.finish();
    QVERIFY(recording.writer->keptPartialMovie());
    QVERIFY(!MediaTools::hasTopLevelBox(recording.writer->path(), "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(recording.writer->path());
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY(count.frames.value(0) >= 30);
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

  // What a killed run left: a fragmented movie with a torn last fragment, and the hidden staging
  // file of a rewrite that was cut off. The movie becomes a standard one; the staging file goes;
  // a movie written after the cut-off time (this run's own) is not touched.
  void crashLeftMoviesAreRewrittenAndStagingFilesSwept() {
    QTemporaryDir dir;
    NoisyRecording recording;
    QVERIFY(recording.open(dir.path()));
    QVERIFY(recording.append(2));
    QTRY_VERIFY_WITH_TIMEOUT(FragmentedMovieSalvage::scanFile(recording.writer->path()).completeFragments >= 2, 10000);
    const QString crashed = dir.filePath(QStringLiteral("crashed.mp4"));
    const QString ours = dir.filePath(QStringLiteral("ours.mp4"));
    QVERIFY(QFile::copy(recording.writer->path(), crashed));
    QVERIFY(QFile::copy(recording.writer->path(), ours));
    recording.finish();
    QFile torn(crashed);
    QVERIFY(torn.open(QIODevice::Append));
    torn.write(QByteArray("\0\0\x10\0moof", 8) + QByteArray(100, '\x07'));  // a fragment cut off mid-write
    torn.close();
    const QString staging = dir.filePath(QStringLiteral(".crashed.0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0.mp4"));
    QFile stagingFile(staging);
    QVERIFY(stagingFile.open(QIODevice::WriteOnly));
    stagingFile.write("half a rewrite");
    stagingFile.close();
    const QDateTime launch = QDateTime::currentDateTimeUtc();
    for (const QString& path : {crashed, staging}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(launch.addSecs(-60), QFileDevice::FileModificationTime));
    }
    QFile later(ours);
    QVERIFY(later.open(QIODevice::ReadWrite));
    QVERIFY(later.setFileTime(launch.addSecs(5), QFileDevice::FileModificationTime));
    later.close();

    const QList<CrashLeftMovieRecovery::Recovered> found = CrashLeftMovieRecovery::recover(dir.path(), launch);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().path, QFileInfo(crashed).absoluteFilePath());
    QVERIFY(found.first().rewritten);
    QVERIFY(!MediaTools::hasTopLevelBox(crashed, "moof"));
    const MediaTools::FrameCount count = MediaTools::countFrames(crashed);
    QVERIFY2(count.ok && count.errors.isEmpty(), qPrintable(count.errors));
    QVERIFY(!QFile::exists(staging));
    QVERIFY(MediaTools::hasTopLevelBox(ours, "moof"));
    // The rewritten movie is a finished one: a later launch has nothing to do with it.
    const QList<CrashLeftMovieRecovery::Recovered> again = CrashLeftMovieRecovery::recover(dir.path(), launch.addSecs(60));
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().path, QFileInfo(ours).absoluteFilePath());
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
