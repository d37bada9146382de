#pragma once

#include <memory>

// Saves the user pressed that are still being rendered or written (the markup editor's Save):
// each holds a token from the press until its file is written or has failed. A quit lets them
// finish, within the same bound as screenshots under way; the window they came from may have
// closed meanwhile. Any thread.
namespace PendingSaves {

using Token = std::shared_ptr<const void>;

Token begin();
int count();

}  // namespace PendingSaves
