#pragma once

#include <functional>
#include <memory>

// Saves the user pressed that are still being rendered or written (the markup editor's Save):
// each holds a token from the press until its file is written or has failed. A quit lets them
// finish, within the same bound as screenshots under way; the window they came from may have
// closed meanwhile. Any thread.
namespace PendingSaves {

using Token = std::shared_ptr<const void>;

Token begin();
int count();

// A save held by a question to the user (what a save in place would lose): it counts as pending,
// and a quit cannot wait for an answer, so it answers for the user with `settle`, which starts the
// save's own writing (holding a token of its own) before it lets this token go. Main thread.
Token awaitingAnswer(std::function<void()> settle);
// Settles every save awaiting an answer; a quit calls it before it waits for the saves. Main thread.
void settleForQuit();

}  // namespace PendingSaves
