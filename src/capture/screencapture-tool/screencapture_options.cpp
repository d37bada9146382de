#include "capture/screencapture-tool/screencapture_options.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace {

std::string trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// The whole text as a number in `base` (an optional sign for signed types); nothing else.
template <typename Number>
std::optional<Number> parseNumber(const std::string& text, int base = 10) {
  std::string digits = text;
  const bool plus = !digits.empty() && digits[0] == '+';
  if (plus) digits.erase(0, 1);
  if (digits.empty() || (plus && (digits[0] == '+' || digits[0] == '-'))) return std::nullopt;
  Number value{};
  const char* end = digits.data() + digits.size();
  const auto [at, failure] = std::from_chars(digits.data(), end, value, base);
  if (failure != std::errc() || at != end) return std::nullopt;
  return value;
}

std::optional<ScreencaptureOptions::Rectangle> parseRectangle(const std::string& text) {
  int values[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    if ((comma == std::string::npos) != (i == 3)) return std::nullopt;
    const auto value = parseNumber<int>(trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (!value) return std::nullopt;
    values[i] = *value;
    start = comma + 1;
  }
  if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
  return ScreencaptureOptions::Rectangle{values[0], values[1], values[2], values[3]};
}

std::optional<uint32_t> parseWindowId(const std::string& text) {
  // Window ids are printed in decimal by most tools and in hex ("0x…") by xwininfo and xprop.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const auto value = hex ? parseNumber<uint32_t>(text.substr(2), 16) : parseNumber<uint32_t>(text);
  if (!value || *value == 0) return std::nullopt;
  return value;
}

std::string lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string ScreencaptureOptions::usage() {
  return "usage: quillora-screencapture [-i] [-x] [-t png|tiff] [-l windowid] [-R x,y,w,h] [-D display] file";
}

std::optional<ScreencaptureOptions> ScreencaptureOptions::parse(const std::vector<std::string>& arguments,
                                                                std::string* error) {
  ScreencaptureOptions options;
  auto fail = [error](const std::string& why) -> std::optional<ScreencaptureOptions> {
    if (error) *error = why;
    return std::nullopt;
  };
  int modes = 0;
  bool displayChosen = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= arguments.size()) return false;
      *out = arguments[++i];
      return true;
    };
    std::string v;
    if (arg == "-i") {
      options.mode = Mode::interactive;
      ++modes;
    } else if (arg == "-x") {
      options.silent = true;
    } else if (arg == "-t") {
      if (!value(&v)) return fail("-t needs a format");
      v = lowered(v);
      if (v == "tif") v = "tiff";
      if (v != "png" && v != "tiff") return fail("unsupported format: " + v + " (png or tiff)");
      options.format = v;
    } else if (arg == "-l") {
      if (!value(&v)) return fail("-l needs a window id");
      const auto id = parseWindowId(v);
      if (!id) return fail("invalid window id: " + v);
      options.windowId = *id;
      options.mode = Mode::window;
      ++modes;
    } else if (arg == "-R") {
      if (!value(&v)) return fail("-R needs x,y,w,h");
      const auto rect = parseRectangle(v);
      if (!rect) return fail("invalid rectangle: " + v + " (x,y,w,h with w and h above 0)");
      options.rectangle = *rect;
      options.mode = Mode::rectangle;
      ++modes;
    } else if (arg == "-D") {
      if (!value(&v)) return fail("-D needs a display number");
      const auto display = parseNumber<int>(v);
      if (!display || *display < 1) return fail("invalid display: " + v);
      options.display = *display;
      displayChosen = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return fail("unknown option: " + arg);
    } else {
      if (!options.outputPath.empty()) return fail("only one output file may be given");
      options.outputPath = arg;
    }
  }
  if (modes > 1) return fail("-i, -l and -R exclude each other");
  if (displayChosen && modes == 0) options.mode = Mode::display;
  if (displayChosen && modes > 0) return fail("-D goes without -i, -l and -R");
  if (options.outputPath.empty()) return fail("no output file given");
  return options;
}

std::optional<ScreencaptureOptions> ScreencaptureOptions::fromCommandLine(int argc, char** argv) {
  std::string error;
  auto options = parse(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) std::fprintf(stderr, "quillora-screencapture: %s\n%s\n", error.c_str(), usage().c_str());
  return options;
}
