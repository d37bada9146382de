#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"

#include "notifications/notification_helper.h"
#include "platform/foundation/log.h"
#include "platform/foundation/scheduler.h"
#include "platform/foundation/user_defaults.h"
#include "settings/store/unpublished_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/capture/fullpage/scans/web_capture_scan_capture_service.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"
#include "web/capture/web_capture_engine.h"

namespace WebCaptureScanSeries {

// What the status line says of a failed step; nothing for a cancellation.
std::optional<QString> errorText(const WebCaptureFailure& failure) {
  if (failure.isCancelled()) return std::nullopt;
  return failure.error().description();
}

// How long a first scan waits for a capture of its tab that is still unwinding: 30 s in all.
constexpr int kBusyTabWaits = 120;
constexpr int kBusyTabPauseMs = 250;

bool tabStillBusy(const WebCaptureStep<WebCaptureFullPageCaptureProduct>& step) {
  return !step.ok() && !step.isCancelled() && step.error().kind() == WebCaptureError::Kind::captureAlreadyInProgress;
}

// Each text once; of the notes that a page grew (each scan measures its own growth) only the
// newest, the one of the scan whose image is kept.
QStringList withoutRepeats(const QStringList& texts) {
  const QString grew = QStringLiteral("The page grew while it was captured:");
  QString newestGrowth;
  for (const QString& text : texts)
    if (text.startsWith(grew)) newestGrowth = text;
  QStringList unique;
  for (const QString& text : texts) {
    if (text.startsWith(grew) && text != newestGrowth) continue;
    if (!unique.contains(text)) unique.append(text);
  }
  return unique;
}

// Previews of the kept scan images; a scan already shown keeps its preview's id.
QList<WebCaptureScanPreview> previewsOf(const QList<QPair<int, QImage>>& images,
                                        const QList<WebCaptureScanPreview>& current) {
  QList<WebCapturePageScanRecord> numbered;
  for (const auto& image : images) numbered.append(WebCapturePageScanRecord{image.first, 0, 0, 0, 0, {}});
  QSet<int> shown;
  for (const WebCapturePageScanRecord& record : WebCaptureScanRules::lastThreeRecords(numbered)) {
    shown.insert(record.scanNumber);
  }
  QList<WebCaptureScanPreview> previews;
  for (const auto& [scanNumber, image] : images) {
    if (!shown.contains(scanNumber)) continue;
    QUuid id = QUuid::createUuid();
    for (const WebCaptureScanPreview& preview : current) {
      if (preview.scanNumber == scanNumber) id = preview.id;
    }
    previews.append(WebCaptureScanPreview{id, scanNumber, image});
  }
  return previews;
}

// Built in a function: g++ 12 mishandles a lambda inside a co_await operand.
WebCaptureAwait::Callback<std::optional<WebCaptureSaveError>> finalSave(
    const WebCapturePageScanCoordinator::SaveFinalImageHandler& handler, const QImage& image,
    const std::optional<QUrl>& pageURL) {
  return WebCaptureAwait::Callback<std::optional<WebCaptureSaveError>>(
      [handler, image, pageURL](std::function<void(std::optional<WebCaptureSaveError>)> done) {
        handler(image, pageURL, [done](const std::optional<WebCaptureSaveError>& error) { done(error); });
      });
}

}  // namespace WebCaptureScanSeries

WebCapturePageScanCoordinator::WebCapturePageScanCoordinator(WebCaptureScanLog& log, const UserDefaults& defaults,
                                                             Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_log(log), m_defaults(defaults), m_scheduler(scheduler) {}

WebCapturePageScanCoordinator::WebCapturePageScanCoordinator(WebCaptureScanLog& log, const UserDefaults& defaults,
                                                             QObject* parent)
    : WebCapturePageScanCoordinator(log, defaults, Scheduler::main(), parent) {}

WebCapturePageScanCoordinator::~WebCapturePageScanCoordinator() { cancelTask(); }

QString WebCapturePageScanCoordinator::seriesKey(const QUuid& tabID, const QUrl& pageURL) {
  return tabID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|') + pageURL.toString(QUrl::FullyEncoded);
}

std::optional<QUrl> WebCapturePageScanCoordinator::capturingPage(const std::optional<QUuid>& tabID) const {
  if (!tabID) return std::nullopt;
  const QString prefix = tabID->toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|');
  for (const std::optional<QString>& key : {m_scanningKey, m_savingKey})
    if (key && key->startsWith(prefix)) return QUrl(key->mid(prefix.size()));
  return std::nullopt;
}

void WebCapturePageScanCoordinator::settleSeriesForQuit() {
  const PendingSaves::Token hold = std::move(m_quitHold);  // let go once the save was started
  m_quitHold.reset();
  const QImage scan = std::exchange(m_newestScan, QImage());
  const std::optional<QUrl> pageURL = std::exchange(m_newestScanURL, std::nullopt);
  cancelTask();
  if (!scan.isNull() && onSaveFinalImage) {
    qlog(QStringLiteral("Quillora WebCapture: quitting during the scans; the newest scan is saved"));
    onSaveFinalImage(scan, pageURL, [writing = PendingSaves::begin()](const std::optional<WebCaptureSaveError>&) {});
    return;
  }
  qlog(QStringLiteral("Quillora WebCapture: quitting before a scan finished; nothing is saved"));
  PendingSaves::noteFailed();
  NotificationHelper::shared().showNotification(
      QStringLiteral("Web Capture Not Saved"),
      QStringLiteral("Quillora quit before the first scan of %1 finished, so nothing was saved.")
          .arg(pageURL.value_or(QUrl()).toDisplayString()),
      true);
}

bool WebCapturePageScanCoordinator::isAutomaticCaptureEnabled() const {
  return isWebCaptureAutomaticCaptureEnabled(m_defaults);
}

// Published properties: each announces a real change, then `changed`.

void WebCapturePageScanCoordinator::setPreviews(const QList<WebCaptureScanPreview>& previews) {
  if (m_previews == previews) return;
  m_previews = previews;
  emit previewsChanged();
  emit changed();
}

void WebCapturePageScanCoordinator::setIsScanning(bool value) {
  if (m_isScanning == value) return;
  m_isScanning = value;
  emit isScanningChanged();
  emit changed();
}

void WebCapturePageScanCoordinator::setIsSavingFinal(bool value) {
  if (m_isSavingFinal == value) return;
  m_isSavingFinal = value;
  emit isSavingFinalChanged();
  emit changed();
}

void WebCapturePageScanCoordinator::setValidationFinished(bool value) {
  if (m_validationFinished == value) return;
  m_validationFinished = value;
  emit validationFinishedChanged();
  emit changed();
}

void WebCapturePageScanCoordinator::setScansMatch(std::optional<bool> value) {
  if (m_scansMatch == value) return;
  m_scansMatch = value;
  emit scansMatchChanged();
  emit changed();
}

void WebCapturePageScanCoordinator::setStatusText(const std::optional<QString>& value) {
  if (m_statusText == value) return;
  m_statusText = value;
  emit statusTextChanged();
  emit changed();
}

void WebCapturePageScanCoordinator::setRenderingProblems(const QStringList& value) {
  if (m_renderingProblems == value) return;
  m_renderingProblems = value;
  emit renderingProblemsChanged();
  emit changed();
}

void WebCapturePageScanCoordinator::setExpandedPreview(const std::optional<WebCaptureScanPreview>& preview) {
  if (m_expandedPreview == preview) return;
  m_expandedPreview = preview;
  emit expandedPreviewChanged();
  emit changed();
}

bool WebCapturePageScanCoordinator::canSaveFinalImage() const {
  return m_validationFinished && !m_isScanning && !m_isSavingFinal;
}

bool WebCapturePageScanCoordinator::isPanelVisible() const {
  return m_isScanning || m_isSavingFinal || m_validationFinished || !m_previews.isEmpty() || m_statusText;
}

void WebCapturePageScanCoordinator::clearPublishedState() {
  setPreviews({});
  setValidationFinished(false);
  setScansMatch(std::nullopt);
  setStatusText(std::nullopt);
  setRenderingProblems({});
  setIsScanning(false);
  setIsSavingFinal(false);
  setExpandedPreview(std::nullopt);
}

void WebCapturePageScanCoordinator::publishStoredState(const QUuid& tabID) {
  if (m_activeTabID != tabID) return;
  const auto it = m_sessions.constFind(tabID);
  if (it == m_sessions.constEnd()) return;
  const Session session = *it;
  const bool runsHere = m_scanningKey == session.key;
  m_originalScrollY = session.originalScrollY;
  m_stabilizedPageWidth = session.stabilizedPageWidth;
  m_stabilizedPageHeight = session.stabilizedPageHeight;
  setPreviews(session.previews);
  setValidationFinished(session.validationFinished);
  setScansMatch(session.scansMatch);
  setRenderingProblems(session.renderingProblems);
  // A running series keeps its live text in its session too, so this is the text it shows.
  setStatusText(session.statusText);
  setIsSavingFinal(m_savingKey && *m_savingKey == session.key);
  setIsScanning(runsHere && m_task && !session.validationFinished && !m_isSavingFinal);
}

WebCapturePageScanCoordinator::Session* WebCapturePageScanCoordinator::storedSession(const QUuid& tabID,
                                                                                     const QString& key) {
  const auto it = m_sessions.find(tabID);
  return it != m_sessions.end() && it->key == key ? &*it : nullptr;
}

void WebCapturePageScanCoordinator::showSeriesStatus(const QUuid& tabID, const QString& key, const QString& text) {
  if (Session* session = storedSession(tabID, key)) session->statusText = text;
  if (m_activeTabID == tabID) setStatusText(text);
}

void WebCapturePageScanCoordinator::cancelTask() {
  if (m_task) m_task->cancel();
  m_task.reset();
}

void WebCapturePageScanCoordinator::forgetTab(const QUuid& tabID) {
  cancelTask();
  const auto it = m_sessions.constFind(tabID);
  if (it != m_sessions.constEnd() && m_scanningKey == it->key) m_scanningKey.reset();
  if (it != m_sessions.constEnd() && m_savingKey == it->key) m_savingKey.reset();
  setIsScanning(false);
  setIsSavingFinal(false);
  const QString prefix = tabID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|');
  for (auto key = m_saveAfterScanKeys.begin(); key != m_saveAfterScanKeys.end();) {
    key = key->startsWith(prefix) ? m_saveAfterScanKeys.erase(key) : std::next(key);
  }
  m_sessions.remove(tabID);
}

void WebCapturePageScanCoordinator::startScans(const std::optional<QUuid>& tabID, const std::optional<QUrl>& pageURL,
                                               bool isDocumentReady, bool isLoading, WebCaptureEngine& engine) {
  startScans(tabID, pageURL, isDocumentReady, isLoading, WebCaptureScanCaptureService::of(engine));
}

void WebCapturePageScanCoordinator::startScans(const std::optional<QUuid>& tabID, const std::optional<QUrl>& pageURL,
                                               bool isDocumentReady, bool isLoading,
                                               WebCaptureScanCaptureService& service) {
  if (!tabID) {
    clearPublishedState();
    return;
  }
  m_activeTabID = tabID;
  if (isLoading || !pageURL || !isDocumentReady || isBlankPageURL(*pageURL)) {
    forgetTab(*tabID);
    clearPublishedState();
    return;
  }
  const QString key = seriesKey(*tabID, *pageURL);
  const Session* session = storedSession(*tabID, key);
  if (session && (session->validationFinished || m_scanningKey == key)) {
    publishStoredState(*tabID);
    return;
  }
  if (isAutomaticCaptureEnabled() || m_saveAfterScanKeys.contains(key)) {
    startSeries(*tabID, *pageURL, key, service);
    return;
  }
  // A tab with nothing stored for this page shows nothing: never another page's result, which
  // would offer that page's size for this page's capture.
  if (session) {
    publishStoredState(*tabID);
  } else {
    clearPublishedState();
  }
}

void WebCapturePageScanCoordinator::startScansThenSave(const QUuid& tabID, const QUrl& pageURL,
                                                       WebCaptureEngine& engine) {
  startScansThenSave(tabID, pageURL, WebCaptureScanCaptureService::of(engine));
}

void WebCapturePageScanCoordinator::startScansThenSave(const QUuid& tabID, const QUrl& pageURL,
                                                       WebCaptureScanCaptureService& service) {
  m_saveAfterScanKeys.insert(seriesKey(tabID, pageURL));
  startScans(tabID, pageURL, true, false, service);
}

void WebCapturePageScanCoordinator::directCaptureStarted(const QUuid& tabID) {
  Session* session = m_sessions.contains(tabID) ? &m_sessions[tabID] : nullptr;
  if (!session || !session->validationFinished) return;
  m_savingKey = session->key;
  session->statusText = QStringLiteral("Saving full page…");
  publishStoredState(tabID);
}

void WebCapturePageScanCoordinator::directCaptureFinished(const QUuid& tabID, const std::optional<QString>& errorText,
                                                          bool cancelled) {
  Session* session = m_sessions.contains(tabID) ? &m_sessions[tabID] : nullptr;
  if (!session || m_savingKey != session->key) return;
  m_savingKey.reset();
  if (cancelled) session->statusText.reset();
  else if (errorText) session->statusText = errorText;
  else
    session->statusText = (session->scansMatch.value_or(false) ? QStringLiteral("Scans match.") : QStringLiteral("Scans differ.")) +
                          QStringLiteral(" Saved capture.");
  publishStoredState(tabID);
}

void WebCapturePageScanCoordinator::discardScans(const std::optional<QUuid>& tabID) {
  if (!tabID) return;
  forgetTab(*tabID);
  if (m_activeTabID == tabID) clearPublishedState();
}

void WebCapturePageScanCoordinator::reset() {
  cancelTask();
  m_scanningKey.reset();
  m_savingKey.reset();
  setIsScanning(false);
  setIsSavingFinal(false);
  m_saveAfterScanKeys.clear();
  m_sessions.clear();
  clearPublishedState();
}

void WebCapturePageScanCoordinator::startSeries(const QUuid& tabID, const QUrl& pageURL, const QString& key,
                                                WebCaptureScanCaptureService& service) {
  cancelTask();
  m_scanningKey = key;
  m_savingKey.reset();
  const QString starting = QStringLiteral("Starting full-page scans…");
  setIsScanning(true);
  setIsSavingFinal(false);
  setValidationFinished(false);
  setScansMatch(std::nullopt);
  setRenderingProblems({});
  setPreviews({});
  setStatusText(starting);
  setExpandedPreview(std::nullopt);
  Session session;
  session.key = key;
  session.statusText = starting;
  m_sessions.insert(tabID, session);
  const WebCaptureCancellationToken cancel;
  m_task = cancel;
  qlog(QStringLiteral("🌐 WebCapture: full-page scans of %1 began").arg(pageURL.toDisplayString()));
  runSeries(tabID, pageURL, key, QPointer<WebCaptureScanCaptureService>(&service), cancel);
}

QCoro::Task<void> WebCapturePageScanCoordinator::runSeries(QUuid tabID, QUrl pageURL, QString key,
                                                           QPointer<WebCaptureScanCaptureService> service,
                                                           WebCaptureCancellationToken cancel) {
  // Only `self` is touched after a suspension: the window may close while a capture runs.
  QPointer<WebCapturePageScanCoordinator> self(this);
  if (!service) {
    endSeries(tabID, key, nullptr);
    co_return;
  }

  const WebCaptureStep<double> scroll = co_await service->currentScrollY(tabID);
  if (!self) co_return;
  if (!scroll.ok()) {
    failSeries(tabID, key, WebCaptureScanSeries::errorText(scroll.failure()), SeriesStage::scans);
    co_return;
  }
  const double scrollY = scroll.value();
  if (!PendingSaves::quitUnderWay()) {
    m_newestScan = QImage();
    m_newestScanURL = pageURL;
    m_quitHold = PendingSaves::awaitingAnswer([self] {
      if (self) self->settleSeriesForQuit();
    });
  }
  if (m_activeTabID == tabID) m_originalScrollY = scrollY;
  if (Session* session = storedSession(tabID, key)) session->originalScrollY = scrollY;

  QList<WebCapturePageScanRecord> records;
  // Only the last three images: all the previews and the log use (a tall page's is 164 MB).
  QList<QPair<int, QImage>> images;
  QStringList problems;
  QList<WebCaptureScanPreview> seriesPreviews;
  while (WebCaptureScanRules::needsAnotherScan(records)) {
    if (cancel.isCancelled()) {
      failSeries(tabID, key, std::nullopt, SeriesStage::scans);
      co_return;
    }
    if (!service) {
      failSeries(tabID, key, WebCaptureError::tabNotFound(tabID).description(), SeriesStage::scans);
      co_return;
    }
    const int n = int(records.size()) + 1;
    showSeriesStatus(tabID, key, QStringLiteral("Full-page scan %1…").arg(n));
    publishStoredState(tabID);
    service->setCaptureProgress([self, tabID, key, n](int section, int sections) {
      if (self) {
        self->showSeriesStatus(tabID, key,
                               QStringLiteral("Full-page scan %1, section %2 of %3…").arg(n).arg(section).arg(sections));
      }
    });
    WebCaptureStep<WebCaptureFullPageCaptureProduct> captured =
        co_await service->captureFullPage(tabID, std::nullopt, std::nullopt, scrollY, false, cancel);
    if (!self) co_return;
    // A capture this tab's page took with it when it went to another address still unwinds for a
    // moment: the first scan of the page it went to waits for the tab rather than giving up.
    for (int wait = 0; n == 1 && WebCaptureScanSeries::tabStillBusy(captured) && wait < WebCaptureScanSeries::kBusyTabWaits; ++wait) {
      (void)co_await WebCaptureAwait::pause(m_scheduler, WebCaptureScanSeries::kBusyTabPauseMs);
      if (!self) co_return;
      if (cancel.isCancelled() || !service) break;
      captured = co_await service->captureFullPage(tabID, std::nullopt, std::nullopt, scrollY, false, cancel);
      if (!self) co_return;
    }
    if (service) service->setCaptureProgress(nullptr);
    if (!captured.ok()) {
      failSeries(tabID, key, WebCaptureScanSeries::errorText(captured.failure()), SeriesStage::scans);
      co_return;
    }
    if (cancel.isCancelled()) {
      failSeries(tabID, key, std::nullopt, SeriesStage::scans);
      co_return;
    }
    const WebCaptureFullPageCaptureProduct& product = captured.value();
    records.append({n, product.pageWidth, product.pageHeight, product.buttonCount, product.imageCount,
                    product.layoutSignature});
    images.append({n, product.image});
    if (images.size() > 3) images.removeFirst();
    if (m_quitHold) m_newestScan = product.image;
    problems.append(product.renderingProblems);
    if (product.inventoryFailed) {
      problems.append(QStringLiteral("Could not read buttons, images, or layout on scan %1.").arg(n));
    }
    if (!(product.pageHeight > 1)) problems.append(QStringLiteral("Page height was not readable on scan %1.").arg(n));

    seriesPreviews = WebCaptureScanSeries::previewsOf(images, seriesPreviews);
    const QStringList shownProblems = WebCaptureScanSeries::withoutRepeats(problems);
    const QString finished = QStringLiteral("Full-page scan %1 finished.").arg(n);
    if (m_activeTabID == tabID) {
      setPreviews(seriesPreviews);
      setRenderingProblems(shownProblems);
      setStatusText(finished);
    }
    if (Session* session = storedSession(tabID, key)) {
      session->previews = seriesPreviews;
      session->renderingProblems = shownProblems;
      session->statusText = finished;
    }
    publishStoredState(tabID);
  }

  if (!service) {
    failSeries(tabID, key, WebCaptureError::tabNotFound(tabID).description(), SeriesStage::scans);
    co_return;
  }
  const WebCaptureVoidStep scrolledBack = co_await service->scrollTab(tabID, scrollY, cancel);
  if (!self) co_return;
  if (!scrolledBack.ok()) {
    failSeries(tabID, key, WebCaptureScanSeries::errorText(scrolledBack.failure()), SeriesStage::scans);
    co_return;
  }

  // The series is finished: its result is shown and stored, then logged.
  const bool match = WebCaptureScanRules::lastScansMatch(records);
  const QString summary = WebCaptureScanRules::scanSummary(records);
  const QStringList shownProblems = WebCaptureScanSeries::withoutRepeats(problems);
  const double width = records.isEmpty() ? 0 : records.last().pageWidth;
  const double height = records.isEmpty() ? 0 : records.last().pageHeight;
  seriesPreviews = WebCaptureScanSeries::previewsOf(images, seriesPreviews);
  if (m_activeTabID == tabID) {
    m_stabilizedPageWidth = width;
    m_stabilizedPageHeight = height;
    setPreviews(seriesPreviews);
    setScansMatch(match);
    setStatusText(summary);
    setRenderingProblems(shownProblems);
    setValidationFinished(false);
  }
  if (Session* session = storedSession(tabID, key)) {
    session->previews = seriesPreviews;
    session->scansMatch = match;
    session->statusText = summary;
    session->renderingProblems = shownProblems;
    session->stabilizedPageWidth = width;
    session->stabilizedPageHeight = height;
    session->validationFinished = false;
  }
  if (cancel.isCancelled()) {
    failSeries(tabID, key, std::nullopt, SeriesStage::scans);
    co_return;
  }
  // Pictures of the user's pages stay on disk only while capture diagnostics are on.
  m_log.recordSession(images, records, shownProblems, m_scheduler.now(),
                      m_defaults.boolOr(QStringLiteral("WebCaptureDiagnosticsEnabled"), false));
  const bool saveRequested = m_saveAfterScanKeys.remove(key);

  if (isAutomaticCaptureEnabled() || saveRequested) {
    m_savingKey = key;
    showSeriesStatus(tabID, key, QStringLiteral("Saving full page…"));
    publishStoredState(tabID);
    service->setCaptureProgress([self, tabID, key](int section, int sections) {
      if (self) self->showSeriesStatus(tabID, key, QStringLiteral("Saving section %1 of %2…").arg(section).arg(sections));
    });
    const WebCaptureStep<WebCaptureFullPageCaptureProduct> finalCapture =
        co_await service->captureFullPage(tabID, width > 0 ? std::optional<double>(width) : std::nullopt,
                                          height > 0 ? std::optional<double>(height) : std::nullopt, scrollY, true,
                                          cancel);
    if (!self) co_return;
    if (service) service->setCaptureProgress(nullptr);
    if (!finalCapture.ok()) {
      failSeries(tabID, key, WebCaptureScanSeries::errorText(finalCapture.failure()), SeriesStage::finalSave);
      co_return;
    }
    if (!service) {
      failSeries(tabID, key, WebCaptureError::tabNotFound(tabID).description(), SeriesStage::finalSave);
      co_return;
    }
    const WebCaptureVoidStep restored = co_await service->scrollTab(tabID, scrollY, cancel);
    if (!self) co_return;
    if (!restored.ok()) {
      failSeries(tabID, key, WebCaptureScanSeries::errorText(restored.failure()), SeriesStage::finalSave);
      co_return;
    }
    std::optional<WebCaptureSaveError> saveError;
    // The file is being written now: a quit waits for the writing, not for another scan.
    const PendingSaves::Token writing = PendingSaves::begin();
    m_quitHold.reset();
    m_newestScan = QImage();
    if (onSaveFinalImage) {
      saveError = co_await WebCaptureScanSeries::finalSave(onSaveFinalImage, finalCapture.value().image, pageURL);
      if (!self) co_return;
    }
    if (saveError) {
      // The file was not written: the status says why, never that the capture was saved.
      failSeries(tabID, key, saveError->description(), SeriesStage::finalSave);
      co_return;
    }
    if (cancel.isCancelled()) {
      failSeries(tabID, key, std::nullopt, SeriesStage::finalSave);
      co_return;
    }
    const QString saved = (match ? QStringLiteral("Scans match.") : QStringLiteral("Scans differ.")) +
                          QStringLiteral(" Saved capture.");
    m_savingKey.reset();
    if (Session* session = storedSession(tabID, key)) session->statusText = saved;
    if (m_activeTabID == tabID) {
      // Validated before the save ends: observers never see the page idle and unvalidated.
      setStatusText(saved);
      setValidationFinished(true);
      setIsSavingFinal(false);
    }
  }
  if (m_activeTabID == tabID) setValidationFinished(true);
  if (Session* session = storedSession(tabID, key)) session->validationFinished = true;
  endSeries(tabID, key, service);
}

void WebCapturePageScanCoordinator::failSeries(const QUuid& tabID, const QString& key,
                                               const std::optional<QString>& errorText, SeriesStage stage) {
  const bool anotherSeriesRuns = m_scanningKey && *m_scanningKey != key;
  const bool shown = m_activeTabID == tabID;
  if (m_savingKey == key) m_savingKey.reset();
  if (!errorText) {
    // Whoever cancelled has set the flags; a series that took over keeps its own text.
    if (shown && !anotherSeriesRuns) setStatusText(std::nullopt);
  } else {
    // A failed scan leaves the page unvalidated; a failed final save still lets the next
    // "Capture Full Page" capture directly.
    const bool validated = stage == SeriesStage::finalSave;
    if (shown) {
      setStatusText(errorText);
      setValidationFinished(validated);
      setIsSavingFinal(false);
    }
    if (Session* session = storedSession(tabID, key)) {
      session->statusText = errorText;
      session->validationFinished = validated;
    }
  }
  endSeries(tabID, key, nullptr);
}

void WebCapturePageScanCoordinator::endSeries(const QUuid& tabID, const QString& key,
                                              WebCaptureScanCaptureService* service) {
  // The progress hook belongs to whichever series runs now.
  if (service && (!m_scanningKey || *m_scanningKey == key)) service->setCaptureProgress(nullptr);
  if (m_scanningKey == key) {
    m_scanningKey.reset();
    setIsScanning(false);
    m_quitHold.reset();
    m_newestScan = QImage();
  }
  publishStoredState(tabID);
}
