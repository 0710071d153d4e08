/*
 * Counts prompt rotations by comparing each screen with the prompt last seen, while the model must
 * match too.
 */
#include "prompt_turns.hpp"

#include <string>

#include "screen_checks.hpp"

namespace e2e {

CheckResult waitForTurns(PtySession& session, const console::TextScreen& model, int turns) {
    std::string shown = promptShown(session.screen());
    for (int turn = 0; turn < turns; ++turn) {
        CheckResult turned = session.waitFor(allOf({promptDiffersFrom(shown), cycleShown(model)}));
        if (!turned.ok()) {
            return turned << " (turn " << turn + 1 << " of " << turns << ")";
        }
        // The next turn is measured against this rotation, not the first one.
        shown = promptShown(session.screen());
    }
    return CheckResult::success();
}

}  // namespace e2e
