#pragma once

#include "archiver/engine/archive_history_manager.h"
#include "archiver/engine/archiver_coordinator.h"
#include "archiver/engine/seven_zip_locator.h"
#include "archiver/interface/archiver_create_workflow.h"
#include "archiver/interface/archiver_destination_store.h"
#include "archiver/interface/archiver_extract_workflow.h"
#include "archiver/interface/create_session.h"
#include "archiver/interface/extract_session.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/recording_alert_presenter.h"
#include "platform/testing/test_environment.h"
#include "platform/testing/test_scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QProcess>
#include <QUrl>
#include <memory>

Q_DECLARE_METATYPE(ArchiveFormat)
Q_DECLARE_METATYPE(ArchiveCompressionLevel)

// One create workflow as the archiver store builds it, on a private home folder: its own user
// defaults, destinations (Downloads made), history file, test clock, and a coordinator with or
// without 7-Zip. Reveals and completion sounds are recorded unless a test keeps the real ones.
struct ArchiverWorkflowFixture {
  explicit ArchiverWorkflowFixture(bool withSevenZip = true, bool recordFeedback = true) {
    QDir().mkpath(home.filePath(QStringLiteral("Downloads")));
    defaults = UserDefaults::makeScratch();
    destinations = std::make_unique<ArchiverDestinationStore>(*defaults);
    SevenZipLocatorPlaces places;
    places.homeFolder = home.path();
    places.loginShell = QStringLiteral("/bin/false");
    locator = std::make_unique<SevenZipLocator>(places);
    if (withSevenZip) locator->setCustomPath(QStringLiteral("/usr/bin/7zz"));
    ArchiverCoordinator::Collaborators engine;
    engine.locator = locator.get();
    coordinator = std::make_unique<ArchiverCoordinator>(engine);
    history = std::make_unique<ArchiveHistoryManager>(home.filePath(QStringLiteral("archiver-history.json")));
    session.loadStoredOptions(*defaults);
    ArchiverCreateWorkflow::Collaborators parts;
    parts.coordinator = coordinator.get();
    parts.destinationStore = destinations.get();
    parts.defaults = defaults.get();
    parts.scheduler = &clock;
    parts.history = history.get();
    if (recordFeedback) {
      parts.reveal = [this](const QList<QUrl>& urls) { reveals.append(urls); };
      parts.playCompletionSound = [this] { ++sounds; };
    }
    workflow = std::make_unique<ArchiverCreateWorkflow>(session, parts);

    // The extract side, as the store builds it, sharing the coordinator and destinations; the
    // Trash is the real one of the private home.
    ArchiverExtractWorkflow::Collaborators extractParts;
    extractParts.coordinator = coordinator.get();
    extractParts.destinationStore = destinations.get();
    extractParts.defaults = defaults.get();
    extractParts.scheduler = &clock;
    extractParts.history = history.get();
    if (recordFeedback) {
      extractParts.reveal = [this](const QList<QUrl>& urls) { reveals.append(urls); };
      extractParts.playCompletionSound = [this] { ++sounds; };
    }
    extractWorkflow = std::make_unique<ArchiverExtractWorkflow>(extractSession, extractParts);
    extractWorkflow->setErrorPresenter([this](const QString& message) { errors.append(message); });
  }

  QString downloads(const QString& name = {}) const {
    return name.isEmpty() ? home.filePath(QStringLiteral("Downloads")) : home.filePath(QStringLiteral("Downloads/") + name);
  }

  QString makeFile(const QString& relative, const QByteArray& bytes) const {
    const QString path = home.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
  }

  // Spins the event loop until `done` holds (at most `timeoutMs`); the test clock stays put.
  template <class Predicate>
  bool waitFor(Predicate done, int timeoutMs = 60000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
      if (deadline.hasExpired()) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }
  // Lets late reports and completions arrive.
  void settle(int ms = 200) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // Stages the items and goes through both steps to the running create.
  void composeAndStart(const QStringList& items, ArchiverNamingMode naming = ArchiverNamingMode::firstItem) {
    workflow->beginCompose(items, naming);
    workflow->advance();
    workflow->advance();
  }
  bool waitUntilExtractNotOperating(int timeoutMs = 60000) {
    return waitFor([this] { return !extractWorkflow->viewState().isOperating(); }, timeoutMs);
  }
  bool waitUntilInspected(int timeoutMs = 30000) {
    return waitFor([this] { return !extractSession.isInspecting(); }, timeoutMs);
  }
  // Runs a tool with an argument list and waits for it; true when it exited 0.
  static bool runTool(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  }
  bool waitUntilNotOperating(int timeoutMs = 60000) {
    return waitFor([this] { return !workflow->viewState().isOperating(); }, timeoutMs);
  }

  TestEnvironment::IsolatedHome home;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<ArchiverDestinationStore> destinations;
  std::unique_ptr<SevenZipLocator> locator;
  std::unique_ptr<ArchiverCoordinator> coordinator;
  std::unique_ptr<ArchiveHistoryManager> history;
  TestScheduler clock;
  RecordingAlertPresenter alerts;
  CreateSession session;
  std::unique_ptr<ArchiverCreateWorkflow> workflow;
  ExtractSession extractSession;
  std::unique_ptr<ArchiverExtractWorkflow> extractWorkflow;
  QStringList errors;  // what the extract side asked to show
  QList<QList<QUrl>> reveals;
  int sounds = 0;
};
