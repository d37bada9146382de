#pragma once

#include <optional>

// Arguments of `quillora` that answer and exit before anything of the application starts (no
// toolkit, no second copy brought forward):
//   --help, -h                      what the command line takes
//   --reset-screenshot-permission   forgets the desktop's kept answer to "may Quillora take
//                                   screenshots?" (the portal's permission store), so that the
//                                   desktop asks again at the next screenshot
namespace CommandLineAnswers {

// The exit status when one of them is among the arguments; nothing otherwise.
std::optional<int> answer(int argc, char** argv);

}  // namespace CommandLineAnswers
