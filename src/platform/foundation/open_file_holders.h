#pragma once

#include <sys/types.h>

// Whether some other process has a file open: its descriptors are looked up in /proc, the only
// place Linux tells. Processes of other users are not readable to us and count as not holding it
// (they could not have written into our folders either).
namespace OpenFileHolders {

// True when a process other than this one holds a descriptor on the file `device`/`inode`.
bool openInAnotherProcess(dev_t device, ino_t inode);

}  // namespace OpenFileHolders
