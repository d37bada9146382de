#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of quillora-screencapture:
//   quillora-screencapture [-i] [-x] [-t png|tiff] [-l <window id>] [-R x,y,w,h] [-D <display>] <path>
// -i lets the user drag a region or click a window; -l takes one window, -R one rectangle of the
// virtual desktop and -D one display (counted from 1); with none of them the whole desktop is
// taken. -x (no sounds) is accepted for compatibility: the tool never plays a sound.
//
// Free of the toolkit: the tool's front end parses it before deciding whether the toolkit is
// needed at all.
struct ScreencaptureOptions {
  struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  enum class Mode { wholeDesktop, interactive, window, rectangle, display };
  Mode mode = Mode::wholeDesktop;
  std::string format = "png";  // "png" or "tiff"
  std::string outputPath;      // the bytes given, unconverted
  uint32_t windowId = 0;
  Rectangle rectangle;
  int display = 0;  // 1-based; 0 = none chosen
  bool silent = false;

  // Parses the arguments after the program name. On a usage error returns nothing and says why.
  static std::optional<ScreencaptureOptions> parse(const std::vector<std::string>& arguments, std::string* error);
  static std::string usage();
  // The process's own command line; on a usage error says why and how on standard error.
  static std::optional<ScreencaptureOptions> fromCommandLine(int argc, char** argv);
};
