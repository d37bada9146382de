#include "platform/capture/still_source.h"

#include "platform/capture/portal/portal_still_source.h"
#include "platform/capture/x11_still_source.h"
#include "platform/desktop/desktop_session.h"

#include <atomic>

namespace {
std::atomic<StillSource*> g_installed{nullptr};
}  // namespace

StillSource& StillSource::forSession() {
  if (StillSource* installed = g_installed.load()) return *installed;
  // Chosen once, for the life of the process.
  static StillSource* session = DesktopSession::isWayland() ? static_cast<StillSource*>(new PortalStillSource)
                                                            : static_cast<StillSource*>(new X11StillSource);
  return *session;
}

void StillSource::install(StillSource* source) { g_installed.store(source); }
