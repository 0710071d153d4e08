#pragma once

#include <functional>

namespace console {

// Runs `loading`, a call into the terminfo library while it loads an entry.
// The library does not check every allocation there: after one failed it
// may fault on what it could not make. A fault during `loading` with errno
// saying memory ran out (ENOMEM) is taken as that, and std::bad_alloc is
// thrown; any other fault crashes as it would have. Whatever the library
// made then stays as it is: it is never used or freed again.
void runGuardedAgainstAllocationFaults(const std::function<void()>& loading);

}  // namespace console
