#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"

#include "platform/foundation/user_defaults.h"
#include "settings/store/unpublished_settings.h"
#include "web/browser/browser_url_rules.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_snapshot_service.h"

WebCapturePageScanCoordinator::WebCapturePageScanCoordinator(QObject* parent)
    : WebCapturePageScanCoordinator(UserDefaults::standard(), parent) {}

WebCapturePageScanCoordinator::WebCapturePageScanCoordinator(const UserDefaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults) {}

WebCapturePageScanCoordinator::~WebCapturePageScanCoordinator() { cancelRunningScan(); }

QString WebCapturePageScanCoordinator::sessionKey(const QUuid& tabID, const QUrl& pageURL) {
  return tabID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|') + pageURL.toString(QUrl::FullyEncoded);
}

void WebCapturePageScanCoordinator::setExpandedPreview(std::optional<WebCaptureScanPreview> preview) {
  m_expandedPreview = std::move(preview);
  emit changed();
}

double WebCapturePageScanCoordinator::stabilizedPageWidth() const {
  return m_currentTabID && m_sessions.contains(*m_currentTabID) ? m_sessions.value(*m_currentTabID).pageWidth : 0;
}

double WebCapturePageScanCoordinator::stabilizedPageHeight() const {
  return m_currentTabID && m_sessions.contains(*m_currentTabID) ? m_sessions.value(*m_currentTabID).pageHeight : 0;
}

double WebCapturePageScanCoordinator::originalScrollY() const {
  return m_currentTabID && m_sessions.contains(*m_currentTabID) ? m_sessions.value(*m_currentTabID).scrollY : 0;
}

bool WebCapturePageScanCoordinator::canSaveFinalImage() const {
  if (m_isScanning || m_isSavingFinal || !m_currentTabID) return false;
  const auto it = m_sessions.constFind(*m_currentTabID);
  return it != m_sessions.constEnd() && it->isValidated;
}

bool WebCapturePageScanCoordinator::isPanelVisible() const {
  return m_isScanning || m_isSavingFinal || m_statusText.has_value() || !m_previews.isEmpty();
}

void WebCapturePageScanCoordinator::publishCurrentSession() {
  const bool scanningHere = m_scanningKey && m_currentTabID && m_sessions.contains(*m_currentTabID) &&
                            m_sessions.value(*m_currentTabID).key == *m_scanningKey;
  const TabSession session = m_currentTabID ? m_sessions.value(*m_currentTabID) : TabSession{};
  m_statusText = session.statusText;
  m_previews = session.previews;
  m_isScanning = scanningHere && !m_isSavingFinal;
  emit changed();
}

void WebCapturePageScanCoordinator::cancelRunningScan() {
  if (m_scanCancel) m_scanCancel->cancel();
  m_scanCancel.reset();
  m_scanningKey.reset();
}

void WebCapturePageScanCoordinator::startScans(const std::optional<QUuid>& tabID, const std::optional<QUrl>& pageURL,
                                               bool isDocumentReady, bool isLoading, WebCaptureEngine& engine) {
  if (!tabID) {
    m_currentTabID.reset();
    m_statusText.reset();
    m_previews.clear();
    m_expandedPreview.reset();
    if (!m_scanningKey) m_isScanning = false;
    emit changed();
    return;
  }
  m_currentTabID = tabID;
  TabSession& session = m_sessions[*tabID];
  const bool pageReady = !isLoading && pageURL && !isBlankPageURL(*pageURL) && isDocumentReady;
  if (!pageReady) {
    // A page that is loading or went blank keeps no results of the page before it.
    if (!session.key.isEmpty() && m_scanningKey != session.key) session = TabSession{};
    publishCurrentSession();
    return;
  }
  const QString key = sessionKey(*tabID, *pageURL);
  if (session.key == key && (session.isValidated || m_scanningKey == key)) {
    publishCurrentSession();
    return;
  }
  if (session.key != key) {
    if (m_scanningKey == session.key) cancelRunningScan();
    session = TabSession{};
    session.key = key;
  }
  if (isWebCaptureAutomaticCaptureEnabled(m_defaults) || m_pendingSaveKeys.contains(key)) {
    cancelRunningScan();
    m_scanCancel = WebCaptureCancellationToken();
    m_scanningKey = key;
    runScan(*tabID, *pageURL, key, &engine, *m_scanCancel);
    return;
  }
  publishCurrentSession();
}

void WebCapturePageScanCoordinator::startScansThenSave(const QUuid& tabID, const QUrl& pageURL,
                                                       WebCaptureEngine& engine) {
  const QString key = sessionKey(tabID, pageURL);
  m_pendingSaveKeys.insert(key);
  if (m_scanningKey == key) return;  // the running scan saves when it ends
  m_currentTabID = tabID;
  TabSession& session = m_sessions[tabID];
  session = TabSession{};
  session.key = key;
  cancelRunningScan();
  m_scanCancel = WebCaptureCancellationToken();
  m_scanningKey = key;
  runScan(tabID, pageURL, key, &engine, *m_scanCancel);
}

void WebCapturePageScanCoordinator::discardTabSession(const std::optional<QUuid>& tabID) {
  if (!tabID) return;
  const QString prefix = tabID->toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|');
  if (m_scanningKey && m_scanningKey->startsWith(prefix)) cancelRunningScan();
  m_isScanning = false;
  m_isSavingFinal = false;
  for (auto it = m_pendingSaveKeys.begin(); it != m_pendingSaveKeys.end();) {
    it = it->startsWith(prefix) ? m_pendingSaveKeys.erase(it) : std::next(it);
  }
  m_sessions.remove(*tabID);
  if (!m_currentTabID || m_currentTabID == tabID) {
    m_statusText.reset();
    m_previews.clear();
    m_expandedPreview.reset();
  }
  emit changed();
}

void WebCapturePageScanCoordinator::reset() {
  cancelRunningScan();
  m_isScanning = false;
  m_isSavingFinal = false;
  m_pendingSaveKeys.clear();
  m_sessions.clear();
  m_statusText.reset();
  m_previews.clear();
  m_expandedPreview.reset();
  emit changed();
}

QCoro::Task<void> WebCapturePageScanCoordinator::runScan(QUuid tabID, QUrl pageURL, QString key,
                                                         QPointer<WebCaptureEngine> engine,
                                                         WebCaptureCancellationToken cancel) {
  QPointer<WebCapturePageScanCoordinator> self(this);
  auto stillCurrent = [&] { return self && engine && !cancel.isCancelled() && self->m_scanningKey == key; };
  auto setStatus = [&](const QString& text) {
    self->m_sessions[tabID].statusText = text;
    if (self->m_currentTabID == tabID) self->publishCurrentSession();
  };
  m_isScanning = m_currentTabID == tabID;
  setStatus(QStringLiteral("Starting full-page scans…"));

  WebCaptureSnapshotService& service = engine->snapshotService();
  const WebCaptureStep<double> scroll = co_await service.currentScrollY(tabID);
  if (!stillCurrent()) co_return;
  const double scrollY = scroll.ok() ? scroll.value() : 0;
  setStatus(QStringLiteral("Full-page scan 1…"));
  WebCaptureStep<WebCaptureFullPageCaptureProduct> captured =
      co_await engine->snapshotService().captureFullPage(tabID, std::nullopt, std::nullopt, scrollY, true, cancel);
  if (!stillCurrent()) co_return;
  self->m_scanningKey.reset();
  self->m_scanCancel.reset();
  if (!captured.ok()) {
    self->m_isScanning = false;
    if (captured.isCancelled()) {
      self->m_sessions[tabID].statusText.reset();
      if (self->m_currentTabID == tabID) self->publishCurrentSession();
    } else {
      setStatus(captured.error().description());
    }
    co_return;
  }
  const WebCaptureFullPageCaptureProduct& product = captured.value();
  TabSession& session = self->m_sessions[tabID];
  session.isValidated = true;
  session.pageWidth = product.pageWidth;
  session.pageHeight = product.pageHeight;
  session.scrollY = scrollY;
  session.previews = {WebCaptureScanPreview{QUuid::createUuid(), 1, product.image}};
  self->m_isScanning = false;
  if (self->m_pendingSaveKeys.remove(key)) {
    // The scan is the whole page at its settled size: it is the image saved.
    setStatus(QStringLiteral("Saving…"));
    self->m_isSavingFinal = true;
    emit self->changed();
    if (self->onSaveFinalImage) self->onSaveFinalImage(product.image, pageURL);
    if (!self) co_return;
    self->m_isSavingFinal = false;
  }
  setStatus(QStringLiteral("Full-page scan finished."));
}
