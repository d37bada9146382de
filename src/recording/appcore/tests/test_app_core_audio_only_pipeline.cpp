#include "platform/testing/test_registry.h"
#include "platform/testing/media_tools.h"
#include "platform/testing/test_environment.h"
#include "recording/appcore/app_core_audio_only_pipeline.h"
#include "recording/appcore/app_core_audio_waveform_model.h"
#include "recording/appcore/app_core_file_name_segment.h"
#include "fixtures/appcore_audio_probe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <optional>

namespace {

// `frames` frames of a 440 Hz tone starting at `firstFrame`, stamped on the host clock.
AudioSampleBuffer pipelineTone(MediaTime anchor, int64_t firstFrame, int frames) {
  QThread::msleep(4);  // about the pace of a microphone, so the writer keeps up as it would
  std::vector<float> samples(size_t(frames) * 2);
  for (int k = 0; k < frames; ++k) {
    const float v = float(0.3 * std::sin(2 * M_PI * 440.0 * double(firstFrame + k) / 48000.0));
    samples[size_t(2 * k)] = v;
    samples[size_t(2 * k + 1)] = v;
  }
  return AudioSampleBuffer(std::move(samples), 2, 48000, anchor + MediaTime(firstFrame, 48000));
}

bool finishPipeline(AppCoreAudioOnlyPipeline& pipeline) {
  std::optional<bool> written;
  QMutex mutex;
  pipeline.finish([&](bool ok) {
    QMutexLocker lock(&mutex);
    written = ok;
  });
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    {
      QMutexLocker lock(&mutex);
      if (written) return *written;
    }
    if (timer.elapsed() > 60000) return false;
    QThread::msleep(10);
  }
}

// A pipeline writing into `home`, started; null when it could not be made.
std::shared_ptr<AppCoreAudioOnlyPipeline> startedPipeline(const TestEnvironment::IsolatedHome& home, MediaTime anchor) {
  MobilityCoreOptions options;
  options.outputDirectory = QUrl::fromLocalFile(home.path());
  auto made = AppCoreAudioOnlyPipeline::make(options, anchor, nullptr);
  if (!made) return nullptr;
  made.value()->start();
  return made.value();
}

// Empty when the file holds all of a tone of `frames` (from its first loud sample to its last,
// within 10 ms at the encoder's edges); else what it holds.
QString toneMissing(const QString& path, int64_t frames) {
  const std::vector<float> decoded = AppCoreAudioProbe::decodeStereo(path);
  std::optional<size_t> first;
  size_t last = 0;
  for (size_t k = 0; k < decoded.size() / 2; ++k) {
    if (std::fabs(decoded[2 * k]) <= 0.1f) continue;
    if (!first) first = k;
    last = k;
  }
  const int64_t kept = first ? int64_t(last + 1 - *first) : 0;
  if (kept >= frames - 480) return QString();
  return QStringLiteral("%1 of the %2 frames of tone handed over are in the file").arg(kept).arg(frames);
}

}  // namespace

class AppCoreAudioOnlyPipelineTest : public QObject {
  Q_OBJECT

 private slots:
  void theNameSegmentIsCleaned_data() {
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("segment");
    QTest::newRow("spaces around a word") << "  Interview  " << "Interview";
    QTest::newRow("only spaces and breaks") << " \n\t " << "AudioOnly";
    QTest::newRow("a parent path") << "../x" << ".._x";
    QTest::newRow("only dots") << ".." << "AudioOnly";
    QTest::newRow("an absolute path") << "/etc/passwd" << "_etc_passwd";
    QTest::newRow("control characters") << "a\tb\x01" "c" << "a_b_c";
    QTest::newRow("unicode kept") << "Interviu Ärger" << "Interviu Ärger";
  }
  void theNameSegmentIsCleaned() {
    QFETCH(QString, override);
    QFETCH(QString, segment);
    QCOMPARE(appCoreFileNameSegment(override, QStringLiteral("AudioOnly")), segment);
    QCOMPARE(appCoreFileNameSegment(std::nullopt, QStringLiteral("AudioOnly")), QStringLiteral("AudioOnly"));
  }

  void theFileNameCarriesTheDateWithoutColons() {
    MobilityCoreOptions options;
    const QDateTime at(QDate(2025, 3, 9), QTime(14, 7, 31), Qt::UTC);
    QCOMPARE(AppCoreAudioOnlyPipeline::fileName(options, at), QStringLiteral("Quillora_AppCore_AudioOnly_2025-03-09T14-07-31Z.m4a"));
    options.recordingOutputFileNameSegmentOverride = QStringLiteral("  Interview  ");
    QCOMPARE(AppCoreAudioOnlyPipeline::fileName(options, at), QStringLiteral("Quillora_AppCore_Interview_2025-03-09T14-07-31Z.m4a"));
  }

  // Two seconds of tone with a second of pause between them: buffers of the pause are neither
  // counted, measured nor written, and the file's timeline has no gap.
  void pausedBuffersLeaveTheFileAndTheWaveform() {
    TestEnvironment::IsolatedHome home;
    MobilityCoreOptions options;
    options.outputDirectory = QUrl::fromLocalFile(home.path());
    const MediaTime anchor(1000, 1);
    AppCoreAudioWaveformModel model;
    model.beginRecording(QStringLiteral("Microphone"));
    auto made = AppCoreAudioOnlyPipeline::make(options, anchor, &model);
    QVERIFY(made);
    auto pipeline = made.value();
    pipeline->start();
    const int64_t buffers = 47;  // ≈ 1 s of 1024-frame buffers
    for (int64_t i = 0; i < buffers; ++i) pipeline->appendMicrophoneSample(pipelineTone(anchor, i * 1024, 1024));
    pipeline->pauseTimeline().pause(anchor + MediaTime(buffers * 1024, 48000));
    for (int64_t i = buffers; i < 2 * buffers; ++i) pipeline->appendMicrophoneSample(pipelineTone(anchor, i * 1024, 1024));
    QCOMPARE(pipeline->buffersIn(), buffers);
    pipeline->pauseTimeline().resume(anchor + MediaTime(2 * buffers * 1024, 48000));
    for (int64_t i = 2 * buffers; i < 3 * buffers; ++i) pipeline->appendMicrophoneSample(pipelineTone(anchor, i * 1024, 1024));
    QCOMPARE(pipeline->buffersIn(), 2 * buffers);
    QVERIFY(finishPipeline(*pipeline));
    QTRY_VERIFY(std::fabs(model.elapsed() - double(2 * buffers * 1024) / 48000.0) < 1e-9);

    const QString path = pipeline->outputURL().toLocalFile();
    QVERIFY(QRegularExpression(QStringLiteral("^Quillora_AppCore_AudioOnly_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\dZ\\.m4a$"))
                .match(QFileInfo(path).fileName())
                .hasMatch());
    const QJsonObject probe = MediaTools::ffprobe(path);
    const QJsonObject stream = probe.value(QStringLiteral("streams")).toArray().at(0).toObject();
    QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    QCOMPARE(stream.value(QStringLiteral("channels")).toInt(), 2);
    QCOMPARE(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    const double duration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(std::fabs(duration - 2.0) < 0.1, qPrintable(QString::number(duration)));
    // No gap: the tone runs on through the place of the pause.
    const std::vector<float> decoded = AppCoreAudioProbe::decodeStereo(path);
    QVERIFY(!decoded.empty());
    const size_t frames = decoded.size() / 2;
    for (size_t k = 4800; k + 4800 < frames; k += 480) {
      float peak = 0;
      for (size_t j = k; j < k + 480; ++j) peak = std::max(peak, std::fabs(decoded[2 * j]));
      QVERIFY2(peak > 0.05f, qPrintable(QStringLiteral("silence at %1 s").arg(double(k) / 48000.0)));
    }
    QVERIFY(std::fabs(AppCoreAudioProbe::toneFrequency(decoded, 0, 48000) - 440.0) < 2.0);
  }

  // A microphone settling its latency hands over buffers whose times overlap, though its
  // samples follow on (sound said once). They are laid one after another, so the track runs
  // ahead of their times; the file still ends where the recording stopped (within the encoder's
  // last frame), not that much after it, and keeps all of the first sound.
  void theFileEndsAtTheStopAndKeepsItsFirstSoundThoughTheFirstBuffersOverlapped_data() {
    QTest::addColumn<int>("overlapFrames");  // of each of the first 10 buffers
    QTest::newRow("in step") << 0;
    QTest::newRow("4 ms overlaps") << 192;
  }
  void theFileEndsAtTheStopAndKeepsItsFirstSoundThoughTheFirstBuffersOverlapped() {
    QFETCH(int, overlapFrames);
    TestEnvironment::IsolatedHome home;
    const MediaTime anchor(1000, 1);
    const std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline = startedPipeline(home, anchor);
    QVERIFY(pipeline);
    const int64_t stopFrame = 72000;  // 1.5 s, inside a buffer
    const int toneBuffers = 10;       // the first sound, then silence
    int64_t at = 4800;                // the microphone opened 0.1 s after the anchor
    int64_t said = 0;                 // frames handed over, one after another
    bool stopped = false;
    for (int i = 0; at < stopFrame + 4800; ++i) {
      // The stop comes while the last 0.2 s of sound is still on its way.
      if (!stopped && at >= stopFrame - 9600) {
        pipeline->setEndHostTime(anchor + MediaTime(stopFrame, 48000));
        stopped = true;
      }
      std::vector<float> samples(2048, 0.0f);
      if (i < toneBuffers)
        for (int k = 0; k < 1024; ++k)
          samples[size_t(2 * k)] = samples[size_t(2 * k + 1)] =
              float(0.3 * std::sin(2 * M_PI * 440.0 * double(said + k) / 48000.0));
      QThread::msleep(4);
      pipeline->appendMicrophoneSample(AudioSampleBuffer(std::move(samples), 2, 48000, anchor + MediaTime(at, 48000)));
      said += 1024;
      at += i < toneBuffers ? 1024 - overlapFrames : 1024;
    }
    QCOMPARE(pipeline->recordedSeconds(), 1.5);
    QVERIFY(finishPipeline(*pipeline));
    const QString path = pipeline->outputURL().toLocalFile();
    const QJsonObject probe = MediaTools::ffprobe(path);
    const double duration = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    QVERIFY2(duration >= 1.5 - 0.001 && duration <= 1.5 + 1024.0 / 48000 + 0.001,
             qPrintable(QStringLiteral("the file lasts %1 s, the recording 1.5 s").arg(duration, 0, 'f', 4)));
    const QString missing = toneMissing(path, int64_t(toneBuffers) * 1024);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  // A lost source's time is handed over as silence as it passes; the stream that takes its place
  // stamps its first sound by its latency, before where that silence ended. The silence stands in
  // for nothing that was heard, the new sound was: none of it may go.
  void theNewStreamsFirstSoundOutlastsTheSilenceStandingInForALostSource() {
    TestEnvironment::IsolatedHome home;
    const MediaTime anchor(1000, 1);
    const std::shared_ptr<AppCoreAudioOnlyPipeline> pipeline = startedPipeline(home, anchor);
    QVERIFY(pipeline);
    const int64_t stopFrame = 48000;
    const int64_t bridgedUntil = 20 * 1024;
    const int64_t lead = 1440;  // 30 ms: the new stream's latency
    const int toneBuffers = 10;
    int64_t at = 0;
    for (; at < bridgedUntil; at += 1024) {
      QThread::msleep(4);
      pipeline->appendMicrophoneSample(AudioSampleBuffer(std::vector<float>(2048, 0.0f), 2, 48000, anchor + MediaTime(at, 48000)));
    }
    at = bridgedUntil - lead;
    bool stopped = false;
    for (int i = 0; at < stopFrame + 4800; ++i, at += 1024) {
      if (!stopped && at >= stopFrame - 9600) {
        pipeline->setEndHostTime(anchor + MediaTime(stopFrame, 48000));
        stopped = true;
      }
      AudioSampleBuffer buffer = pipelineTone(anchor, at, 1024);
      if (i >= toneBuffers) buffer = AudioSampleBuffer(std::vector<float>(2048, 0.0f), 2, 48000, buffer.presentationTime());
      pipeline->appendMicrophoneSample(buffer);
    }
    QVERIFY(finishPipeline(*pipeline));
    const QString missing = toneMissing(pipeline->outputURL().toLocalFile(), int64_t(toneBuffers) * 1024);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  void aTakenNameIsNeverReplaced() {
    TestEnvironment::IsolatedHome home;
    MobilityCoreOptions options;
    options.outputDirectory = QUrl::fromLocalFile(home.path());
    options.recordingOutputFileNameSegmentOverride = QStringLiteral("../x");
    // The names of this second and the next are taken by files that must survive.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList taken;
    for (int s = 0; s < 2; ++s) {
      const QString name = AppCoreAudioOnlyPipeline::fileName(options, now.addSecs(s));
      QVERIFY(name.startsWith(QStringLiteral("Quillora_AppCore_.._x_")));
      QFile file(QDir(home.path()).filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("keep me");
      taken << file.fileName();
    }
    auto made = AppCoreAudioOnlyPipeline::make(options, MediaTime(0, 1), nullptr);
    QVERIFY(made);
    made.value()->start();
    for (int i = 0; i < 10; ++i) made.value()->appendMicrophoneSample(pipelineTone(MediaTime(0, 1), i * 1024, 1024));
    QVERIFY(finishPipeline(*made.value()));
    const QString written = made.value()->outputURL().toLocalFile();
    QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(home.path()).absoluteFilePath());
    QVERIFY(!taken.contains(written));
    for (const QString& path : taken) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), QByteArray("keep me"));
    }
  }

  void aFolderThatCannotBeWrittenFailsTheCreation() {
    TestEnvironment::IsolatedHome home;
    const QString blocker = QDir(home.path()).filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    MobilityCoreOptions options;
    options.outputDirectory = QUrl::fromLocalFile(blocker);
    QVERIFY(!AppCoreAudioOnlyPipeline::make(options, MediaTime(0, 1), nullptr));
  }
};

QUILLORA_TEST_MAIN(AppCoreAudioOnlyPipelineTest)
#include "test_app_core_audio_only_pipeline.moc"
