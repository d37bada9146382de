#pragma once

#include <QString>

// The installed version and build as update checks report them.
struct AppUpdateBuild {
  QString shortVersion;  // the project version, e.g. "0.1.0"
  QString build;         // the build number, e.g. "1"

  // This build: the application's version (the project version when none is set) and the build
  // number the build system stamped in.
  static AppUpdateBuild current();
};
