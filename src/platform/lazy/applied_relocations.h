#pragma once

#include <cstddef>

// The executable's relocation table is read once, by the dynamic loader, before main: every
// pointer in its data is fixed up from it, and nothing reads it again (a library loaded later
// brings its own). In this executable it is over a megabyte that would otherwise stay mapped for
// the life of the tray process. Gives those pages back (they are clean and file-backed: a read
// would only fault them in again) and returns how many bytes were released.
std::size_t releaseAppliedRelocations();
