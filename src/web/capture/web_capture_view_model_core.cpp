#include "web/capture/web_capture_view_model_core.h"

#include "notifications/notification_helper.h"
#include "platform/foundation/pending_saves.h"
#include "settings/store/app_settings.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/fullpage/scans/web_capture_scan_log.h"
#include "web/capture/web_capture_background_url_warmer.h"
#include "web/capture/web_capture_engine.h"
#include "history/web_capture_history_store.h"
#include "web/capture/web_capture_snapshot_service.h"

#include <QFileInfo>

WebCaptureViewModelCore::WebCaptureViewModelCore(WebCaptureViewModelEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
  AppSettings& settings = *m_environment.settings;
  m_engine = new WebCaptureEngine(settings, *m_environment.defaults, this);
  m_urlWarmer = new WebCaptureBackgroundURLWarmer(settings, *m_environment.scheduler, this);
  m_pageScans = new WebCapturePageScanCoordinator(WebCaptureScanLog::shared(), *m_environment.defaults,
                                                  *m_environment.scheduler, this);
  QPointer<WebCaptureViewModelCore> self(this);
  m_pageScans->onSaveFinalImage = [self](const QImage& image, const std::optional<QUrl>& pageURL,
                                          WebCapturePageScanCoordinator::SaveCompletion completion) {
    if (!self) {
      completion(std::nullopt);
      return;
    }
    self->saveFinalImage(image, pageURL, std::move(completion));
  };
  connect(m_pageScans, &WebCapturePageScanCoordinator::changed, this, &WebCaptureViewModelCore::changed);
}

WebCaptureViewModelCore::~WebCaptureViewModelCore() {
  m_engine->onTabsChanged = nullptr;
  m_engine->onNavigationFailed = nullptr;
  m_engine->onPageStopped = nullptr;
}

void WebCaptureViewModelCore::watchEngine(std::function<void()> onTabsChanged) {
  QPointer<WebCaptureViewModelCore> self(this);
  m_engine->onTabsChanged = [self, onTabsChanged = std::move(onTabsChanged)] {
    if (self) onTabsChanged();
  };
  m_engine->onNavigationFailed = [self](const QUuid& tabID, const QString& message) {
    if (self) self->handleNavigationFailure(tabID, message);
  };
  m_engine->onPageStopped = [self](const QUuid& tabID) {
    if (self) self->handlePageStopped(tabID);
  };
}

WebCaptureWindowControlling* WebCaptureViewModelCore::windowController() const {
  return m_windowControllerObject ? dynamic_cast<WebCaptureWindowControlling*>(m_windowControllerObject.data())
                                  : nullptr;
}

void WebCaptureViewModelCore::setWindowController(QObject* controller) { m_windowControllerObject = controller; }

void WebCaptureViewModelCore::setURLFieldText(const QString& text) {
  if (m_urlFieldText == text) return;
  m_urlFieldText = text;
  emit changed();
  addressTextChanged(text);
}

void WebCaptureViewModelCore::setStatusMessage(const std::optional<QString>& message) {
  if (m_statusMessage == message) return;
  m_statusMessage = message;
  emit changed();
}

void WebCaptureViewModelCore::setWindowPinned(bool pinned) {
  if (m_isWindowPinned == pinned) return;
  m_isWindowPinned = pinned;
  emit changed();
}

void WebCaptureViewModelCore::refreshPageScans() {
  const std::optional<QUuid> tabID = shownTabID();
  const auto state = tabID ? m_engine->navigationState(*tabID) : std::nullopt;
  const std::optional<QUrl> capturing = m_pageScans->capturingPage(tabID);
  m_pageScans->startScans(tabID, state ? std::optional<QUrl>(state->url) : std::nullopt,
                          state && state->isDocumentReady, state && state->isLoading, *m_engine);
  // The page left for another address (a link, a script) and took the capture with it.
  if (capturing && !m_pageScans->capturingPage(tabID)) {
    setStatusMessage(QStringLiteral("The capture of %1 stopped: the page went to another address while it was "
                                    "captured, so nothing was saved.")
                         .arg(capturing->toDisplayString()));
  }
}

void WebCaptureViewModelCore::handleNavigationFailure(const QUuid& tabID, const QString& message) {
  if (tabID != shownTabID()) return;
  setStatusMessage(WebCaptureError::navigationFailed(message.isEmpty() ? std::nullopt : std::optional<QString>(message))
                       .description());
}

void WebCaptureViewModelCore::handlePageStopped(const QUuid& tabID) {
  if (tabID != shownTabID()) return;
  setStatusMessage(QStringLiteral("The page stopped working. Reload the page to continue."));
}

void WebCaptureViewModelCore::showCaptureProgress(int section, int sections) {
  setStatusMessage(QStringLiteral("Capturing section %1 of %2…").arg(section).arg(sections));
}

void WebCaptureViewModelCore::startFinalCapture(const QUuid& tabID) {
  const double width = m_pageScans->stabilizedPageWidth();
  const double height = m_pageScans->stabilizedPageHeight();
  const double scrollY = m_pageScans->originalScrollY();
  setStatusMessage(QStringLiteral("Capturing full page…"));
  m_pageScans->directCaptureStarted(tabID);
  QPointer<WebCaptureViewModelCore> self(this);
  m_engine->snapshotService().onCaptureProgress = [self](int section, int sections) {
    if (self) self->showCaptureProgress(section, sections);
  };
  runFinalCapture(tabID, width > 0 ? std::optional<double>(width) : std::nullopt,
                  height > 0 ? std::optional<double>(height) : std::nullopt, scrollY);
}

QCoro::Task<void> WebCaptureViewModelCore::runFinalCapture(QUuid tabID, std::optional<double> width,
                                                           std::optional<double> height, double scrollY) {
  QPointer<WebCaptureViewModelCore> self(this);
  QPointer<WebCaptureEngine> engine(m_engine);
  const WebCaptureCancellationToken cancel = m_finalCaptureCancel;
  WebCaptureStep<WebCaptureFullPageCaptureProduct> captured = co_await engine->snapshotService().captureFullPage(
      tabID, width, height, scrollY, true, cancel);
  std::optional<WebCaptureFailure> failure;
  if (!captured.ok()) {
    failure = captured.failure();
  } else if (engine) {
    const WebCaptureVoidStep scrolled =
        co_await engine->snapshotService().scrollTab(tabID, scrollY, cancel);
    if (!scrolled.ok()) failure = scrolled.failure();
  }
  if (engine) engine->snapshotService().onCaptureProgress = nullptr;
  if (!self || !engine) co_return;
  if (failure) {
    const std::optional<QString> error =
        failure->isCancelled() ? std::nullopt : std::optional<QString>(failure->error().description());
    self->setStatusMessage(error);
    self->m_pageScans->directCaptureFinished(tabID, error, failure->isCancelled());
    co_return;
  }
  QPointer<WebCapturePageScanCoordinator> scans(self->m_pageScans);
  self->saveFinalImage(captured.value().image, self->finalCapturePageURL(tabID),
                       [scans, tabID](const std::optional<WebCaptureSaveError>& error) {
                         if (!scans) return;
                         scans->directCaptureFinished(
                             tabID, error ? std::optional<QString>(error->description()) : std::nullopt, false);
                       });
}

void WebCaptureViewModelCore::saveFinalImage(const QImage& image, const std::optional<QUrl>& pageURL,
                                             std::function<void(const std::optional<WebCaptureSaveError>&)> completion) {
  QPointer<WebCaptureViewModelCore> self(this);
  const WebCaptureViewModelEnvironment environment = m_environment;
  m_environment.saveImage(image, pageURL, [self, environment, completion](const WebCaptureSaveOutcome& outcome) {
    // While Quillora quits the window goes with it: a notice tells what became of the capture.
    const bool quitting = PendingSaves::quitUnderWay();
    if (const auto* error = std::get_if<WebCaptureSaveError>(&outcome)) {
      if (self) self->setStatusMessage(error->description());
      if (quitting) {
        PendingSaves::noteFailed();
        NotificationHelper::shared().showNotification(QStringLiteral("Web Capture Not Saved"), error->description(), true);
      }
      if (completion) completion(*error);
      return;
    }
    if (completion) completion(std::nullopt);
    const QString path = std::get<QString>(outcome);
    if (quitting) {
      NotificationHelper::shared().showNotification(
          QStringLiteral("Web Capture Saved"),
          QStringLiteral("Saved %1 to %2").arg(QFileInfo(path).fileName(), QFileInfo(path).absolutePath()), false);
    }
    // The file exists whether or not the window is still open: it is entered and revealed.
    WebCaptureHistoryStore* history = environment.history ? environment.history() : nullptr;
    if (history) history->addEntry(path);
    if (environment.revealSavedFiles) environment.revealSavedFiles({QUrl::fromLocalFile(path)});
    if (self) self->setStatusMessage(QStringLiteral("Saved ") + QFileInfo(path).fileName());
  });
}
