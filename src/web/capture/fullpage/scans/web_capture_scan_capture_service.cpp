#include "web/capture/fullpage/scans/web_capture_scan_capture_service.h"

#include "web/capture/web_capture_engine.h"

#include <QPointer>

namespace {

class WebCaptureEngineScanCaptureService final : public WebCaptureScanCaptureService {
 public:
  explicit WebCaptureEngineScanCaptureService(WebCaptureEngine& engine)
      : WebCaptureScanCaptureService(&engine), m_engine(&engine) {
    setObjectName(QStringLiteral("webCaptureEngineScanCaptureService"));
  }

  WebCaptureTask<WebCaptureFullPageCaptureProduct> captureFullPage(QUuid tabID, std::optional<double> width,
                                                                   std::optional<double> height,
                                                                   std::optional<double> restoreScrollY,
                                                                   bool marksTabCapturing,
                                                                   WebCaptureCancellationToken cancel) override {
    if (!m_engine) co_return WebCaptureError::tabNotFound(tabID);
    co_return co_await m_engine->snapshotService().captureFullPage(tabID, width, height, restoreScrollY,
                                                                   marksTabCapturing, cancel);
  }

  WebCaptureTask<WebCaptureDone> scrollTab(QUuid tabID, double y, WebCaptureCancellationToken cancel) override {
    if (!m_engine) co_return WebCaptureError::tabNotFound(tabID);
    co_return co_await m_engine->snapshotService().scrollTab(tabID, y, cancel);
  }

  WebCaptureTask<double> currentScrollY(QUuid tabID) override {
    if (!m_engine) co_return WebCaptureError::tabNotFound(tabID);
    co_return co_await m_engine->snapshotService().currentScrollY(tabID);
  }

  void setCaptureProgress(std::function<void(int, int)> progress) override {
    if (m_engine) m_engine->snapshotService().onCaptureProgress = std::move(progress);
  }

 private:
  QPointer<WebCaptureEngine> m_engine;
};

}  // namespace

WebCaptureScanCaptureService& WebCaptureScanCaptureService::of(WebCaptureEngine& engine) {
  auto* existing = engine.findChild<WebCaptureScanCaptureService*>(
      QStringLiteral("webCaptureEngineScanCaptureService"), Qt::FindDirectChildrenOnly);
  if (existing) return *existing;
  return *new WebCaptureEngineScanCaptureService(engine);
}
