#include "web/module/web_module_doors.h"

#include "guide_windows/guide_window_session.h"
#include "guide_windows/views/guide_window_controller.h"
#include "recording/manager/web_recording_tab_recording_coordinator.h"
#include "settings/store/standalone_web_windows.h"
#include "settings/store/web_capture_browser_services.h"
#include "settings/store/web_recording_services.h"
#include "support/backend/support_website_engine.h"
#include "support/support_window_operations.h"
#include "web/browser/browser_window_directory.h"
#include "web/browser/web_capture_browser_theme.h"
#include "web/module/web_module.h"

namespace web_module_doors_detail {

// The service the module installed in place of `stand_in`, once it is loaded; else none.
template <class Interface>
Interface* realService(const Interface* standIn) {
  if (!WebModules::loaded()) return nullptr;
  Interface* installed = Interface::installed();
  return installed != standIn ? installed : nullptr;
}

// The same, loading the module first (its failure has been told to the user).
template <class Interface>
Interface* loadedService(const Interface* standIn) {
  if (!WebModules::load()) return nullptr;
  return realService(standIn);
}

class BrowserWindowsStandIn final : public BrowserWindowDirectory {
 public:
  int openWebCaptureWindowCount() const override {
    const BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this);
    return real ? real->openWebCaptureWindowCount() : 0;
  }
  int openWebRecordingWindowCount() const override {
    const BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this);
    return real ? real->openWebRecordingWindowCount() : 0;
  }
  // Another window is offered only beside an open one.
  bool canOpenAnotherWebCaptureWindow() const override {
    const BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this);
    return real && real->canOpenAnotherWebCaptureWindow();
  }
  bool isSoleWebCaptureWindowFrontmost() const override {
    const BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this);
    return real && real->isSoleWebCaptureWindowFrontmost();
  }
  bool canOpenAnotherWebRecordingWindow() const override {
    const BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this);
    return real && real->canOpenAnotherWebRecordingWindow();
  }
  bool isSoleWebRecordingWindowFrontmost() const override {
    const BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this);
    return real && real->isSoleWebRecordingWindowFrontmost();
  }
  void openWebCapture() override {
    if (BrowserWindowDirectory* real = loadedService<BrowserWindowDirectory>(this)) real->openWebCapture();
  }
  void openNewWebCaptureWindow() override {
    if (BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this)) real->openNewWebCaptureWindow();
  }
  void bringCaptureBrowserToFront() override {
    if (BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this)) real->bringCaptureBrowserToFront();
  }
  void bringRecordingBrowserToFront() override {
    if (BrowserWindowDirectory* real = realService<BrowserWindowDirectory>(this)) real->bringRecordingBrowserToFront();
  }
};

class StandaloneWindowsStandIn final : public StandaloneWebWindows {
 public:
  void closeAllWebCaptureWindows() override {
    if (StandaloneWebWindows* real = realService<StandaloneWebWindows>(this)) real->closeAllWebCaptureWindows();
  }
  void closeAllWebRecordingWindows() override {
    if (StandaloneWebWindows* real = realService<StandaloneWebWindows>(this)) real->closeAllWebRecordingWindows();
  }
};

class CaptureBrowserServicesStandIn final : public WebCaptureBrowserServices {
 public:
  void closeAllWindows() override {
    if (WebCaptureBrowserServices* real = realService<WebCaptureBrowserServices>(this)) real->closeAllWindows();
  }
  // The saved session is the user's: forgetting it must happen whether or not a window was shown.
  void clearSavedSession() override {
    if (WebCaptureBrowserServices* real = loadedService<WebCaptureBrowserServices>(this)) real->clearSavedSession();
  }
  // The settings store asks at load: the catalogue is resident.
  bool isKnownThemeID(const QString& themeID) const override { return WebCaptureBrowserTheme::isKnownID(themeID); }
};

class RecordingServicesStandIn final : public WebRecordingServices {
 public:
  void closeAllWindows() override {
    if (WebRecordingServices* real = realService<WebRecordingServices>(this)) real->closeAllWindows();
  }
  void clearSavedSession() override {
    if (WebRecordingServices* real = loadedService<WebRecordingServices>(this)) real->clearSavedSession();
  }
  // A web-tab recording runs only in a window of the module.
  void stopRunningWebTargetRecording() override {
    if (WebRecordingServices* real = realService<WebRecordingServices>(this)) real->stopRunningWebTargetRecording();
  }
};

class SupportWebsiteEngineStandIn final : public SupportWebsiteEngine {
 public:
  void removeWebsiteData(const QStringList& storeIDs, const QList<QUrl>& sites, std::function<void()> completion) override {
    if (SupportWebsiteEngine* real = loadedService<SupportWebsiteEngine>(this)) {
      real->removeWebsiteData(storeIDs, sites, std::move(completion));
      return;
    }
    if (completion) completion();
  }
  // Asked by every request to the support service (the Get Help card's chat availability, the
  // account's session check): reading an agent must not bring the web engine into the tray
  // process, nor tell the user that web pages cannot open when none was asked for.
  QString httpUserAgent() override {
    if (SupportWebsiteEngine* real = realService<SupportWebsiteEngine>(this)) return real->httpUserAgent();
    return SupportWebsiteEngine::fallbackUserAgent();
  }
};

class SupportWindowsStandIn final : public SupportWindowOperations {
 public:
  void showAccount() override {
    if (SupportWindowOperations* real = loadedService<SupportWindowOperations>(this)) real->showAccount();
  }
  // Both act on open support windows only: without the module there is none.
  void reloadForAccountChange() override {
    if (SupportWindowOperations* real = realService<SupportWindowOperations>(this)) real->reloadForAccountChange();
  }
  void resetAfterSignOut(bool presentSignIn) override {
    if (SupportWindowOperations* real = realService<SupportWindowOperations>(this)) real->resetAfterSignOut(presentSignIn);
  }
};

// The web-capture library's sheets are the module's: the first one shown loads it, which
// registers the real contents in place of this one.
QWidget* webCaptureSheet(GuideWindowID id, GuideWindowSession& session) {
  static bool building = false;
  if (building || !WebModules::load()) return nullptr;
  building = true;
  QWidget* content = GuideWindowController::buildRegisteredContent(id, session);
  building = false;
  return content;
}

}  // namespace web_module_doors_detail

using namespace web_module_doors_detail;

void WebModuleDoors::install() {
  static BrowserWindowsStandIn browserWindows;
  static StandaloneWindowsStandIn standaloneWindows;
  static CaptureBrowserServicesStandIn captureServices;
  static RecordingServicesStandIn recordingServices;
  static SupportWebsiteEngineStandIn supportEngine;
  static SupportWindowsStandIn supportWindows;
  if (WebModules::loaded()) return;
  BrowserWindowDirectory::install(&browserWindows);
  StandaloneWebWindows::install(&standaloneWindows);
  WebCaptureBrowserServices::install(&captureServices);
  WebRecordingServices::install(&recordingServices);
  SupportWebsiteEngine::install(&supportEngine);
  SupportWindowOperations::install(&supportWindows);
  for (GuideWindowID id : {GuideWindowID::webCapturePreview, GuideWindowID::webCaptureRename,
                           GuideWindowID::webCaptureConvert, GuideWindowID::webCaptureDelete})
    GuideWindowController::registerContentFactory(id, webCaptureSheet);
}

void WebModuleDoors::openWebRecording() {
  if (WebModule* module = WebModules::load()) module->openWebRecording();
}

void WebModuleDoors::openNewWebRecordingWindow() {
  // A new window is offered only beside an open one, which only the loaded module has.
  if (WebModule* module = WebModules::loaded()) module->openNewWebRecordingWindow();
}

void WebModuleDoors::showSupportWindow(SupportWindowID id) {
  if (WebModule* module = WebModules::load()) module->showSupportWindow(id);
}

void WebModuleDoors::showSupportAccount() {
  if (WebModule* module = WebModules::load()) module->showSupportAccount();
}

void WebModuleDoors::showSupportAccountSignIn() {
  if (WebModule* module = WebModules::load()) module->showSupportAccountSignIn();
}

QSet<QString> WebModuleDoors::openSupportWindowIdentifiers() {
  WebModule* module = WebModules::loaded();
  return module ? module->openSupportWindowIdentifiers() : QSet<QString>{};
}

std::shared_ptr<WebRecordingTabRecordingCoordinator> WebModuleDoors::makeWebRecordingTabCoordinator() {
  WebModule* module = WebModules::load();
  return module ? module->makeWebRecordingTabCoordinator() : nullptr;
}

MobilityCoreOptions WebModuleDoors::makeWebRecordingOptions(const QString& quality) {
  WebModule* module = WebModules::load();
  return module ? module->makeWebRecordingOptions(quality) : MobilityCoreOptions{};
}
