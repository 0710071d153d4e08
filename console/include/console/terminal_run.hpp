#pragma once

#include <functional>

#include "console/keyboard.hpp"
#include "console/program_identity.hpp"
#include "console/text_screen.hpp"

namespace console {

// Runs the program on the terminal. Sets the locale from the environment
// (it says how the terminal encodes characters beyond ASCII), takes the
// terminal over, calls `program` with the screen and keyboard, and hands the terminal back however
// the run ends: normally, at the end of redirected input, by a fatal failure (reported first), by a
// terminating signal or by a hang-up.
//
// `identity` names the program on standard error and in the failure report,
// and gives the notice a window too small for it shows.
//
// Returns the exit status: 0 for a normal end or the end of redirected
// input, 1 after a failure or when there is no terminal to run on. A
// terminating signal ends the process by that same signal instead.
int runOnTerminal(const ProgramIdentity& identity,
                  const std::function<void(TextScreen&, Keyboard&)>& program);

}  // namespace console
