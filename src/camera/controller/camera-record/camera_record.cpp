// Test tool: a camera recording as the recording manager runs it, through the camera controller
// over the CameraCore engine configured from the settings.
//
//   camera-record [--seconds S] [--pause-at S --pause-for S]
//
// Records for S seconds (default 3) after the movie has started, into the recording folder
// ($XDG_VIDEOS_DIR unless the settings name another), optionally pausing once. Prints every
// engine line as "log <line>", "started <path>", "recorded <seconds from start to stop>",
// "history <path>" for each capture-history record, and "file <path>" at the end; "error: …" and status 1 when the start or stop fails.
// A recording whose movie cannot be written any more is ended at once: it prints "failed <description>",
// then the history record of the part that was kept, and ends with status 1.
// Under the test session the cameras are the synthetic ones of $QUILLORA_SYNTHETIC_CAMERAS.
// The movie is marked as the application marks it while it is written ($XDG_DATA_HOME), for a
// recovery after the tool was killed.
#include "recording/camera_control/camera_core_controller.h"
#include "camera/controller/camera_core_engine_recorder.h"
#include "camera/engine/camera_core.h"
#include "platform/media/microphone_source_watcher.h"
#include "platform/media/unfinished_movie_journal.h"
#include "recording/appcore/mc_audio_pcm.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

namespace {

void printRecordLine(const QString& line) {
  std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({QStringLiteral("seconds"), QStringLiteral("Recording length."), QStringLiteral("S"), QStringLiteral("3")});
  parser.addOption({QStringLiteral("pause-at"), QStringLiteral("Pause after S seconds."), QStringLiteral("S")});
  parser.addOption({QStringLiteral("pause-for"), QStringLiteral("Pause length."), QStringLiteral("S"), QStringLiteral("1")});
  parser.process(app);
  const double seconds = parser.value(QStringLiteral("seconds")).toDouble();
  UnfinishedMovieJournal::setFolder(UnfinishedMovieJournal::defaultFolder());

  CameraCore::installAudioProcessor(&MCAudioPCM::processAppAudio);
  CameraCoreEngineRecorder::Environment environment = CameraCoreEngineRecorder::installedEnvironment();
  bool failed = false;
  environment.addToHistory = [&app, &failed](const QUrl& url) {
    printRecordLine(QStringLiteral("history ") + url.toLocalFile());
    if (failed) QTimer::singleShot(200, &app, [&app] { app.quit(); });
  };
  environment.microphones = [] { return &MicrophoneSourceWatcher::shared(); };
  auto recorder = std::make_shared<CameraCoreEngineRecorder>(nullptr, environment);
  CameraCoreController controller(recorder);
  auto forward = recorder->core().onLog;
  recorder->core().onLog = [forward](const QString& line) {
    printRecordLine(QStringLiteral("log ") + line);
    if (forward) forward(line);
  };

  // The tool films both chosen cameras, as the camera window and its Camera 2 window do.
  recorder->setCameraShown(CameraCoreCameraSlot::primary, true);
  recorder->setCameraShown(CameraCoreCameraSlot::secondary, true);
  recorder->applyConfigurationAndStartSession();
  if (const auto failure = recorder->lastStartFailure()) {
    printRecordLine(QStringLiteral("error: ") + failure->description());
    return 1;
  }
  int status = 0;
  QObject::connect(&controller, &CameraCoreController::recordingFailed, &app, [&](const QString& description) {
    printRecordLine(QStringLiteral("failed ") + description);
    failed = true;
    status = 1;
    // The part kept is listed once its file is checked; without one, nothing more comes.
    QTimer::singleShot(10000, &app, [&app] { app.quit(); });
  });
  QElapsedTimer sinceStartAsked;
  auto stop = [&] {
    if (failed) return;
    // Wall-clock time from asking for the start to asking for the stop, pauses included.
    printRecordLine(QStringLiteral("recorded %1").arg(sinceStartAsked.elapsed() / 1000.0));
    controller.stopRecording(15.0, [&](const CameraCoreRecordingResult& result) {
      if (result.succeeded()) {
        printRecordLine(QStringLiteral("file ") + result.file->toLocalFile());
      } else {
        printRecordLine(QStringLiteral("error: ") + result.errorDescription);
        status = 1;
      }
      // Late lines (a history record after the stop) still get out.
      QTimer::singleShot(200, &app, [&app] { app.quit(); });
    });
  };
  sinceStartAsked.start();
  controller.startRecording(QStringLiteral("CameraCore"), [&](const CameraCoreRecordingResult& result) {
    if (!result.succeeded()) {
      printRecordLine(QStringLiteral("error: ") + result.errorDescription);
      status = 1;
      app.quit();
      return;
    }
    printRecordLine(QStringLiteral("started ") + result.file->toLocalFile());
    if (parser.isSet(QStringLiteral("pause-at"))) {
      const double at = parser.value(QStringLiteral("pause-at")).toDouble();
      const double length = parser.value(QStringLiteral("pause-for")).toDouble();
      QTimer::singleShot(int(at * 1000), Qt::PreciseTimer, &app, [&controller] { controller.pauseRecording(); });
      QTimer::singleShot(int((at + length) * 1000), Qt::PreciseTimer, &app, [&controller] { controller.resumeRecording(); });
    }
    // Precise: a coarse timer may fire 5 % early and stop a 10 s recording half a second short.
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &app, stop);
  });
  // Never hangs: the engine's own watchdog answers a stop within 15 seconds.
  QTimer::singleShot(int(seconds * 1000) + 60000, &app, [&] {
    printRecordLine(QStringLiteral("error: timed out"));
    status = 1;
    app.quit();
  });
  app.exec();
  return status;
}
