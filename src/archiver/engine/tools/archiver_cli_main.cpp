// archiver-cli: drives the archiver coordinator from a terminal, as the archiver window does, and
// prints each progress report as it arrives. For tests, benchmarks and trying out archives.
//
//   archiver-cli create --format zip|7z|tar --items PATH... --dest ARCHIVE [--level none|low|medium|high]
//                [--encryption aes256|zipCrypto] [--volume SIZE] [--test] [--trash] [--symlinks-as-links]
//   archiver-cli extract ARCHIVE --dest FOLDER [--members NAME...] [--replace]
//   archiver-cli inspect ARCHIVE
//   archiver-cli combine PART... --dest FILE
//   archiver-cli sets FILE...
// Common options: --password-stdin (the first line of standard input; never an argument, which
// anyone could read in the process list), --no-7zip (act as if 7-Zip were not installed),
// --7zip PATH (that 7-Zip executable and no other), --cancel-after MS, --record-history. Ctrl+C
// cancels the running operation.
#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/archiver_split_file_support.h"
#include "archiver/engine/seven_zip_locator.h"
#include "platform/foundation/log.h"
#include "platform/foundation/termination_signals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

struct CliOptions {
  QString command;
  QStringList positional;
  QStringList items;
  QStringList members;
  QString destination;
  QString format = QStringLiteral("zip");
  QString level = QStringLiteral("medium");
  QString encryption = QStringLiteral("aes256");
  QString volume;
  bool test = false;
  bool trash = false;
  bool symlinksAsLinks = false;
  bool replace = false;
  bool passwordFromStdin = false;
  bool withoutSevenZip = false;
  QString sevenZip;
  bool recordHistory = false;
  int cancelAfterMs = -1;
};

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

int usage(const QString& problem) {
  QTextStream(stderr) << "archiver-cli: " << problem << "\n"
                      << "usage: archiver-cli create|extract|inspect|combine|sets ... (see the source's header)\n";
  return 2;
}

std::optional<CliOptions> parseOptions(const QStringList& arguments, QString* problem) {
  CliOptions options;
  if (arguments.size() < 2) {
    *problem = QStringLiteral("no command");
    return std::nullopt;
  }
  options.command = arguments[1];
  QStringList* list = &options.positional;
  for (int i = 2; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    auto value = [&]() -> QString {
      if (i + 1 >= arguments.size()) {
        *problem = argument + QStringLiteral(" needs a value");
        return {};
      }
      return arguments[++i];
    };
    if (argument == QLatin1String("--items")) list = &options.items;
    else if (argument == QLatin1String("--members")) list = &options.members;
    else if (argument == QLatin1String("--dest")) options.destination = value();
    else if (argument == QLatin1String("--format")) options.format = value();
    else if (argument == QLatin1String("--level")) options.level = value();
    else if (argument == QLatin1String("--encryption")) options.encryption = value();
    else if (argument == QLatin1String("--volume")) options.volume = value();
    else if (argument == QLatin1String("--cancel-after")) options.cancelAfterMs = value().toInt();
    else if (argument == QLatin1String("--test")) options.test = true;
    else if (argument == QLatin1String("--trash")) options.trash = true;
    else if (argument == QLatin1String("--symlinks-as-links")) options.symlinksAsLinks = true;
    else if (argument == QLatin1String("--replace")) options.replace = true;
    else if (argument == QLatin1String("--password-stdin")) options.passwordFromStdin = true;
    else if (argument == QLatin1String("--no-7zip")) options.withoutSevenZip = true;
    else if (argument == QLatin1String("--7zip")) options.sevenZip = value();
    else if (argument == QLatin1String("--record-history")) options.recordHistory = true;
    else if (argument.startsWith(QLatin1String("--"))) *problem = QStringLiteral("unknown option ") + argument;
    else if (list == &options.members) list->append(argument);  // names inside the archive, as listed
    else list->append(QFileInfo(argument).absoluteFilePath());
    if (!problem->isEmpty()) return std::nullopt;
  }
  return options;
}

std::optional<QString> readPassword(bool fromStdin) {
  if (!fromStdin) return std::nullopt;
  std::string line;
  std::getline(std::cin, line);
  return QString::fromStdString(line);
}

void printProgress(const ArchiverProgress& report) {
  out() << QString::number(report.fraction, 'f', 3) << ' ' << report.statusMessage << '\n';
  out().flush();
}

template <class T>
void finishWith(const ArchiverOutcome<T>& outcome, const std::function<void(const T&)>& onSuccess) {
  if (outcome.ok()) {
    onSuccess(outcome.value());
    QCoreApplication::exit(0);
  } else {
    out() << "error: " << outcome.errorDescription() << '\n';
    out().flush();
    QCoreApplication::exit(1);
  }
}

std::optional<ArchiveFormat> formatNamed(const QString& name) {
  if (name == QLatin1String("zip")) return ArchiveFormat::zip;
  if (name == QLatin1String("7z")) return ArchiveFormat::sevenZip;
  if (name == QLatin1String("tar")) return ArchiveFormat::tar;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Log::setStderrEnabled(qEnvironmentVariableIsSet("ARCHIVER_CLI_LOG"));
  QString problem;
  const std::optional<CliOptions> parsed = parseOptions(app.arguments(), &problem);
  if (!parsed) return usage(problem);
  const CliOptions& options = *parsed;

  if (options.command == QLatin1String("sets")) {
    const auto set = ArchiverSplitFileSupport::splitFileSets(options.positional);
    if (!set) {
      out() << "none\n";
      return 1;
    }
    out() << set->outputBaseName << '\n';
    for (const QString& part : set->partURLs) out() << part << '\n';
    return 0;
  }

  SevenZipLocatorPlaces places = SevenZipLocator::standardPlaces();
  if (options.withoutSevenZip || !options.sevenZip.isEmpty())
    places = SevenZipLocatorPlaces{{}, {}, QStringLiteral("/nonexistent"), QStringLiteral("/bin/false")};
  SevenZipLocator locator(places);
  if (!options.withoutSevenZip && !options.sevenZip.isEmpty()) {
    if (!QFileInfo(options.sevenZip).isExecutable()) return usage(options.sevenZip + QStringLiteral(" is not an executable"));
    locator.setCustomPath(QFileInfo(options.sevenZip).absoluteFilePath());
  }
  ArchiverCoordinator::Collaborators collaborators;
  collaborators.locator = &locator;
  ArchiverCoordinator coordinator(collaborators);
  const std::optional<QString> password = readPassword(options.passwordFromStdin);

  TerminationSignals signalsWatch;
  QObject::connect(&signalsWatch, &TerminationSignals::terminationRequested, [&coordinator] { coordinator.cancel(); });
  if (options.cancelAfterMs >= 0) QTimer::singleShot(options.cancelAfterMs, [&coordinator] { coordinator.cancel(); });

  if (options.command == QLatin1String("create")) {
    ArchiverCreateJob job;
    const std::optional<ArchiveFormat> format = formatNamed(options.format);
    const std::optional<ArchiveCompressionLevel> level = fromRawValue<ArchiveCompressionLevel>(options.level);
    const std::optional<ZipEncryptionMethod> encryption = fromRawValue<ZipEncryptionMethod>(options.encryption);
    if (!format || !level || !encryption) return usage(QStringLiteral("unknown format, level or encryption"));
    if (options.destination.isEmpty()) return usage(QStringLiteral("create needs --dest"));
    job.itemURLs = options.items + options.positional;
    job.destinationURL = QFileInfo(options.destination).absoluteFilePath();
    job.format = *format;
    job.compressionLevel = *level;
    job.zipEncryptionMethod = *encryption;
    job.password = password;
    if (!options.volume.isEmpty()) job.volumeSpec = options.volume;
    job.testAfterCreate = options.test;
    job.deleteAfterArchive = options.trash;
    job.storeSymlinksAsLinks = options.symlinksAsLinks;
    coordinator.createArchive(job, printProgress, [&options, job](const ArchiverOutcome<QString>& outcome) {
      finishWith<QString>(outcome, [&options, &job](const QString& location) {
        if (options.recordHistory)
          ArchiveHistoryManager::shared().record(ArchiveHistoryEntry::created(
              QFileInfo(location).isDir() ? location + QLatin1Char('/') + QFileInfo(job.destinationURL).fileName() : location,
              job.itemURLs));
        out() << "result: " << location << '\n';
      });
    });
  } else if (options.command == QLatin1String("extract")) {
    if (options.positional.size() != 1 || options.destination.isEmpty())
      return usage(QStringLiteral("extract needs one archive and --dest"));
    ArchiverExtractJob job;
    job.archiveURL = options.positional.first();
    job.destinationDirectory = QFileInfo(options.destination).absoluteFilePath();
    job.password = password;
    if (!options.members.isEmpty()) job.memberPaths = options.members;
    job.replaceExistingFiles = options.replace;
    coordinator.extractArchive(job, printProgress, [&options, job](const ArchiverOutcome<ArchiverCoordinator::Done>& outcome) {
      finishWith<ArchiverCoordinator::Done>(outcome, [&options, &job](const ArchiverCoordinator::Done& done) {
        if (!done.warningMessage.isEmpty()) out() << "warning: " << done.warningMessage << '\n';
        if (options.recordHistory)
          ArchiveHistoryManager::shared().record(ArchiveHistoryEntry::extracted(job.archiveURL, job.destinationDirectory));
        out() << "result: " << job.destinationDirectory << '\n';
      });
    });
  } else if (options.command == QLatin1String("inspect")) {
    if (options.positional.size() != 1) return usage(QStringLiteral("inspect needs one archive"));
    coordinator.inspectArchive(options.positional.first(), password, [](const ArchiverOutcome<ArchiverArchiveInfo>& outcome) {
      finishWith<ArchiverArchiveInfo>(outcome, [](const ArchiverArchiveInfo& info) {
        out() << "kind: " << ArchiverSupportedArchive::displayName(info.kind) << '\n'
              << "bytes: " << info.byteCount.value_or(0) << '\n'
              << "members: " << (info.memberCount ? QString::number(*info.memberCount) : QStringLiteral("unknown")) << '\n'
              << "needsPassword: " << (info.needsPassword ? "true" : "false") << '\n';
        if (info.warningMessage) out() << "warning: " << *info.warningMessage << '\n';
        for (const ArchiveMemberPreview& member : info.members)
          out() << "  " << member.path << (member.uncompressedSize ? QStringLiteral(" %1").arg(*member.uncompressedSize) : QString())
                << '\n';
      });
    });
  } else if (options.command == QLatin1String("combine")) {
    const auto set = ArchiverSplitFileSupport::splitFileSets(options.positional);
    if (!set) {
      out() << "error: " << ArchiverSplitFileSupport::kSelectSplitSetMessage << '\n';
      return 1;
    }
    if (options.destination.isEmpty()) return usage(QStringLiteral("combine needs --dest"));
    coordinator.combineSplitFiles(*set, QFileInfo(options.destination).absoluteFilePath(), printProgress,
                                  [](const ArchiverOutcome<QString>& outcome) {
                                    finishWith<QString>(outcome, [](const QString& joined) { out() << "result: " << joined << '\n'; });
                                  });
  } else {
    return usage(QStringLiteral("unknown command ") + options.command);
  }
  return app.exec();
}
