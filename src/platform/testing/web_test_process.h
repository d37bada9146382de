#pragma once

// For test files that drive real web views: Chromium without its sandbox (tests may run as
// root) and without GPU, and the application's rendering choice, all before the application
// object exists. Use QUILLORA_WEB_TEST_PROCESS() once at file scope.
#include "platform/testing/test_registry.h"
#include "platform/web/web_rendering.h"

#include <QtGlobal>

namespace TestWebProcess {

inline bool prepare() {
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  configureWebRendering();
  return true;
}

}  // namespace TestWebProcess

#define QUILLORA_WEB_TEST_PROCESS()                                        \
  namespace {                                                              \
  [[maybe_unused]] const bool QUILLORA_TEST_JOIN(quilloraWebProcessPrepared, __COUNTER__) = \
      TestWebProcess::prepare();                                          \
  }
