#include "platform/testing/test_registry.h"
#include "platform/media/movie_writer.h"
#include "platform/testing/media_tools.h"
#include "recording/engine/primitives/writer_drain.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <memory>
#include <vector>

class WriterDrainTest : public QObject {
  Q_OBJECT

 private slots:
  // What a sink still holds at the stop goes into the movie however far the encoder is behind:
  // the writer's queue takes a few frames per pass, and the drain comes back until all are in.
  void everyHeldFrameReachesTheMovie() {
    QTemporaryDir dir;
    QString error;
    auto writer = MovieWriter::create(dir.filePath(QStringLiteral("movie.mp4")), MovieFileType::mpeg4, &error);
    QVERIFY2(writer, qPrintable(error));
    MovieVideoSettings settings;
    settings.width = 1920;
    settings.height = 1080;
    settings.expectedFrameRate = 60;
    auto video = MovieWriterInput::video(settings);
    writer->addInput(video);
    QVERIFY2(writer->startWriting(), qPrintable(writer->errorText()));
    writer->startSession(MediaTime::zero());

    // More than the writer's queue holds (a few seconds of pictures): a few memories, each
    // handed out as a new picture again and again, as a capture's pooled buffers are.
    constexpr int kFrames = 240;
    constexpr int kMemories = 8;
    constexpr int kStride = 1920 * 4;
    std::vector<std::shared_ptr<std::vector<uint8_t>>> memories;
    for (int m = 0; m < kMemories; ++m)
      memories.push_back(std::make_shared<std::vector<uint8_t>>(size_t(kStride) * 1080, uint8_t((m * 37) & 0xff)));
    std::deque<std::pair<PixelBuffer, MediaTime>> held;
    for (int i = 0; i < kFrames; ++i) {
      const auto& memory = memories[size_t(i % kMemories)];
      PixelBuffer picture = PixelBuffer::wrapBGRA(memory->data(), 1920, 1080, kStride, memory);
      QVERIFY(!picture.isNull());
      held.emplace_back(picture, MediaTime(i * 10LL, 600));
    }
    int passes = 0;
    const auto appendWhatFits = [&] {
      ++passes;
      while (!held.empty() && video->isReadyForMoreMediaData()) {
        if (!video->appendPixelBuffer(held.front().first, held.front().second)) break;
        held.pop_front();
      }
      return int(held.size());
    };
    QVERIFY2(appendWhatFits() > 0, "the writer's queue took every frame in one pass: nothing to wait for");
    QCOMPARE(drainIntoWriter(appendWhatFits, [&] { return writer->status() == MovieWriter::Status::failed; }, 60000),
             0);
    QVERIFY(passes > 2);
    video->markAsFinished();
    auto finished = std::make_shared<QSemaphore>();
    writer->finishWriting([finished] { finished->release(); });
    QVERIFY(finished->tryAcquire(1, 60000));
    QCOMPARE(writer->status(), MovieWriter::Status::completed);
    const MediaTools::FrameCount decoded = MediaTools::countFrames(writer->path());
    QVERIFY2(decoded.ok, qPrintable(decoded.errors));
    QCOMPARE(decoded.frames.value(0), qint64(kFrames));
  }

  // A writer that failed takes nothing again: the drain says what is left at once.
  void aFailedWriterIsNotWaitedFor() {
    int passes = 0;
    QCOMPARE(drainIntoWriter(
                 [&] {
                   ++passes;
                   return 3;
                 },
                 [] { return true; }, 60000),
             3);
    QCOMPARE(passes, 1);
  }
};

QUILLORA_TEST_MAIN(WriterDrainTest)
#include "test_writer_drain.moc"
