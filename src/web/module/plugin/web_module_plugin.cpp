// The web module: the web-capture and recording browsers, the support pages and their windows,
// with Qt WebEngine and Qt Quick beneath them. What they need of the application below them (the
// settings, the recording manager, the guide windows) they take from the executable that loads
// the module, so there is one of each in the process.
#include "platform/web/web_rendering.h"
#include "support/backend/support_website_engine.h"
#include "support/web/support_website_engine_provider.h"
#include "support/windows/views/support_window_controller.h"
#include "web/browser/browser_window_directory.h"
#include "web/browser/launch/views/browser_launch_picker_coordinator.h"
#include "web/browser/launch/views/browser_window_directory_provider.h"
#include "web/browser/launch/views/standalone_web_windows_provider.h"
#include "web/capture/views/web_capture_history_sheet_contents.h"
#include "web/capture/views/web_capture_window_controller.h"
#include "web/capture/web_capture_browser_service_provider.h"
#include "web/module/web_module.h"
#include "web/recording/web_recording_capture_engine.h"
#include "web/recording/web_recording_tab_capture_coordinator.h"
#include "web/recording/web_recording_tab_engine.h"
#include "web/recording/web_recording_window_controller.h"
#include "settings/store/app_settings.h"
#include "settings/store/standalone_web_windows.h"
#include "settings/store/web_capture_browser_services.h"
#include "settings/store/web_recording_services.h"

#include <QObject>

class WebModulePlugin final : public QObject, public WebModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID WebModule_iid)
  Q_INTERFACES(WebModule)

 public:
  void start() override {
    // The software scene graph, before the first web view; the share context Qt WebEngine reads
    // was set aside by main() before the application object.
    configureWebRendering(WebGlShareContext::standIn);
    WebCaptureBrowserServiceProvider::shared().closeWindows = [] { WebCaptureWindowController::closeAllWindows(); };
    WebCaptureBrowserServices::install(&WebCaptureBrowserServiceProvider::shared());
    StandaloneWebWindows::install(&StandaloneWebWindowsProvider::shared());
    BrowserWindowDirectory::install(&BrowserWindowDirectoryProvider::shared());
    WebRecordingServices::install(&WebRecordingWindowServices::shared());
    SupportWebsiteEngine::install(&SupportWebsiteEngineProvider::shared());
    SupportWindowController::installOperations();
    WebRecordingCaptureEngine::installFactory();
    WebCaptureHistorySheetContents::registerContents();
  }

  void openWebRecording() override { BrowserLaunchPickerCoordinator::shared().openWebRecording(); }
  void openNewWebRecordingWindow() override { BrowserLaunchPickerCoordinator::shared().openNewWebRecordingWindow(); }

  void showSupportWindow(SupportWindowID id) override { SupportWindowController::show(id); }
  void showSupportAccount() override { SupportWindowController::showAccount(); }
  void showSupportAccountSignIn() override { SupportWindowController::showAccountSignIn(); }
  QSet<QString> openSupportWindowIdentifiers() override { return SupportWindowController::openWindowIdentifiers(); }

  std::shared_ptr<WebRecordingTabRecordingCoordinator> makeWebRecordingTabCoordinator() override {
    return std::make_shared<WebRecordingTabCaptureCoordinator>();
  }
  MobilityCoreOptions makeWebRecordingOptions(const QString& quality) override {
    return ::makeWebRecordingOptions(quality, AppSettings::shared());
  }
};

#include "web_module_plugin.moc"
