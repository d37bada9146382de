// quillora-action: runs one of the launcher's App Shortcuts (the desktop file's actions call it).
//
//   quillora-action <name>            (or: quillora-action --action <name>)
//
// A running copy is asked over the session bus and this process leaves as soon as it answered;
// it links no toolkit, so that costs a few milliseconds. With no copy on the bus it replaces
// itself with `quillora --action <name>` (the executable installed beside it), which starts the
// application and performs the action once it has launched, or, finding a copy that runs without
// its bus name yet (still starting), hands the action to it.
//
// Exit status: 0 done (or handed to a starting copy, or --help), 1 the running copy did not take
// it (or did not answer in time) or quillora could not be started, 2 an unknown action name.

#include "launcher/quick_action_forwarder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int failWith(const std::string& message) {
  std::fprintf(stderr, "quillora-action: %s\n", message.c_str());
  return 1;
}

// quillora beside this executable (symbolic links resolved); empty when it is not there.
std::string siblingApplication() {
  std::vector<char> buffer(4096);
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string self(buffer.data(), size_t(length));
  const size_t slash = self.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string path = self.substr(0, slash + 1) + "quillora";
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

void printUsage(FILE* to) {
  std::fprintf(to, "usage: quillora-action <name>\n  names: %s\n", QuickActionForwarder::knownNames().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    printUsage(stdout);
    return 0;
  }
  const bool spelledOut = argc == 3 && std::strcmp(argv[1], "--action") == 0;
  if (argc != 2 && !spelledOut) {
    printUsage(stderr);
    return 2;
  }
  const std::string name = argv[argc - 1];
  std::vector<std::string> arguments{"quillora", "--action", name};
  std::vector<char*> application;
  for (std::string& argument : arguments) application.push_back(argument.data());
  application.push_back(nullptr);
  if (const std::optional<int> status = QuickActionForwarder::forwardFromCommandLine(3, application.data()))
    return *status;

  // Nobody answers: this process becomes the application, which performs the action once launched.
  const std::string sibling = siblingApplication();
  if (!sibling.empty()) ::execv(sibling.c_str(), application.data());
  else ::execvp("quillora", application.data());
  return failWith("could not start quillora: " + std::string(std::strerror(errno)));
}
