#pragma once

#include "capture/screencapture-tool/screencapture_options.h"

#include <string>

// A rectangle or the whole desktop straight to a PNG file, without the toolkit: one
// shared-memory GetImage of just that area on a connection of our own, the strips compressed on
// every core, then a file created exclusively. This is the path a caller waits on, so the
// process links nothing it does not use and starts in a few milliseconds.
namespace DirectCapture {

enum class Outcome {
  written,
  failed,        // `error` says why; nothing was written
  needsToolkit,  // a screen this path does not read (not 24-bit TrueColor): the toolkit helper does
};

// Only for PNG output of Mode::rectangle and Mode::wholeDesktop.
Outcome run(const ScreencaptureOptions& options, std::string* error);

}  // namespace DirectCapture
