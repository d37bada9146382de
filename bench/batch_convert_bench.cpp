// The batch converter's pool against the same encoder command lines run one after another:
// the PNGs of a folder are entered in a temporary capture history, converted to AVIF and to WebP
// through the batch model, then each encoder is run on every file in turn. Prints the times, the
// cores and the speed-up. bench/batch-convert prepares the files and runs it.
//
//   quillora_bench_batch_convert <folder of PNGs> <work folder>

#include "archiver/interface/archiver_store.h"
#include "history/log_manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/process_runner.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "capture/screenshot/image_encoder_tools.h"
#include "tools/mediastudio/batch_mode_model.h"
#include "tools/mediastudio/media_studio_session.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace {

double runThroughModel(BatchModeModel& model, ImageFormat format, QApplication& app) {
  model.setOutputFormat(format);
  QElapsedTimer clock;
  clock.start();
  model.runBatch();
  QObject::connect(&model, &BatchModeModel::stateChanged, &app, [&] {
    if (!model.isWorking()) app.quit();
  });
  app.exec();
  QObject::disconnect(&model, &BatchModeModel::stateChanged, &app, nullptr);
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (model.completionBanner() && model.completionBanner()->message)
    std::printf("  %s\n", qPrintable(model.completionBanner()->title));
  return seconds;
}

double runOneAfterAnother(const QString& program, const QStringList& sources, const QString& outFolder,
                          const std::function<QStringList(const QString& in, const QString& out)>& arguments,
                          const QString& extension) {
  QDir().mkpath(outFolder);
  QElapsedTimer clock;
  clock.start();
  int index = 0;
  for (const QString& source : sources) {
    ProcessRequest request;
    request.program = program;
    request.arguments = arguments(source, QDir(outFolder).filePath(QStringLiteral("%1.%2").arg(index++).arg(extension)));
    const ProcessResult result = ProcessRunner::runAndWait(request);
    if (!result.succeeded()) std::fprintf(stderr, "%s failed on %s\n", qPrintable(program), qPrintable(source));
  }
  return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <folder of PNGs> <work folder>\n", argv[0]);
    return 2;
  }
  Log::setStderrEnabled(false);  // cwebp's statistics for every file
  const QDir sourceDir(QString::fromLocal8Bit(argv[1]));
  const QString work = QString::fromLocal8Bit(argv[2]);
  QStringList sources;
  for (const QString& name : sourceDir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
    sources << sourceDir.filePath(name);

  CaptureHistoryAccess access;
  access.isProbeSafePath = [](const QString&) { return true; };
  access.isProtectedPath = [](const QString&) { return false; };
  access.isOutputDirectoryScopeActive = [] { return false; };
  access.outputDirectory = [&] { return sourceDir.absolutePath(); };
  LogManager log(QDir(work).filePath(QStringLiteral("history/activity.json")), access, Scheduler::main());
  for (const QString& source : sources) log.addEvent(source, HistoryRecordType::screenshot);

  auto defaults = UserDefaults::makeScratch();
  ArchiverStore::Collaborators archiver;
  archiver.defaults = defaults.get();
  MediaStudioSession session(*defaults, std::make_unique<ArchiverStore>(archiver));
  BatchModeModel::Collaborators collaborators;
  collaborators.session = &session;
  collaborators.logManager = &log;
  collaborators.webStore = [] { return nullptr; };
  const QString saveLocation = QDir(work).filePath(QStringLiteral("save"));
  QDir().mkpath(saveLocation);
  collaborators.outputFolder = [&] { return saveLocation; };
  BatchModeModel model(collaborators);

  const int cores = QThread::idealThreadCount();
  std::printf("%lld screenshots, %d cores\n", static_cast<long long>(sources.size()), cores);
  const std::optional<QString> avifenc = locateAvifencExecutable();
  const std::optional<QString> cwebp = locateCwebpExecutable();
  if (!avifenc || !cwebp) {
    std::fprintf(stderr, "avifenc and cwebp are needed\n");
    return 1;
  }

  QList<CaptureHistoryItem> items;
  for (const LogManager::LogEvent& event : log.events()) items << CaptureHistoryItem(event);
  model.appendPickedItems(items);
  const double poolAvif = runThroughModel(model, ImageFormat::avif, app);
  model.appendPickedItems(items);
  const double poolWebp = runThroughModel(model, ImageFormat::webp, app);

  const QStringList quality =
      ImageEncoderTools::avifencQualityArguments(90, ImageEncoderTools::avifencMajorVersion(*avifenc));
  const double serialAvif = runOneAfterAnother(
      *avifenc, sources, QDir(work).filePath(QStringLiteral("serial-avif")),
      [&](const QString& in, const QString& out) {
        return quality + QStringList{QStringLiteral("-s"), QStringLiteral("6"), QStringLiteral("--jobs"),
                                     QStringLiteral("all"), in, out};
      },
      QStringLiteral("avif"));
  const double serialWebp = runOneAfterAnother(
      *cwebp, sources, QDir(work).filePath(QStringLiteral("serial-webp")),
      [](const QString& in, const QString& out) {
        return QStringList{in, QStringLiteral("-o"), out, QStringLiteral("-q"), QStringLiteral("80")};
      },
      QStringLiteral("webp"));

  std::printf("AVIF: batch pool %.2f s, one after another %.2f s, speed-up %.2f\n", poolAvif, serialAvif,
              serialAvif / poolAvif);
  std::printf("WebP: batch pool %.2f s, one after another %.2f s, speed-up %.2f\n", poolWebp, serialWebp,
              serialWebp / poolWebp);
  std::printf("goal: speed-up >= %.1f (0.8 x %d cores)\n", 0.8 * cores, cores);
  return 0;
}
