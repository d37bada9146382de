#pragma once

#include <QString>

// Helper programs and golden files reach a test's compile line as paths relative to the build
// folder (quillora_test_paths in cmake/QuilloraArea.cmake): absolute ones would differ between
// two checkouts and cost every compile of a second checkout its ccache hit.
//
// The absolute path of `relative`, resolved against the build folder this test program runs
// from (the nearest folder above it holding CMakeCache.txt).
QString testBuildPath(const char* relative);
