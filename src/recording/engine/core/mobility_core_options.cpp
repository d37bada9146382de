#include "recording/engine/core/mobility_core_options.h"

#include "platform/foundation/standard_folders.h"

QUrl MobilityCoreOptions::defaultOutputDirectory() { return QUrl::fromLocalFile(StandardFolders::movies()); }
