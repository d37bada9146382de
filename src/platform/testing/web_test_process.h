#pragma once

// For test files that drive real web views: Chromium without its sandbox (tests may run as
// root) and without GPU, and the application's rendering choice, all before the application
// object exists. Use QUILLORA_WEB_TEST_PROCESS() once at file scope.
//
// Renderers keep the test's own priority. Chromium nices (to 5) the renderer of a page that is
// not shown, as a tab's is while its window is not yet mapped or its new page has not yet
// replaced the old; on a machine busy with other work such a renderer gets a sliver of a core
// and a page load stalls for longer than any wait a test could sensibly allow.
#include "platform/testing/test_registry.h"
#include "platform/web/web_rendering.h"

#include <QtGlobal>

namespace TestWebProcess {

inline bool prepare() {
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-renderer-backgrounding");
  configureWebRendering();
  return true;
}

}  // namespace TestWebProcess

#define QUILLORA_WEB_TEST_PROCESS()                                        \
  namespace {                                                              \
  [[maybe_unused]] const bool QUILLORA_TEST_JOIN(quilloraWebProcessPrepared, __COUNTER__) = \
      TestWebProcess::prepare();                                          \
  }
