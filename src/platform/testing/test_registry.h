#pragma once
// Test classes register themselves instead of each bringing a main(), so that one executable can
// carry every test file of an area (linking one binary per file dominated the build). CTest runs
// each file on its own by naming it: `<area-tests> test_user_defaults [QTest options]`.
#include "platform/testing/test_registry.h"
#include <QtCore/QObject>

#include <functional>

namespace quillora::testing {

// Registers under the base name of `sourceFile` (test_user_defaults.cpp → "test_user_defaults").
bool registerTestClass(const char* sourceFile, std::function<QObject*()> make);

// argv[1], when it is not an option, names the one registered file to run; otherwise all run.
// Remaining arguments go to QTest::qExec.
int runRegisteredTests(int argc, char** argv);

}  // namespace quillora::testing

// Test executables are unity-built, so each registration needs a name of its own in the batch.
#define QUILLORA_TEST_JOIN_(a, b) a##b
#define QUILLORA_TEST_JOIN(a, b) QUILLORA_TEST_JOIN_(a, b)
#define QUILLORA_TEST_MAIN(Class)                                                           \
  namespace {                                                                               \
  const bool QUILLORA_TEST_JOIN(quilloraTestRegistered, __COUNTER__) =                      \
      ::quillora::testing::registerTestClass(__FILE__, []() -> QObject* { return new Class; }); \
  }
