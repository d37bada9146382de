#include "recording/manager/recording_manager.h"

#include "platform/foundation/capture_file_checks.h"
#include "platform/foundation/log.h"
#include "settings/store/recording_output_directory_access.h"
#include "settings/store/app_settings.h"
#include "settings/store/recording_presets_store.h"
#include "settings/store/settings_keys_displays.h"
#include "recording/manager/web_recording_browser_host.h"
#include "recording/manager/web_recording_tab_recording_coordinator.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

const QString kWebRunKind = QStringLiteral("webRecording");

QString webTabText(const QUuid& tab) { return tab.toString(QUuid::WithoutBraces); }

}  // namespace

// Registries.

void RecordingManager::registerWebHost(QList<WebHostEntry>& list, WebRecordingBrowserHost& host, bool& added) {
  added = false;
  for (const WebHostEntry& entry : list)
    if (entry.object && entry.host == &host) return;
  list.append({QPointer<QObject>(host.hostObject()), &host});
  added = true;
}

QList<WebRecordingBrowserHost*> RecordingManager::liveWebHosts(const QList<WebHostEntry>& list) {
  QList<WebRecordingBrowserHost*> hosts;
  for (const WebHostEntry& entry : list)
    if (entry.object) hosts << entry.host;
  return hosts;
}

void RecordingManager::registerWebRecordingWindowController(WebRecordingBrowserHost& host) {
  bool added = false;
  registerWebHost(m_webRecordingWindowControllers, host, added);
  if (added) emit stateChanged();
}

void RecordingManager::registerStandaloneWebRecordingWindowController(WebRecordingBrowserHost& host) {
  bool added = false;
  registerWebHost(m_standaloneWebRecordingWindowControllers, host, added);
  if (added) emit stateChanged();
}

void RecordingManager::unregisterWebRecordingWindowController(WebRecordingBrowserHost& host) {
  const qsizetype removed =
      m_webRecordingWindowControllers.removeIf([&](const WebHostEntry& e) { return e.host == &host || !e.object; });
  m_webRecordingTabCoordinators.remove(host.windowID());
  if (removed > 0) emit stateChanged();
}

void RecordingManager::unregisterStandaloneWebRecordingWindowController(WebRecordingBrowserHost& host) {
  const qsizetype removed = m_standaloneWebRecordingWindowControllers.removeIf(
      [&](const WebHostEntry& e) { return e.host == &host || !e.object; });
  m_webRecordingTabCoordinators.remove(host.windowID());
  if (removed > 0) emit stateChanged();
}

QList<WebRecordingBrowserHost*> RecordingManager::webRecordingWindowControllers() const {
  return liveWebHosts(m_webRecordingWindowControllers);
}

QList<WebRecordingBrowserHost*> RecordingManager::standaloneWebRecordingWindowControllers() const {
  return liveWebHosts(m_standaloneWebRecordingWindowControllers);
}

WebRecordingBrowserHost* RecordingManager::frontmostWebRecordingHost() const {
  for (const QList<WebRecordingBrowserHost*>& hosts : {standaloneWebRecordingWindowControllers(), webRecordingWindowControllers()}) {
    for (WebRecordingBrowserHost* host : hosts)
      if (host->isWindowKey()) return host;
    for (auto it = hosts.crbegin(); it != hosts.crend(); ++it)
      if ((*it)->isWindowOpen()) return *it;
  }
  return nullptr;
}

std::shared_ptr<WebRecordingTabRecordingCoordinator> RecordingManager::webRecordingCoordinator(WebRecordingBrowserHost& host) {
  const QUuid id = host.windowID();
  auto found = m_webRecordingTabCoordinators.constFind(id);
  if (found != m_webRecordingTabCoordinators.constEnd()) {
    (*found)->setSessionProvider(&host.engine());
    return *found;
  }
  if (!m_env.makeWebRecordingTabCoordinator) return nullptr;
  std::shared_ptr<WebRecordingTabRecordingCoordinator> coordinator = m_env.makeWebRecordingTabCoordinator();
  if (!coordinator) return nullptr;
  coordinator->setSessionProvider(&host.engine());
  m_webRecordingTabCoordinators.insert(id, coordinator);
  return coordinator;
}

bool RecordingManager::anyWebRecordingTabEngine() const {
  for (const auto& coordinator : m_webRecordingTabCoordinators)
    if (!coordinator->recordingTabs().isEmpty()) return true;
  return false;
}

QString RecordingManager::webRecordingTabTitle(const QUuid& tab, WebRecordingBrowserHost& host) {
  const std::optional<WebRecordingNavigationState> state = host.engine().navigationState(tab);
  const QString title = state ? state->title : QString();
  if (title.isEmpty() || title == QLatin1String("New Tab")) {
    const QString hostName = state ? state->url.host() : QString();
    return hostName.isEmpty() ? QStringLiteral("Tab") : hostName;
  }
  return title;
}

// Start.

void RecordingManager::beginWebRecordingForTab(const QUuid& tab, bool includeAudio, WebRecordingBrowserHost* host,
                                               WebRecordingCompletion completion) {
  auto fail = [&completion](const QString& message) {
    if (completion) completion(message);
  };
  if (!host) return fail(QStringLiteral("Recording Browser window is unavailable."));
  if (m_startRefusal) return fail(*m_startRefusal);
  const QString title = webRecordingTabTitle(tab, *host);
  AppSettings& s = settings();
  std::optional<QString> refusal;
  if (s.recordingEngine() != QLatin1String("sc")) refusal = QStringLiteral("Web Recording requires the MobilityCore engine.");
  else if (s.recordingTarget() != QLatin1String("webRecording"))
    refusal = QStringLiteral("Select the Web Recording target before recording.");
  else if (!s.webRecordingNetworkEnabled()) refusal = QStringLiteral("Enable Web Recording network access in Settings.");
  else if (!host->engine().hasWebView(tab)) refusal = QStringLiteral("The recording tab is no longer available.");
  if (refusal) {
    qlog(QStringLiteral("⚠️ WebRecording: beginWebRecordingForTab — ") + *refusal);
    return fail(*refusal);
  }
  std::shared_ptr<WebRecordingTabRecordingCoordinator> coordinator = webRecordingCoordinator(*host);
  if (!coordinator) {
    const QString message = QStringLiteral("Web Recording is not available in this build.");
    qlog(QStringLiteral("⚠️ WebRecording: beginWebRecordingForTab — ") + message);
    return fail(message);
  }
  const QString quality = effectiveRecordingQuality(s);
  MobilityCoreOptions options;
  if (m_env.makeWebRecordingOptions) {
    options = m_env.makeWebRecordingOptions(quality);
  } else {
    options.outputDirectory = QUrl::fromLocalFile(RecordingOutputDirectoryAccess::resolvedOutputDirectoryURL());
  }
  if (m_env.beginMobilityCoreDiagnosticsSession)
    m_env.beginMobilityCoreDiagnosticsSession(QStringLiteral("Web Recording beginWebRecordingForTab tab=") + webTabText(tab));
  qlog(QStringLiteral("🌐 WebRecording: beginWebRecordingForTab tab=") + webTabText(tab) + QStringLiteral(" includeAudio=") +
       (includeAudio ? QStringLiteral("true") : QStringLiteral("false")));
  QPointer<QObject> hostObject(host->hostObject());
  std::weak_ptr<bool> alive = m_alive;
  coordinator->start(
      tab, includeAudio, title, host->viewModel().audioTabID(), options,
      [this, alive, hostObject, host, tab, completion](const std::optional<WebRecordingError>& error) {
        if (alive.expired()) return;
        WebRecordingViewModelState* model = hostObject ? &host->viewModel() : nullptr;
        if (!error) {
          if (model) model->setTabRecordingState(tab, TabRecordingState::recording);
          bool opened = false;
          {
            std::lock_guard<std::mutex> lock(m_captureRunLock);
            if (!m_captureRunIsOpen) {
              m_captureRunIsOpen = true;
              m_captureRunStopInProgress = false;
              opened = true;
            }
          }
          if (opened) {
            if (m_env.beginRun) m_env.beginRun(kWebRunKind, QStringLiteral("Web recording started"));
            logCaptureRunConfiguration(kWebRunKind);
          }
          refreshWebRecordingState();
          qlog(QStringLiteral("✅ WebRecording: Tab capture started tab=") + webTabText(tab));
          if (m_env.appendMobilityCoreDiagnosticsInfo)
            m_env.appendMobilityCoreDiagnosticsInfo(QStringLiteral("record.start"), QStringLiteral("Web Recording tab started"),
                                                    QStringLiteral("tab=") + webTabText(tab));
          return;
        }
        const QString message =
            isWebRecordingTabLimitError(*error)
                ? QStringLiteral("You can record up to %1 tabs at once in this window. Stop one recording to start another.")
                      .arg(kWebRecordingMaxTabsPerWindow)
                : error->description;
        qlog(QStringLiteral("❌ WebRecording: beginWebRecordingForTab failed — ") + message);
        if (m_env.appendDiagnosticsError)
          m_env.appendDiagnosticsError(false, QStringLiteral("record.start"), QStringLiteral("Failed to start Web Recording tab"),
                                       message);
        if (m_env.endDiagnosticsSession) m_env.endDiagnosticsSession(false, QStringLiteral("start failed"), false);
        if (model) {
          model->setTabRecordingState(tab, TabRecordingState::idle);
          if (!model->hasActiveRecording()) model->setAudioTabID(std::nullopt);
        }
        if (anyWebRecordingTabEngine()) {
          if (m_env.appendRunEvent)
            m_env.appendRunEvent(kWebRunKind, QStringLiteral("failed"),
                                 QStringLiteral("Web recording tab failed to start: ") + message);
        } else {
          recordStartFailure(QStringLiteral("Web recording failed to start: ") + message, kWebRunKind);
        }
        if (completion) completion(message);
      });
}

// Stop.

void RecordingManager::stopWebRecordingForTab(const QUuid& tab, WebRecordingBrowserHost* host,
                                              WebRecordingCompletion completion) {
  if (settings().recordingTarget() != QLatin1String("webRecording") || !host) return;
  std::shared_ptr<WebRecordingTabRecordingCoordinator> coordinator = webRecordingCoordinator(*host);
  if (!coordinator || !coordinator->recordingTabs().contains(tab)) return;
  qlog(QStringLiteral("🌐 WebRecording: stopWebRecordingForTab tab=") + webTabText(tab));
  host->viewModel().setTabRecordingState(tab, TabRecordingState::stopping);
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    m_captureRunStopInProgress = true;
  }
  if (m_env.appendRunEvent) m_env.appendRunEvent(kWebRunKind, QStringLiteral("stopping"), QStringLiteral("Stopping web recording tab"));
  QPointer<QObject> hostObject(host->hostObject());
  std::weak_ptr<bool> alive = m_alive;
  std::weak_ptr<WebRecordingTabRecordingCoordinator> source = coordinator;
  coordinator->stop(tab, [this, alive, hostObject, host, tab, completion, source](const std::optional<QUrl>& file) {
    if (alive.expired()) return;
    if (hostObject) host->viewModel().setTabRecordingState(tab, TabRecordingState::idle);
    finishWebRecordingTab(file, completion, source.lock().get());
  });
}

void RecordingManager::endWebRecordingRun(const QString& finalMessage) {
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    m_captureRunIsOpen = false;
    m_captureRunStopInProgress = false;
  }
  if (m_env.endRun) m_env.endRun(finalMessage);
  // The tab's file is settled: a start that waited for it goes ahead now, not at some later stop.
  startWaitingForStop();
}

void RecordingManager::finishWebRecordingTab(const std::optional<QUrl>& file, const WebRecordingCompletion& completion,
                                             const WebRecordingTabRecordingCoordinator* source) {
  if (!file) {
    if (anyWebRecordingTabEngine()) {
      {
        std::lock_guard<std::mutex> lock(m_captureRunLock);
        m_captureRunStopInProgress = false;
      }
      startWaitingForStop();
    } else {
      if (m_env.appendRunEvent) m_env.appendRunEvent(kWebRunKind, QStringLiteral("failed"), QStringLiteral("No output file"));
      endWebRecordingRun(QStringLiteral("No files"));
    }
    if (completion) completion(std::nullopt);
  } else {
    finalizeWebRecordingOutputs({*file}, completion, source);
  }
  refreshWebRecordingState();
}

void RecordingManager::stopAllWebRecordingTabs(WebRecordingBrowserHost& host, WebRecordingViewModelState* viewModel,
                                               WebRecordingCompletion completion) {
  if (settings().recordingTarget() != QLatin1String("webRecording")) return;
  std::shared_ptr<WebRecordingTabRecordingCoordinator> coordinator = webRecordingCoordinator(host);
  if (!coordinator) return;
  const QList<QUuid> tabs = coordinator->recordingTabs();
  if (tabs.isEmpty()) return;
  QStringList names;
  for (const QUuid& tab : tabs) names << webTabText(tab);
  qlog(QStringLiteral("🌐 WebRecording: stopAllWebRecordingTabs window=") + host.windowID().toString(QUuid::WithoutBraces) +
       QStringLiteral(" tabs=[") + names.join(QStringLiteral(", ")) + QStringLiteral("]"));
  {
    std::lock_guard<std::mutex> lock(m_captureRunLock);
    m_captureRunStopInProgress = true;
  }
  if (m_env.appendRunEvent) m_env.appendRunEvent(kWebRunKind, QStringLiteral("stopping"), QStringLiteral("Stopping web recording tabs"));
  WebRecordingViewModelState* model = viewModel ? viewModel : &host.viewModel();
  for (const QUuid& tab : tabs) model->setTabRecordingState(tab, TabRecordingState::stopping);
  QPointer<QObject> hostObject(host.hostObject());
  std::weak_ptr<bool> alive = m_alive;
  std::weak_ptr<WebRecordingTabRecordingCoordinator> source = coordinator;
  coordinator->stopAll([this, alive, hostObject, model, tabs, completion, source](const QList<QUrl>& files) {
    if (alive.expired()) return;
    if (hostObject) {
      for (const QUuid& tab : tabs) model->setTabRecordingState(tab, TabRecordingState::idle);
      if (!model->hasActiveRecording()) model->setAudioTabID(std::nullopt);
    }
    finalizeWebRecordingOutputs(files, completion, source.lock().get());
    refreshWebRecordingState();
  });
}

void RecordingManager::settleWebRecordingRun(const QString& finalMessage) {
  if (anyWebRecordingTabEngine()) {
    {
      std::lock_guard<std::mutex> lock(m_captureRunLock);
      m_captureRunStopInProgress = false;
    }
    startWaitingForStop();
  } else {
    endWebRecordingRun(finalMessage);
  }
}

void RecordingManager::finalizeCutShortWebRecording(const QList<QUrl>& usable,
                                                    const QHash<QUrl, WebRecordingCutShort>& cut,
                                                    const WebRecordingCompletion& completion) {
  for (const QUrl& file : usable) {
    if (cut.contains(file)) {
      if (m_env.addIncompleteRecordingToHistory) m_env.addIncompleteRecordingToHistory(file);
      else if (m_env.addRecordingToHistory) m_env.addRecordingToHistory(file);
    } else if (m_env.addRecordingToHistory) {
      m_env.addRecordingToHistory(file);
    }
  }
  if (m_env.revealSavedFiles) m_env.revealSavedFiles(usable);
  // The notice names the first file that ends early: one recording browser window stops its
  // tabs one after another, and a full disk cuts them all alike.
  WebRecordingCutShort what;
  for (const QUrl& file : usable) {
    if (!cut.contains(file)) continue;
    what = cut.value(file);
    break;
  }
  const int whole = int(std::lround(std::max(0.0, what.keptSeconds)));
  const QString kept = whole < 1 ? QStringLiteral("Less than a second was kept.")
                       : whole == 1 ? QStringLiteral("The first second was kept.")
                                    : QStringLiteral("The first %1 seconds were kept.").arg(whole);
  const QString body = QStringLiteral("Recording stopped: ") + what.cause + QStringLiteral(". ") + kept +
                       QLatin1Char(' ') + savedRecordingsText(usable) + QLatin1Char('.');
  qlog(QStringLiteral("⚠️ WebRecording: ") + body);
  if (m_env.appendDiagnosticsError)
    m_env.appendDiagnosticsError(false, QStringLiteral("finalize.interrupted"), body, describeRecordedFiles(usable));
  if (m_env.endDiagnosticsSession) m_env.endDiagnosticsSession(false, QStringLiteral("cut short"), false);
  if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("Recording Failed"), body);
  if (m_env.appendRunEvent) {
    m_env.appendRunEvent(kWebRunKind, QStringLiteral("verify"), describeRecordedFiles(usable));
    m_env.appendRunEvent(kWebRunKind, QStringLiteral("failed"), body);
  }
  settleWebRecordingRun(QStringLiteral("Recording stopped: ") + what.cause);
  if (completion) completion(body);
}

void RecordingManager::finalizeWebRecordingOutputs(const QList<QUrl>& files, const WebRecordingCompletion& completion,
                                                   const WebRecordingTabRecordingCoordinator* source) {
  QList<QUrl> usable;
  QHash<QUrl, WebRecordingCutShort> cut;
  for (const QUrl& file : files) {
    if (!recordingFileIsUsable(file)) continue;
    usable << file;
    if (const std::optional<WebRecordingCutShort> c = source ? source->cutShort(file) : std::nullopt) cut.insert(file, *c);
  }
  if (!cut.isEmpty()) return finalizeCutShortWebRecording(usable, cut, completion);
  const bool othersRecording = anyWebRecordingTabEngine();
  auto settleRun = [this](const QString& finalMessage) { settleWebRecordingRun(finalMessage); };
  if (!usable.isEmpty()) {
    for (const QUrl& file : usable)
      if (m_env.addRecordingToHistory) m_env.addRecordingToHistory(file);
    if (m_env.revealSavedFiles) m_env.revealSavedFiles(usable);
    const QString body = savedRecordingsText(usable);
    if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("Recording Saved"), body);
    QStringList names;
    for (const QUrl& file : usable) names << QLatin1Char('"') + QFileInfo(file.toLocalFile()).fileName() + QLatin1Char('"');
    qlog(QStringLiteral("✅ WebRecording: saved [") + names.join(QStringLiteral(", ")) + QStringLiteral("]"));
    if (m_env.endDiagnosticsSession) m_env.endDiagnosticsSession(false, QStringLiteral("success"), false);
    const QString summary = describeRecordedFiles(usable);
    if (m_env.appendRunEvent) {
      m_env.appendRunEvent(kWebRunKind, QStringLiteral("verify"), summary);
      m_env.appendRunEvent(kWebRunKind, QStringLiteral("completed"), summary);
    }
    settleRun(QStringLiteral("Web recording saved"));
    return;
  }
  if (!files.isEmpty()) {
    const QString message = QStringLiteral("Recording was not saved (file missing).");
    qlog(QStringLiteral("❌ WebRecording: stop success callback but output missing on disk"));
    QStringList paths;
    for (const QUrl& file : files) paths << file.toLocalFile();
    if (m_env.appendDiagnosticsError)
      m_env.appendDiagnosticsError(false, QStringLiteral("save.verify"), QStringLiteral("Stop success but file missing"),
                                   paths.join(QLatin1Char('\n')));
    if (m_env.endDiagnosticsSession) m_env.endDiagnosticsSession(false, QStringLiteral("verify failed"), false);
    if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("Recording Not Saved"), message);
    const QString summary = describeRecordedFiles(files);
    if (m_env.appendRunEvent) {
      m_env.appendRunEvent(kWebRunKind, QStringLiteral("verify"), summary);
      m_env.appendRunEvent(kWebRunKind, QStringLiteral("failed"), QStringLiteral("Output missing on disk; ") + summary);
    }
    settleRun(QStringLiteral("Verify failed"));
    if (completion) completion(message);
    return;
  }
  if (othersRecording) {
    settleRun(QString());
    return;
  }
  const QString message = QStringLiteral("Recording was not saved (no output file).");
  if (m_env.endDiagnosticsSession) m_env.endDiagnosticsSession(false, QStringLiteral("no files"), false);
  if (m_env.showCaptureNotification) m_env.showCaptureNotification(QStringLiteral("Recording Not Saved"), message);
  if (m_env.appendRunEvent) m_env.appendRunEvent(kWebRunKind, QStringLiteral("failed"), QStringLiteral("No output file"));
  endWebRecordingRun(QStringLiteral("No files"));
  if (completion) completion(message);
}

// Pause and resume.

void RecordingManager::pauseWebRecordingForTab(const QUuid& tab, WebRecordingBrowserHost* host) {
  if (settings().recordingTarget() != QLatin1String("webRecording") || !host) return;
  std::shared_ptr<WebRecordingTabRecordingCoordinator> coordinator = webRecordingCoordinator(*host);
  if (!coordinator) return;
  QPointer<QObject> hostObject(host->hostObject());
  std::weak_ptr<bool> alive = m_alive;
  coordinator->pause(tab, [this, alive, hostObject, host, tab](bool done) {
    if (alive.expired() || !done) return;
    if (hostObject) host->viewModel().setTabRecordingState(tab, TabRecordingState::paused);
    refreshWebRecordingState();
    qlog(QStringLiteral("⏸️ WebRecording: pauseWebRecordingForTab tab=") + webTabText(tab));
  });
}

void RecordingManager::resumeWebRecordingForTab(const QUuid& tab, WebRecordingBrowserHost* host) {
  if (settings().recordingTarget() != QLatin1String("webRecording") || !host) return;
  std::shared_ptr<WebRecordingTabRecordingCoordinator> coordinator = webRecordingCoordinator(*host);
  if (!coordinator) return;
  QPointer<QObject> hostObject(host->hostObject());
  std::weak_ptr<bool> alive = m_alive;
  coordinator->resume(tab, [this, alive, hostObject, host, tab](bool done) {
    if (alive.expired() || !done) return;
    if (hostObject) host->viewModel().setTabRecordingState(tab, TabRecordingState::recording);
    refreshWebRecordingState();
    qlog(QStringLiteral("▶️ WebRecording: resumeWebRecordingForTab tab=") + webTabText(tab));
  });
}

bool RecordingManager::pauseOrResumeWebTabs(bool pause) {
  bool any = false;
  for (const QList<WebRecordingBrowserHost*>& hosts : {webRecordingWindowControllers(), standaloneWebRecordingWindowControllers()}) {
    for (WebRecordingBrowserHost* host : hosts) {
      const auto found = m_webRecordingTabCoordinators.constFind(host->windowID());
      if (found == m_webRecordingTabCoordinators.constEnd()) continue;
      const MobilityCoreState from = pause ? MobilityCoreState::recording : MobilityCoreState::paused;
      for (const QUuid& tab : (*found)->recordingTabs()) {
        if ((*found)->engineState(tab) != from) continue;
        any = true;
        if (pause) pauseWebRecordingForTab(tab, host);
        else resumeWebRecordingForTab(tab, host);
      }
    }
  }
  return any;
}

// Derived flags.

void RecordingManager::refreshWebRecordingState() {
  const bool anyActive = anyWebRecordingTabEngine();
  bool allPaused = anyActive;
  if (anyActive) {
    for (const auto& coordinator : m_webRecordingTabCoordinators)
      for (const QUuid& tab : coordinator->recordingTabs())
        if (coordinator->engineState(tab) != MobilityCoreState::paused) allPaused = false;
  }
  // The tab operations open and close the run before this, so the flag's edges find it settled.
  setRecording(anyActive);
  const bool oldPaused = m_isWebRecordingPaused;
  m_isWebRecordingPaused = allPaused;
  if (oldPaused != allPaused) emit stateChanged();
  m_center.post(QStringLiteral("WebRecordingStateChanged"));
}

void RecordingManager::stopWebRecordingFromShortcut(WebRecordingBrowserHost* host, WebRecordingCompletion completion) {
  if (settings().recordingTarget() != QLatin1String("webRecording") || !host) return;
  const std::optional<QUuid> active = host->viewModel().activeTabID();
  if (active && host->viewModel().isRecordingOrPaused(*active)) stopWebRecordingForTab(*active, host, completion);
}

void RecordingManager::openRecordingBrowserFromMenu() {
  qlog(QStringLiteral("🌐 WebRecording: Opening Recording Browser from menu"));
  if (!settings().webRecordingNetworkEnabled()) {
    qlog(QStringLiteral("🌐 WebRecording: Browser not offered (network toggle off)"));
    return;
  }
  if (m_env.openWebRecording) m_env.openWebRecording();
  else qlog(QStringLiteral("🌐 WebRecording: The recording browser is not available"));
}

// Quit protection.

bool RecordingManager::hasWebRecordingTabInProgress() const {
  for (const QList<WebRecordingBrowserHost*>& hosts : {webRecordingWindowControllers(), standaloneWebRecordingWindowControllers()})
    for (WebRecordingBrowserHost* host : hosts)
      if (host->viewModel().hasActiveRecording()) return true;
  return false;
}

bool RecordingManager::hasWebRecordingFinalizingWork() const {
  for (const auto& coordinator : m_webRecordingTabCoordinators)
    if (coordinator->hasFinalizingWork()) return true;
  return false;
}

WebRecordingBrowserHost* RecordingManager::openBrowserWindowController() const {
  for (const QList<WebRecordingBrowserHost*>& hosts : {webRecordingWindowControllers(), standaloneWebRecordingWindowControllers()})
    for (WebRecordingBrowserHost* host : hosts)
      if (host->isWindowOpen()) return host;
  return nullptr;
}

bool RecordingManager::isAnyBrowserWindowOpen() const {
  return openBrowserWindowController() || (m_env.isWebCaptureBrowserWindowOpen && m_env.isWebCaptureBrowserWindowOpen());
}
