#pragma once

#include "console/program_identity.hpp"

namespace picker {

// How this program is named on standard error and in the failure report,
// and what it says of a window too small for it.
extern const console::ProgramIdentity programIdentity;

}  // namespace picker
