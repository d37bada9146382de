#pragma once

#include "recording/engine/core/mobility_core_options.h"
#include "support/web/support_window_id.h"

#include <QSet>
#include <QString>
#include <memory>

class WebRecordingTabRecordingCoordinator;

// The resident doors of the web module. install() puts light stand-ins in every slot the web
// areas fill (browser windows, web-capture and recording services, the support pages' engine and
// windows, the web-capture library's sheets): while the module is not loaded they answer as a
// process without web windows would (no window open, nothing to close), and the first door that
// needs a web page loads it, which installs the real services, then goes on through them.
// Interface thread only.
namespace WebModuleDoors {

void install();

void openWebRecording();
void openNewWebRecordingWindow();
void showSupportWindow(SupportWindowID id);
void showSupportAccount();
void showSupportAccountSignIn();
QSet<QString> openSupportWindowIdentifiers();
std::shared_ptr<WebRecordingTabRecordingCoordinator> makeWebRecordingTabCoordinator();
MobilityCoreOptions makeWebRecordingOptions(const QString& quality);

}  // namespace WebModuleDoors
