#include "web/capture/web_capture_browser_controls.h"

#include "web/browser/browser_url_rules.h"
#include "web/capture/fullpage/scans/web_capture_page_scan_coordinator.h"
#include "web/capture/web_capture_engine.h"
#include "web/capture/web_capture_view_model.h"

WebCaptureBrowserControls WebCaptureBrowserControls::decide(const Inputs& in) {
  WebCaptureBrowserControls c;
  const auto& state = in.navigationState;
  if (!in.hasActiveTab) {
    c.isShowingHomePage = true;
  } else if (state && !state->url.isEmpty()) {
    c.isShowingHomePage = isBlankPageURL(state->url);
  } else {
    c.isShowingHomePage = !in.activeTab || isBlankPageURL(in.activeTab->url);
  }
  c.homeEnabled = !c.isShowingHomePage;
  c.backEnabled = state && state->canGoBack;
  c.forwardEnabled = state && state->canGoForward;
  c.reloadEnabled = in.hasActiveTab && !in.engineReportsCapturing && state && !state->isLoading;
  c.reloadHelp = in.hasActiveTab && in.engineReportsCapturing
                     ? QStringLiteral("Reload unavailable while a capture is in progress")
                     : QStringLiteral("Reload");
  const bool tabCapturing = in.activeTab && in.activeTab->isCapturing;
  c.captureEnabled = !in.isScanning && !in.isSavingFinal && in.activeTab && !tabCapturing && state &&
                     state->isDocumentReady && !state->isLoading;
  if (in.isScanning || in.isSavingFinal) {
    c.captureHelp = QStringLiteral("Full-page scans are in progress");
  } else if (state && (state->isLoading || !state->isDocumentReady)) {
    c.captureHelp = QStringLiteral("Available when the page has finished loading");
  } else if (tabCapturing) {
    c.captureHelp = QStringLiteral("Capture unavailable while a capture is in progress");
  } else {
    c.captureHelp = QStringLiteral("Capture the full page");
  }
  c.addBookmarkEnabled = state && !state->url.isEmpty() && !isBlankPageURL(state->url);
  c.showsCloseButtons = in.tabCount >= 2;
  c.showsLoading = state && state->isLoading;
  return c;
}

WebCaptureBrowserControls::Inputs WebCaptureBrowserControls::inputsOf(const WebCaptureViewModel& viewModel) {
  Inputs in;
  in.hasActiveTab = viewModel.activeTabID().has_value();
  in.activeTab = viewModel.activeTab();
  in.navigationState = viewModel.activeNavigationState();
  in.engineReportsCapturing = in.hasActiveTab && viewModel.engine().isCapturing(*viewModel.activeTabID());
  in.isScanning = viewModel.pageScans().isScanning();
  in.isSavingFinal = viewModel.pageScans().isSavingFinal();
  in.tabCount = int(viewModel.tabs().size());
  return in;
}
