#pragma once

#include <functional>

class LogManager;

// Registers the contents of the capture-history guide windows this area builds: the preview,
// rename and delete sheets of a record. Called once at start-up; `store` gives the history they
// work on (the shared one unless a test passes its own).
namespace CaptureHistorySheetContents {

void registerContents(std::function<LogManager&()> store = {});

}  // namespace CaptureHistorySheetContents
