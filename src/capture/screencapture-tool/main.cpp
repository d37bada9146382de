// quillora-screencapture: takes a still of the X desktop, a rectangle, one window, one display, or
// what the user selects interactively, and writes it as PNG or TIFF to a new file.
//
// This front end links no toolkit: a rectangle or the whole desktop as PNG (what a caller waits
// on) is captured and written right here. Everything else replaces this process with the toolkit
// helper beside it (same process, same arguments), so callers see one tool and one process id.
//
// Exit status: 0 when the file was written and also when the user cancelled the selection (then
// no file exists); 1 on a usage error or when nothing could be captured or written.

#include "capture/screencapture-tool/direct_capture.h"
#include "capture/screencapture-tool/screencapture_options.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

int failWith(const std::string& message) {
  std::fprintf(stderr, "quillora-screencapture: %s\n", message.c_str());
  return 1;
}

// The toolkit helper installed beside this executable (its real path, symbolic links resolved).
std::string toolkitHelperPath() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  std::string self(buffer.data(), size_t(length));
  const size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  return self.substr(0, slash + 1) + "quillora-screencapture-gui";
}

}  // namespace

int main(int argc, char** argv) {
  // A selection left open by a parent that died would hold the keyboard and cover the screen:
  // the kernel ends us when our parent goes away (the setting survives the exec below).
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  const auto options = ScreencaptureOptions::fromCommandLine(argc, argv);
  if (!options) return 1;
  const bool direct = (options->mode == ScreencaptureOptions::Mode::rectangle ||
                       options->mode == ScreencaptureOptions::Mode::wholeDesktop) &&
                      options->format == "png";
  if (direct) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return failWith("no X display");
    std::string error;
    switch (DirectCapture::run(*options, &error)) {
      case DirectCapture::Outcome::written: return 0;
      case DirectCapture::Outcome::failed: return failWith(error);
      case DirectCapture::Outcome::needsToolkit: break;
    }
  }
  const std::string helper = toolkitHelperPath();
  if (helper.empty()) return failWith("could not find the toolkit helper");
  ::execv(helper.c_str(), argv);
  return failWith("could not start " + helper + ": " + std::strerror(errno));
}
