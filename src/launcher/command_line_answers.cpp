#include "launcher/command_line_answers.h"

#include "launcher/quick_action_forwarder.h"

#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace CommandLineAnswers {

namespace {

constexpr const char* kUsage =
    "Usage: quillora [--action NAME]\n"
    "\n"
    "Quillora lives in the tray: started without arguments it runs there (a second start brings the\n"
    "running copy forward).\n"
    "\n"
    "  --action NAME                  perform one action in the running copy (or start and perform it):\n"
    "                                 %s\n"
    "  --reset-screenshot-permission  forget the desktop's kept answer to whether Quillora may take\n"
    "                                 screenshots (GNOME asks \"Allow Applications to Take Screenshots?\"\n"
    "                                 once and remembers a Deny): the desktop asks again next time\n"
    "  -h, --help                     show this help\n";

int printUsage() {
  std::printf(kUsage, QuickActionForwarder::knownNames().c_str());
  return 0;
}

// The portal's permission store keeps the answer of applications that run outside a sandbox under
// the empty application id, in the "screenshot" table's "screenshot" entry.
int resetScreenshotPermission() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "quillora: no session bus: the desktop's permissions cannot be reached\n");
    return 1;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const int status = sd_bus_call_method(bus, "org.freedesktop.impl.portal.PermissionStore",
                                        "/org/freedesktop/impl/portal/PermissionStore",
                                        "org.freedesktop.impl.portal.PermissionStore", "DeletePermission", &error,
                                        &reply, "sss", "screenshot", "screenshot", "");
  int result = 0;
  if (status >= 0) {
    std::printf("The desktop will ask again whether Quillora may take screenshots.\n");
  } else if (sd_bus_error_has_name(&error, "org.freedesktop.portal.Error.NotFound")) {
    std::printf("The desktop keeps no answer about Quillora's screenshots: it asks, or its own privacy settings decide.\n");
  } else {
    std::fprintf(stderr, "quillora: the desktop's permission store did not answer: %s\n",
                 error.message ? error.message : std::strerror(-status));
    result = 1;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return result;
}

}  // namespace

std::optional<int> answer(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--action") == 0) {
      ++i;  // its name is no option of ours
      continue;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return printUsage();
    if (std::strcmp(argv[i], "--reset-screenshot-permission") == 0) return resetScreenshotPermission();
  }
  return std::nullopt;
}

}  // namespace CommandLineAnswers
