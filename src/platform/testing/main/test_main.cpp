#include "platform/testing/test_registry.h"

int main(int argc, char** argv) { return quillora::testing::runRegisteredTests(argc, argv); }
