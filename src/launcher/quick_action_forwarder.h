#pragma once

#include <optional>
#include <string>
#include <string_view>

// `quillora --action <name>` and `quillora-action <name>`: the launcher's App Shortcuts, handed to
// the running copy over the session bus before anything of the toolkit is loaded. No Qt here:
// this is what the desktop's actions wait on, and it must answer in a few milliseconds.
namespace QuickActionForwarder {

enum class Outcome { done, noRunningCopy, failed, noAnswerYet };

// How long a running copy gets to take an action: a loaded machine or a copy busy on its main
// thread answers late, and a late answer still performs the action.
inline constexpr int answerTimeoutMs = 10000;

// A bus method with its one string argument, if it takes one.
struct Call {
  std::string_view method;
  std::optional<std::string> argument;
};

// The call a launcher action name makes (a desktop-file action, or a hot-key action by its
// launcher name); none for a name that is not one.
std::optional<Call> callFor(std::string_view name);
// "take-screenshot, toggle-recording, …, screenshot-selection, …" for messages.
std::string knownNames();

// Calls the method on the running copy and waits for its answer (at most timeoutMs). With no bus
// or nobody owning the name: noRunningCopy. A copy that answers with an error: failed, with the
// reason in *error. No answer within timeoutMs: noAnswerYet, as the call stays queued for the
// copy and it may still perform the action.
Outcome ask(const Call& call, int timeoutMs = answerTimeoutMs, std::string* error = nullptr);

// For main(): with `--action <name>` among the arguments, asks the running copy and returns the
// exit status (0 done, 1 failed or not answered in time, 2 unknown name, each said on stderr); nothing when there is no
// `--action` or no copy on the bus, and this copy should start: it performs the action itself,
// or hands it to a copy that runs without its bus name.
std::optional<int> forwardFromCommandLine(int argc, char** argv);

}  // namespace QuickActionForwarder
