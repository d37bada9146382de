#pragma once

#include "guide_windows/model/guide_window_id.h"
#include "recording/engine/core/mobility_core_options.h"
#include "support/web/support_window_id.h"

#include <QSet>
#include <QString>
#include <QtPlugin>
#include <memory>

class GuideWindowSession;
class QWidget;
class WebRecordingTabRecordingCoordinator;

// What the resident application asks of the web module: the web-capture and recording browsers,
// the support pages and everything else that links Qt WebEngine or Qt Quick. The module is loaded
// the first time one of its doors is used (WebModuleDoors), so a tray copy that never shows a web
// page never maps the engine. Interface thread only.
class WebModule {
 public:
  virtual ~WebModule() = default;

  // Once, right after loading: the module installs its own services in the slots the doors
  // stood in for (browser windows, web-capture and recording services, support pages).
  virtual void start() = 0;

  // The recording browser: the launch picker when none is open, else the one in front; a new one.
  virtual void openWebRecording() = 0;
  virtual void openNewWebRecordingWindow() = 0;

  virtual void showSupportWindow(SupportWindowID id) = 0;
  virtual void showSupportAccount() = 0;
  virtual void showSupportAccountSignIn() = 0;
  // Quit protection's names of the support windows on screen.
  virtual QSet<QString> openSupportWindowIdentifiers() = 0;

  // Web-tab recording: one tab capture coordinator per recording window, and the tab options.
  virtual std::shared_ptr<WebRecordingTabRecordingCoordinator> makeWebRecordingTabCoordinator() = 0;
  virtual MobilityCoreOptions makeWebRecordingOptions(const QString& quality) = 0;
};

#define WebModule_iid "app.quillora.WebModule/1"
Q_DECLARE_INTERFACE(WebModule, WebModule_iid)

// The web module as the application reaches it.
namespace WebModules {
// The started module; the first call loads it from beside the executable. None when it cannot be
// loaded (it is missing, or a library it needs is): the user has been told why, once per call.
WebModule* load();
// The started module if it is loaded already; never loads it.
WebModule* loaded();
// Before the application object is made: Qt WebEngine, loaded later, finds the OpenGL share
// context it requires. The context stands in and is never created, so no OpenGL driver loads for
// it (with llvmpipe: eight rasteriser threads and some 55 MiB) in a copy that shows no web page.
void prepareBeforeApplication();
}  // namespace WebModules
