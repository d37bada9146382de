#include "launcher/quick_action_forwarder.h"

#include "launcher/launch_action_names.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace QuickActionForwarder {

namespace {

// The bus, closed whichever way the call ends.
struct BusConnection {
  sd_bus* bus = nullptr;
  ~BusConnection() { sd_bus_flush_close_unref(bus); }
};

struct BusMessage {
  sd_bus_message* message = nullptr;
  ~BusMessage() { sd_bus_message_unref(message); }
};

struct BusError {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  ~BusError() { sd_bus_error_free(&error); }
};

void logLine(const std::string& line) {
  const std::string withNewline = line + '\n';
  std::fwrite(withNewline.data(), 1, withNewline.size(), stderr);
}

}  // namespace

std::optional<Call> callFor(std::string_view name) {
  for (const LaunchActionNames::Entry& entry : LaunchActionNames::all) {
    if (entry.name != name) continue;
    if (entry.method == LaunchActionNames::screenshotMethod)
      return Call{entry.method, std::string(LaunchActionNames::screenshotMode)};
    return Call{entry.method, std::nullopt};
  }
  if (const std::optional<std::string_view> action = LaunchActionNames::hotkeyActionNamed(name))
    return Call{LaunchActionNames::hotkeyMethod, std::string(*action)};
  return std::nullopt;
}

std::string knownNames() {
  std::string names;
  for (const LaunchActionNames::Entry& entry : LaunchActionNames::all) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  // A hot-key name the desktop file's actions already use is listed once.
  for (std::string_view action : LaunchActionNames::hotkeyActions) {
    const std::string name = LaunchActionNames::hotkeyName(action);
    bool listed = false;
    for (const LaunchActionNames::Entry& entry : LaunchActionNames::all) listed = listed || entry.name == name;
    if (!listed) names += ", " + name;
  }
  return names;
}

Outcome ask(const Call& request, int timeoutMs, std::string* error) {
  BusConnection connection;
  // $DBUS_SESSION_BUS_ADDRESS, else the user's bus in $XDG_RUNTIME_DIR; none reachable means no
  // copy could be listening.
  if (sd_bus_open_user(&connection.bus) < 0) return Outcome::noRunningCopy;
  const std::string service(LaunchActionNames::busService);
  const std::string path(LaunchActionNames::busObjectPath);
  const std::string interface(LaunchActionNames::busInterface);
  const std::string member(request.method);
  BusMessage call;
  if (sd_bus_message_new_method_call(connection.bus, &call.message, service.c_str(), path.c_str(), interface.c_str(),
                                     member.c_str()) < 0)
    return Outcome::noRunningCopy;
  // Only a running copy answers: the bus never starts one for us.
  sd_bus_message_set_auto_start(call.message, 0);
  if (request.argument && sd_bus_message_append(call.message, "s", request.argument->c_str()) < 0)
    return Outcome::noRunningCopy;
  BusError failure;
  BusMessage reply;
  const int status = sd_bus_call(connection.bus, call.message, uint64_t(timeoutMs) * 1000, &failure.error, &reply.message);
  if (status >= 0) return Outcome::done;
  if (sd_bus_error_has_names(&failure.error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER))
    return Outcome::noRunningCopy;
  // The bus itself refused us or went away: no copy can be reached, as with no bus at all.
  if (status == -ETIMEDOUT) return Outcome::noAnswerYet;
  if (status == -ECONNREFUSED || status == -ECONNRESET || status == -ENOENT || status == -ENOTCONN || status == -EPIPE)
    return Outcome::noRunningCopy;
  if (error) {
    if (sd_bus_error_is_set(&failure.error) && failure.error.message) *error = failure.error.message;
    else *error = std::strerror(-status);
  }
  return Outcome::failed;
}

std::optional<int> forwardFromCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--action") != 0) continue;
    const std::string_view name = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
    const std::optional<Call> call = callFor(name);
    if (!call) {
      logLine("❌ Unknown action “" + std::string(name) + "”; one of: " + knownNames());
      return 2;
    }
    std::string error;
    switch (ask(*call, answerTimeoutMs, &error)) {
      case Outcome::done: return 0;
      case Outcome::noRunningCopy: return std::nullopt;
      case Outcome::failed:
        logLine("❌ App Shortcuts: the running Quillora did not answer " + std::string(call->method) + ": " + error);
        return 1;
      case Outcome::noAnswerYet:
        logLine("⚠️ App Shortcuts: Quillora did not answer within " + std::to_string(answerTimeoutMs / 1000) +
                " seconds; it may still perform “" + std::string(name) + "” when it does");
        return 1;
    }
  }
  return std::nullopt;
}

}  // namespace QuickActionForwarder
