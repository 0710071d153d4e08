#pragma once

#include "check_result.hpp"
#include "console/text_screen.hpp"
#include "pty_session.hpp"

namespace e2e {

// Waits for `turns` turns of the prompt, each showing another rotation of
// it than the one before, with every cell outside the prompt's bar as
// `model` has it after each. A cell a motion put wrong stays wrong, since
// the program takes it as shown and never sends it again.
CheckResult waitForTurns(PtySession& session, const console::TextScreen& model, int turns);

}  // namespace e2e
